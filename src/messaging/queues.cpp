// Queue records and the bonds between them.
#include "messaging/lists.h"
#include "messaging/steps.h"
#include "messaging/wait.h"

using namespace orv;
using namespace orv::messaging;

namespace {

// These indexes are left to callers that need a known one.
constexpr qcom_tQix kFirstReserved = 100;
constexpr qcom_tQix kAfterReserved = 200;

qdb_sQue* find_queue(qcom_tQix qix) { return shm::search<qdb_sQue>(&qdb->qix_ht, qix); }

// The counter is in shared memory and moves on even if the caller then fails to create its queue.
// After 99 it skips the reserved range: 200 is handed out and 201 is stored.
qcom_tQix next_queue_index() {
  qcom_tQix& next = qdb->g->qid.qix;
  if (next == kFirstReserved) next = kAfterReserved;
  return next++;
}

/// The top byte tells kinds of identity apart, not nodes.
orv_tNodeId node_of(const qcom_sQid& qid) {
  // Works on a copy, so the caller's identity keeps its top byte. Bytes 1, 0, 0, 5 from the top
  // down become 0, 0, 0, 5.
  qdb_uQid view{qid};
  view.m.nid_3 = 0;
  return view.qid.nid;
}

// A missing node or an unconnected link gives `QCOM__NOLINK`. A connected but inactive one gives
// `QCOM__LINKDOWN`, unless this process ignores stalls.
orv_tStatus link_status(const qdb_sNode* node) {
  if (node == nullptr) return QCOM__NOLINK;

  const qdb_mNode link = node->link[node->clx].qflags;
  if (!(link & qdb_mNode_connected)) return QCOM__NOLINK;
  if (!(link & qdb_mNode_active) && !(qdb->flags & qdb_mLocal_ignoreStall)) return QCOM__LINKDOWN;
  return QCOM__SUCCESS;
}

// A null `onp` marks a caller that can only use local queues. Otherwise the result is the export
// queue, and `*onp`, set only on success, tells which node the message is for.
qdb_sQue* queue_to_node(orv_tStatus* status, orv_tNodeId nid, qdb_sNode** onp) {
  if (onp == nullptr) return report(status, QCOM__QNOTLOCAL, nullptr);

  auto* node = shm::search<qdb_sNode>(&qdb->nid_ht, nid);
  if (const orv_tStatus sts = link_status(node); failed(sts)) return report(status, sts, nullptr);

  qdb_sQue* queue = export_queue();
  if (queue == nullptr) return report(status, QCOM__NOEXPORT, nullptr);

  *onp = node;
  return report(status, QCOM__SUCCESS, queue);
}

/// A message read in place is its reader's until it frees it, whoever removes the queue.
void leave_with_reader(qdb_sQue& queue) {
  // The reader is taken to be the queue's owner. With no such application nobody is left to free
  // the buffers, so they are released here. The loop below ends because each append takes the
  // first buffer out of `read_lh`.
  auto* reader = shm::search<qdb_sAppl>(&qdb->aix_ht, queue.aid.aix);
  if (reader == nullptr) return release_all(queue.read_lh);

  while (qdb_sBuffer* buffer = members(queue.read_lh, kListed).first()) append(reader->out_lh, buffer->c.ll);
}

}  // namespace

qdb_sQue* qdb_AddQue(orv_tStatus* status, qcom_tQix qix) {
  qdb_AssumeLocked();
  const bool automatic = qix == 0;
  if (automatic) qix = next_queue_index();
  // An index of 0 asked for an automatic one, so the caller is told of a clash differently from
  // one that chose the index itself.
  if (find_queue(qix) != nullptr) return report(status, automatic ? HASH__DUPLICATE : QCOM__QALLREXIST, nullptr);

  auto* queue = allocate<qdb_sQue>(status);
  if (queue == nullptr) return nullptr;

  queue->qix = qix;
  init_links({&queue->qix_htl, &queue->que_ll, &queue->src_lh, &queue->tgt_lh, &queue->eve_lh, &queue->eve_ll,
              &queue->in_lh, &queue->rep_lh, &queue->read_lh});
  init_wait_lock(queue->lock);
  // Comes after `qix` is set, because the table finds the record by it.
  hash_Insert(nullptr, &qdb->qix_ht, queue);
  return queue;
}

qdb_sQue* qdb_AttachQue(orv_tStatus* status, qdb_sQue* qp, qdb_sAppl* ap) {
  qdb_AssumeLocked();
  append(ap->que_lh, qp->que_ll);
  // `own_queue` and the handover of read messages on removal both go by this identity.
  qp->aid = ap->aid;
  return report(status, QCOM__SUCCESS, qp);
}

orv_tBoolean qdb_RemoveQue(orv_tStatus* status, qdb_sQue* qp) {
  qdb_AssumeLocked();

  for (pool_sQlink* list : {&qp->in_lh, &qp->rep_lh}) release_all(*list);
  leave_with_reader(*qp);
  // Bonds go in both directions, or the queues at their other ends would keep links into a freed
  // record.
  for (qdb_sQbond* bond : members(qp->src_lh, &qdb_sQbond::src_ll)) remove_bond(bond);
  for (qdb_sQbond* bond : members(qp->tgt_lh, &qdb_sQbond::tgt_ll)) remove_bond(bond);
  // The waiters are only detached from this event queue, not signalled.
  for (qdb_sQue* waiter : members(qp->eve_lh, &qdb_sQue::eve_ll)) unlink(waiter->eve_ll);

  unlink(qp->que_ll);
  unlink(qp->eve_ll);
  hash_Remove(nullptr, &qdb->qix_ht, qp);
  // Must come last: it may free the record at once, or leave it to the last sleeper, so `qp` is
  // not to be used afterwards.
  retire(qp);
  return report(status, QCOM__SUCCESS, true);
}

qdb_sQbond* qdb_AddBond(orv_tStatus* status, qdb_sQue* sq, qdb_sQue* tq) {
  qdb_AssumeLocked();
  auto* bond = allocate<qdb_sQbond>(status);
  if (bond == nullptr) return nullptr;

  bond->srcQix = sq->qix;
  bond->srcQ = reference_of(sq);
  bond->tgtQix = tq->qix;
  bond->tgtQ = reference_of(tq);

  init_links({&bond->src_ll, &bond->tgt_ll});
  // A bond from queue 5 to queue 7 enters the `tgt_lh` of 5 and the `src_lh` of 7, so removing
  // either queue finds it.
  append(sq->tgt_lh, bond->tgt_ll);
  append(tq->src_lh, bond->src_ll);
  return bond;
}

// Walks the source's bonds and compares target indexes. Null means no bond, and the status is left
// untouched.
qdb_sQbond* qdb_GetBond(orv_tStatus* /*status*/, qdb_sQue* sq, const qdb_sQue* tq) {
  qdb_AssumeLocked();
  for (qdb_sQbond* bond : members(sq->tgt_lh, &qdb_sQbond::tgt_ll))
    if (bond->tgtQix == tq->qix) return bond;
  return nullptr;
}

qdb_sQue* qdb_Que(orv_tStatus* status, const qcom_sQid* qid, qdb_sNode** onp) {
  qdb_AssumeLocked();
  if (qid == nullptr) return report(status, QCOM__BADARG, nullptr);

  const orv_tNodeId nid = node_of(*qid);
  // A null node identity means this node, just as its own number does. Any other leads to the
  // export queue.
  if (nid != orv_cNNodeId && nid != qdb->my_nid) return queue_to_node(status, nid, onp);

  qdb_sQue* queue = find_queue(qid->qix);
  if (queue == nullptr) return report(status, QCOM__NOQ, nullptr);

  if (onp != nullptr) *onp = qdb->my_node;
  return report(status, QCOM__SUCCESS, queue);
}

namespace orv::messaging {

qdb_sQue* export_queue() {
  // Looked up afresh at each call, so the stored pointer turns null once the queue is gone.
  qdb->exportque = find_queue(qdb_cQexport.qix);
  return qdb->exportque;
}

qdb_sQue* own_queue(orv_tStatus* status, const qcom_sQid* qid) {
  // Passing no node pointer makes a queue of another node fail with `QCOM__QNOTLOCAL`.
  qdb_sQue* queue = qdb_Que(status, qid, nullptr);
  if (queue == nullptr) return nullptr;

  // Being the owner is not enough: a forwarding queue is refused too.
  if (queue->aid.aix != qdb->my_aix || queue->type != qdb_eQue_private) return report(status, QCOM__NOTOWNED, nullptr);
  return queue;
}

void remove_bond(qdb_sQbond* bond) {
  unlink(bond->src_ll);
  unlink(bond->tgt_ll);
  deallocate(bond);
}

}  // namespace orv::messaging
