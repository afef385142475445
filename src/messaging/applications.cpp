// How a process joins the message system and leaves it.
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "base/errh.h"
#include "base/text.h"
#include "messaging/lists.h"
#include "messaging/lock.h"
#include "messaging/steps.h"
#include "messaging/wait.h"

using namespace orv;
using namespace orv::messaging;

namespace {

void leave_at_exit() {
  // A forked child inherits this handler, but the registration is its parent's.
  if (!is_registered() || qdb->my_pid != getpid()) return;

  // Taking the lock again would hang. The end of the process releases it.
  if (is_inside_lock()) return;

  abandon_wait();
  qcom_Exit(nullptr);
  let_sleepers_leave();
}

void arrange_to_leave() {
  std::atexit(leave_at_exit);

  struct sigaction action {};
  action.sa_handler = exit_on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void block_realtime_signal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGRTMIN);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

/// Removes what an earlier process with this one's identity has left.
void remove_predecessor() {
  auto* stale = shm::search<qdb_sAppl>(&qdb->pid_ht, qdb->my_pid);
  if (stale == nullptr) return;

  // Its disconnect event needs an application to be allocated for.
  set_registration(stale);
  qdb_RemoveAppl(nullptr, stale);
  set_registration(nullptr);
}

/// False if that fails, and also, with success, if the process is registered already.
bool add_registration(orv_tStatus* status, const char* name) {
  const Call call(status, Call::kDatabase);
  ++qdb->g->call_count;
  if (qdb->ap != nullptr) return false;

  remove_predecessor();
  qdb_sAppl* application = qdb_AddAppl(status, false);
  if (application == nullptr) return false;

  application->call_count = 1;
  copy_text(application->name, name != nullptr ? name : kUnknownName);
  set_registration(application);
  return true;
}

void announce_registration() {
  if (const Call call{nullptr, Call::kRegistration}) qdb_ApplEvent(nullptr, qdb->ap, qcom_eStype_applConnect);
}

}  // namespace

qdb_sAppl* qdb_AddAppl(orv_tStatus* status, orv_tBoolean system) {
  qdb_AssumeLocked();
  if (!system && shm::search<qdb_sAppl>(&qdb->aix_ht, qdb->my_aix) != nullptr)
    return report(status, QDB__DUPLADD, nullptr);

  auto* application = allocate<qdb_sAppl>(status);
  if (application == nullptr) return nullptr;

  init_links({&application->aix_htl, &application->pid_htl, &application->appl_ll, &application->out_lh,
              &application->que_lh});
  if (system) {
    copy_text(application->name, "orv_system");
  } else {
    application->aid = qdb->my_aid;
    application->pid = qdb->my_pid;
    if (hash_Insert(nullptr, &qdb->aix_ht, application) == nullptr ||
        hash_Insert(nullptr, &qdb->pid_ht, application) == nullptr)
      kQdb.bugcheck(QCOM__WEIRD, "adding new application identifier");
  }

  append(qdb->g->appl_lh, application->appl_ll);
  return application;
}

void qdb_RemoveAppl(orv_tStatus* status, qdb_sAppl* ap) {
  qdb_AssumeLocked();
  qdb_ApplEvent(nullptr, ap, qcom_eStype_applDisconnect);

  for (qdb_sQue* queue : members(ap->que_lh, &qdb_sQue::que_ll)) qdb_RemoveQue(nullptr, queue);
  release_all(ap->out_lh);

  hash_Remove(nullptr, &qdb->pid_ht, ap);
  hash_Remove(nullptr, &qdb->aix_ht, ap);
  unlink(ap->appl_ll);
  deallocate(ap);
  report(status, QCOM__SUCCESS);
}

void qdb_ApplEvent(orv_tStatus* status, const qdb_sAppl* ap, qcom_eStype event) {
  qdb_AssumeLocked();
  post_net_event(status, event, bytes_of(qcom_sAppl{ap->aid, ap->pid}));
}

orv_tBoolean qcom_Init(orv_tStatus* status, qcom_sAid* aid, const char* aname) {
  orv_tStatus sts = QCOM__SUCCESS;
  if (qdb_MapDb(&sts) != nullptr && add_registration(&sts, aname)) {
    if (aid != nullptr) *aid = qdb->my_aid;
    errh_Info("Adding application. aix: %d", qdb->my_aix);

    arrange_to_leave();
    block_realtime_signal();
    announce_registration();
  }
  return report(status, sts, ok(sts));
}

orv_tBoolean qcom_Exit(orv_tStatus* status) {
  report(status, QCOM__SUCCESS);
  if (!is_registered()) return true;

  if (const Call call{nullptr, Call::kRegistration}) {
    call.count();
    qdb_RemoveAppl(status, qdb->ap);
    set_registration(nullptr);
    ++qdb->exit_count;
  }
  return true;
}
