/*
 * Builds the shared message database of a node and tears it down again. The constructor creates
 * the database, adds the ownerless fixed queues, then registers this process and makes its private
 * queue; each step needs the one before it. Every step's status goes through `check`, and a
 * failure after the database exists undoes the whole of it. Access to the database's own records
 * happens under the messaging lock.
 */
#include "standin/message_system.h"

#include <unistd.h>

#include <stdexcept>

#include "base/text.h"
#include "messaging/qdb.h"
#include "standin/check.h"

namespace standin {
namespace {

/// It has no owner, so that it outlives every process.
void add_fixed_queue(const qcom_sQid& qid, const char* name, qdb_eQue type, qdb_mQue flags = 0) {
  // Held until the fields below are filled in, so that no other process that takes the lock sees a
  // queue without its type and name.
  const orv::messaging::ScopeLock lock;
  orv_tStatus sts = QCOM__SUCCESS;
  qdb_sQue* queue = qdb_AddQue(&sts, qid.qix);
  check(sts, name);

  queue->type = type;
  queue->flags = flags;
  orv::copy_text(queue->name, name);
}

void add_fixed_queues(bool with_export_queue) {
  add_fixed_queue(qcom_cQnetEvent, "netEvent", qdb_eQue_forward);
  add_fixed_queue(qcom_cQnacp, "nacp", qdb_eQue_forward);
  add_fixed_queue(qcom_cQini, "ini", qdb_eQue_forward, qdb_mQue_event);
  if (with_export_queue) add_fixed_queue(qdb_cQexport, "export", qdb_eQue_private);
}

void remove_message_system() {
  qcom_Exit(nullptr);
  qdb_UnlinkDb();
  orv::messaging::drop_handle();
}

}  // namespace

MessageSystem::MessageSystem(const Options& options) : creator_(getpid()) {
  orv_tStatus sts = QCOM__SUCCESS;
  const qdb_sInit init{.nid = options.nid, .bus = options.bus};
  qdb_CreateDb(&sts, &init);
  check(sts, "creating the message system");

  try {
    add_fixed_queues(options.export_queue);
    qcom_Init(&sts, nullptr, options.name);
    check(sts, "registering");
    qcom_CreateQ(&sts, &queue_, nullptr, options.name);
    check(sts, "creating a queue");
  } catch (const std::runtime_error&) {
    // The destructor does not run for an object whose constructor throws, so the database is
    // removed here.
    remove_message_system();
    throw;
  }
}

MessageSystem::~MessageSystem() {
  // A forked child inherits a copy of this object, and must not remove the message system that its
  // parent still uses.
  if (getpid() == creator_) remove_message_system();
}

void MessageSystem::set_link(orv_tNodeId nid, qcom_mNode link, const char* name) {
  const orv::messaging::ScopeLock lock;
  orv_tStatus sts = QCOM__SUCCESS;
  qdb_sNode* node = qdb_AddNode(&sts, nid, 0);
  check(sts, "adding a node");

  // A node that was there already keeps its platform data; its link state and name are replaced in
  // either case.
  if (sts != QDB__ALRADD) qdb_Platform(node);
  node->link[node->clx].qflags = link;
  orv::copy_text(node->link[node->clx].name, name);
}

bool MessageSystem::remove_application(pid_t pid) {
  const orv::messaging::ScopeLock lock;
  auto* application = orv::shm::search<qdb_sAppl>(&qdb->pid_ht, pid);
  if (application != nullptr) qdb_RemoveAppl(nullptr, application);
  return application != nullptr;
}

}  // namespace standin
