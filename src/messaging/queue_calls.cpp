// The calls that create, adopt, bind and delete queues.
#include <optional>

#include "base/text.h"
#include "messaging/lists.h"
#include "messaging/lock.h"
#include "messaging/steps.h"

using namespace orv;
using namespace orv::messaging;

namespace {

// Each public call builds a `Call` and gives up if it tests false, before it touches a queue
// record. Identities are then resolved through `local_queue`, which only finds queues of the own
// node, and the work is left to the `qdb_` operations. Those get the caller's status where their
// failure should be reported, and null where it should not replace a status already chosen.
// `qcom_CreateQ` also translates the public queue type into the pair of record type and flags held
// here.
struct QueueKind {
  qdb_eQue type;
  qdb_mQue flags;
};

// Broadcast and event queues are forwarding queues with a flag, so the type check in `qcom_Bind`
// accepts all three as a source.
std::optional<QueueKind> kind_of(qcom_eQtype type) {
  switch (type) {
    case qcom_eQtype_private: return QueueKind{qdb_eQue_private, 0};
    case qcom_eQtype_forward: return QueueKind{qdb_eQue_forward, 0};
    case qcom_eQtype_broadcast: return QueueKind{qdb_eQue_forward, qdb_mQue_broadcast};
    case qcom_eQtype_event: return QueueKind{qdb_eQue_forward, qdb_mQue_event};
    default: return std::nullopt;
  }
}

/// True also if the node has no export queue.
bool bind_to_export(orv_tStatus* status, qdb_sQue* queue) {
  qdb_sQue* outlet = export_queue();
  return outlet == nullptr || qdb_AddBond(status, queue, outlet) != nullptr;
}

/// To these calls a queue of another node does not exist.
qdb_sQue* local_queue(orv_tStatus* status, const qcom_sQid* qid) {
  // Without a place for the node, `qdb_Que` refuses a queue of another node. Its own status is
  // dropped, so that case too becomes `QCOM__NOQ`.
  qdb_sQue* queue = qdb_Que(nullptr, qid, nullptr);
  return report(status, queue != nullptr ? QCOM__SUCCESS : QCOM__NOQ, queue);
}

qdb_sQue* bindable_queue(orv_tStatus* status, const qcom_sQid* qid, qdb_eQue type) {
  qdb_sQue* queue = local_queue(status, qid);
  if (queue != nullptr && queue->type != type) return report(status, QCOM__NOTBINDABLE, nullptr);
  return queue;
}

}  // namespace

orv_tBoolean qcom_CreateQ(orv_tStatus* status, qcom_sQid* qid, const qcom_sQattr* attr, const char* qname) {
  const qcom_sQattr attributes = attr != nullptr ? *attr : qcom_sQattr{qcom_eQtype_private, 0};
  const std::optional<QueueKind> kind = kind_of(attributes.type);
  // This comes before the registration check of `Call`, so an unregistered process must be told
  // apart here.
  if (!kind) return report(status, is_registered() ? QCOM__QTYPE : QCOM__NOTINITED, false);

  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  qdb_sQue* queue = qdb_AddQue(status, qid != nullptr ? qid->qix : 0);
  if (queue == nullptr) return false;

  queue->type = kind->type;
  queue->flags = kind->flags;
  queue->in_quota = attributes.quota;
  copy_text(queue->name, qname != nullptr ? qname : kUnknownName);
  qdb_AttachQue(nullptr, queue, qdb->ap);

  // The queue already exists and has an owner, so a failed bond must remove it again. The null
  // status keeps the reason for the failure.
  if ((queue->flags & qdb_mQue_broadcast) && !bind_to_export(status, queue)) {
    qdb_RemoveQue(nullptr, queue);
    return false;
  }

  if (qid != nullptr) *qid = {queue->qix, qdb->my_nid};
  return true;
}

orv_tBoolean qcom_DeleteQ(orv_tStatus* status, const qcom_sQid* qid) {
  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  qdb_sQue* queue = local_queue(status, qid);
  return queue != nullptr && qdb_RemoveQue(status, queue);
}

orv_tBoolean qcom_AttachQ(orv_tStatus* status, const qcom_sQid* qid) {
  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  qdb_sQue* queue = local_queue(status, qid);
  if (queue == nullptr) return false;
  // Ownership is tested first: a forwarding queue that has an owner gives `QCOM__ALLRATTACHED`,
  // not `QCOM__NOTATTACHABLE`.
  if (queue->aid != qcom_cNAid) return report(status, QCOM__ALLRATTACHED, false);
  if (queue->type != qdb_eQue_private) return report(status, QCOM__NOTATTACHABLE, false);

  qdb_AttachQue(status, queue, qdb->ap);
  return true;
}

orv_tBoolean qcom_Bind(orv_tStatus* status, const qcom_sQid* tqid, const qcom_sQid* sqid) {
  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  // Source and target must differ in type, so this call can neither bind a queue to itself nor
  // chain forwarding queues.
  qdb_sQue* source = bindable_queue(status, sqid, qdb_eQue_forward);
  if (source == nullptr) return false;
  qdb_sQue* target = bindable_queue(status, tqid, qdb_eQue_private);
  if (target == nullptr) return false;

  // `qdb_AddBond` would add a second bond for the same pair.
  if (qdb_GetBond(nullptr, source, target) != nullptr) return report(status, QCOM__ALRBOUND, false);
  return qdb_AddBond(status, source, target) != nullptr;
}

orv_tBoolean qcom_Unbind(orv_tStatus* status, const qcom_sQid* sqid, const qcom_sQid* tqid) {
  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  // Types are not checked here; an unsuitable pair simply has no bond and ends in
  // `QCOM__NOTBOUND`.
  qdb_sQue* source = local_queue(status, sqid);
  if (source == nullptr) return false;
  const qdb_sQue* target = local_queue(status, tqid);
  if (target == nullptr) return false;

  qdb_sQbond* bond = qdb_GetBond(nullptr, source, target);
  if (bond == nullptr) return report(status, QCOM__NOTBOUND, false);

  remove_bond(bond);
  return true;
}
