// How buffers get into queues and out again.
#include <algorithm>

#include "messaging/lists.h"
#include "messaging/steps.h"
#include "messaging/wait.h"

using namespace orv;
using namespace orv::messaging;

namespace {

// A quota of 0 means no limit. The count covers in_lh and rep_lh together, so replies use up the
// quota too: with a quota of 3, two messages and one reply make the queue full.
bool is_full(const qdb_sQue& queue) { return queue.in_quota != 0 && queue.in_lc >= queue.in_quota; }

// get_reply sets this flag for the length of one request; it decides which of the queue's two
// lists is read.
bool awaits_reply(const qdb_sQue& queue) { return queue.flags & qdb_mQue_reply; }

/// To the export queue a reply is a message like any other.
bool is_arriving_reply(const qdb_sBuffer& buffer) {
  return (buffer.c.flags & qdb_mBuffer_reply) && !(buffer.c.flags & qdb_mBuffer_remote);
}

// await_buffer, qdb_Deque and put_back all choose the list here, so they agree on it. During a
// request, ordinary messages stay unread in in_lh.
pool_sQlink& list_to_read(qdb_sQue& queue) { return awaits_reply(queue) ? queue.rep_lh : queue.in_lh; }

/// Releases the replies that no request waits for.
void drop_stale_replies(qdb_sQue& queue) {
  for (qdb_sBuffer* reply : members(queue.rep_lh, kListed)) {
    // With the flag clear every reply goes; with it set, those with the current request's number
    // stay.
    if (awaits_reply(queue) && reply->b.info.rid == queue.rid) continue;
    qdb_Free(nullptr, reply);
    // qdb_Enque counted the reply when it came in.
    --queue.in_lc;
  }
}

/// Anything that is put into the queue or signals it wakes the reader, so it sleeps again, to the same deadline.
orv_tStatus await_buffer(qdb_sQue* queue, int tmo) {
  // Looked at before the timeout, so that a get without waiting still takes what is there.
  if (!is_empty(list_to_read(*queue))) return QCOM__SUCCESS;
  if (tmo == qcom_cTmoNone) return QCOM__QEMPTY;

  // The list was empty a moment ago under the same hold, so the first sleep needs no second look.
  const Deadline deadline = deadline_after(tmo);
  orv_tStatus sts = QCOM__SUCCESS;
  do {
    // Waking up is no proof of a buffer in this list: during a request, an ordinary message
    // signals the queue too.
    sts = wait_until(queue, deadline);
  } while (ok(sts) && is_empty(list_to_read(*queue)));
  return sts;
}

/// Readers take the bases out of a forwarding queue without knowing which one it is, so its count must be made anew.
void recount(qdb_sQue& queue) { queue.in_lc = std::ranges::distance(members(queue.in_lh, kListed)); }

// The target gets a record that points to the base, so the data exist once for all readers.
// Through ref_lh, forward can see afterwards whether any target was served.
orv_tStatus pass_reference(qdb_sBuffer* base, qdb_sQue* target) {
  orv_tStatus sts = QCOM__SUCCESS;
  qdb_sBuffer* reference = qdb_Alloc(&sts, qdb_eBuffer_reference, 0);
  if (reference == nullptr) return sts;

  reference->r.src = reference_of(base);
  append(base->b.ref_lh, reference->r.ref_ll);
  qdb_Enque(&sts, reference, target);
  return sts;
}

// Hands a reference to each bound target and keeps the base in the forwarding queue while
// references exist. A failure at one target does not stop the others; the last failure is the
// result.
orv_tStatus forward(qdb_sBuffer* base, qdb_sQue* queue) {
  if (queue->in_quota != 0) recount(*queue);
  // Nothing has been changed yet, so the refused base still belongs to the caller.
  if (is_full(*queue)) return QDB__QUOTAEXCEEDED;

  if (queue->flags & qdb_mQue_broadcast) base->c.flags |= qdb_mBuffer_broadcast;

  orv_tStatus result = QCOM__SUCCESS;
  for (const qdb_sQbond* bond : members(queue->tgt_lh, &qdb_sQbond::tgt_ll)) {
    auto* target = shm::address<qdb_sQue>(&qdb->pool, bond->tgtQ);
    // A message that came in from another node is not given to the export queue, which would send
    // it out again.
    const bool would_echo = bond->tgtQix == qdb_cQexport.qix && (base->c.flags & qdb_mBuffer_imported);
    // A full target misses the message without an error, so one slow reader does not hold up the
    // rest.
    if (would_echo || is_full(*target)) continue;

    if (const orv_tStatus sts = pass_reference(base, target); failed(sts)) result = sts;
  }

  // With no reference made, no reader could ever reach the base, so it is freed at once.
  if (is_empty(base->b.ref_lh))
    qdb_Free(nullptr, base);
  else
    qdb_Enque(nullptr, base, queue);
  return result;
}

/// Gives the reader `successor` in place of the buffer that it took.
qdb_sBuffer* replace(qdb_sQue& queue, qdb_sBuffer* taken, qdb_sBuffer* successor) {
  // If the successor is a base, this moves it out of its forwarding queue's list but leaves that
  // queue's in_lc as it was; recount makes up for it.
  append(queue.read_lh, successor->c.ll);
  qdb_Free(nullptr, taken);
  return successor;
}

// Undoes qdb_Deque. The buffer goes to the front, so the next get finds the messages in their old
// order.
void put_back(qdb_sQue& queue, qdb_sBuffer* taken) {
  prepend(list_to_read(queue), taken->c.ll);
  ++queue.in_lc;
}

/// True if the data are shared with other readers, or not in one piece.
bool needs_copy(const qdb_sBuffer& buffer) {
  return buffer.c.type == qdb_eBuffer_reference || (buffer.c.flags & qdb_mBuffer_segmented);
}

qcom_tRid next_request_id() {
  // Unsigned, so that the step wraps: after 4294967295 the sum is 0, and the maximum turns it into
  // 1. The counter is shared by the node, so two processes do not draw the same number in a row.
  const orv_tUInt32 next = static_cast<orv_tUInt32>(qdb->g->rid) + 1;
  qdb->g->rid = static_cast<qcom_tRid>(std::max(next, 1U));
  return qdb->g->rid;
}

// On failure the request still belongs to the caller, which has to free it.
orv_tStatus send_request(qdb_sBuffer* request, qdb_sQue* target, qdb_sQue* waiting, int tmo) {
  if (tmo < 0) return QCOM__HIGHTMO;
  if (target->type != qdb_eQue_private) return QCOM__QTYPE;

  // The number is stored on both sides: qdb_Enque later compares the one that the reply brings
  // back with the one in the waiting queue.
  waiting->rid = next_request_id();
  request->b.info.rid = waiting->rid;

  orv_tStatus sts = QCOM__SUCCESS;
  qdb_Enque(&sts, request, target);
  return sts;
}

qdb_sBuffer* get_reply(orv_tStatus* status, qdb_sQue* waiting, int tmo, qcom_sGet* gp, qdb_mGet flags) {
  orv_tStatus sts = QCOM__SUCCESS;
  waiting->flags |= qdb_mQue_reply;
  qdb_sBuffer* reply = qdb_Get(&sts, waiting, tmo, gp, flags);

  // After this status the queue's record may no longer exist, so its flags and lists must not be
  // touched.
  const bool queue_is_gone = sts == QCOM__NOQ;
  if (queue_is_gone) return report(status, sts, reply);

  waiting->flags &= ~qdb_mQue_reply;
  // A reply that could not be handed over would lie where no get reads.
  drop_stale_replies(*waiting);
  return report(status, sts, reply);
}

}  // namespace

// False means that the quota refused the buffer and the caller still owns it. True means that the
// buffer is gone from the caller's hands, even if it was a late reply and has been freed.
orv_tBoolean qdb_Enque(orv_tStatus* status, qdb_sBuffer* bp, qdb_sQue* qp) {
  qdb_AssumeLocked();
  if (is_full(*qp)) return report(status, QDB__QUOTAEXCEEDED, false);

  const bool is_reply = is_arriving_reply(*bp);
  // Suppose request 7 timed out and the queue now waits for 8: a reply with 7 is freed here and
  // cannot be taken for the answer to 8.
  if (is_reply && !(awaits_reply(*qp) && bp->b.info.rid == qp->rid)) {
    qdb_Free(status, bp);
    return true;
  }

  append(is_reply ? qp->rep_lh : qp->in_lh, bp->c.ll);
  ++qp->in_lc;
  qos_SignalQue(status, qp);
  return true;
}

qdb_sBuffer* qdb_Deque(orv_tStatus* status, qdb_sQue* qp, int tmo) {
  qdb_AssumeLocked();
  // From here on, whatever is in rep_lh answers the current request, so the first entry can be
  // taken unseen.
  if (awaits_reply(*qp)) drop_stale_replies(*qp);
  if (const orv_tStatus sts = await_buffer(qp, tmo); failed(sts)) return report(status, sts, nullptr);

  qdb_sBuffer* buffer = members(list_to_read(*qp), kListed).first();
  // The buffer stays in a list of the queue while it is being read; qdb_Get uses read_lh to tell
  // whether the reader still holds one.
  append(qp->read_lh, buffer->c.ll);
  --qp->in_lc;
  return report(status, QCOM__SUCCESS, buffer);
}

orv_tBoolean qdb_Put(orv_tStatus* status, qdb_sBuffer* bp, qdb_sQue* qp) {
  qdb_AssumeLocked();
  kQdb.require(bp != nullptr, "bp != NULL");
  kQdb.require(qp != nullptr, "qp != NULL");

  if (qp->type == qdb_eQue_private) return qdb_Enque(status, bp, qp);
  if (qp->type != qdb_eQue_forward) {
    // The lock is given back first, so that it is not held when the bugcheck is raised.
    qdb_Unlock();
    kQdb.bugcheck(QCOM__WEIRD, "unknown queue type");
  }

  const orv_tStatus sts = forward(bp, qp);
  return report(status, sts, ok(sts));
}

qdb_sBuffer* qdb_Get(orv_tStatus* status, qdb_sQue* qp, int tmo, qcom_sGet* gp, qdb_mGet flags) {
  qdb_AssumeLocked();
  // Without the multiple-get flag, a reader must free its last buffer before it can take another.
  if (!(flags & qdb_mGet_multipleGet) && !is_empty(qp->read_lh)) return report(status, QCOM__ALLOCQUOTA, nullptr);

  qdb_sBuffer* buffer = qdb_Deque(status, qp, tmo);
  if (buffer == nullptr) return nullptr;

  // No other reader is left, so the base itself can be handed over and no copy is needed.
  if (is_last_reference(*buffer)) buffer = replace(*qp, buffer, base_of(buffer));

  if (reads_in_place(gp) && needs_copy(*buffer)) {
    qdb_sBuffer* copy = qdb_CopyBuffer(status, base_of(buffer));
    if (copy == nullptr) {
      // The message is not lost when there is no room for the copy; a later get can try again.
      put_back(*qp, buffer);
      return nullptr;
    }
    buffer = replace(*qp, buffer, copy);
  }

  // The buffer can still be a reference here, if the reader brings its own memory, so the details
  // come from the base.
  if (gp != nullptr) qdb_GetInfo(gp, base_of(buffer));
  return buffer;
}

qdb_sBuffer* qdb_Request(orv_tStatus* status, qdb_sBuffer* pbp, qdb_sQue* pqp, qdb_sQue* gqp, int tmo, qcom_sGet* gp,
                         qdb_mGet flags) {
  qdb_AssumeLocked();
  kQdb.require(pbp != nullptr, "pbp != NULL");
  kQdb.require(pqp != nullptr, "pqp != NULL");

  // Read before sending, because the request belongs to the receiver afterwards and may already be
  // freed when the reply comes.
  const bool is_remote = pbp->c.flags & qdb_mBuffer_remote;
  if (const orv_tStatus sts = send_request(pbp, pqp, gqp, tmo); failed(sts)) {
    qdb_Free(nullptr, pbp);
    return report(status, sts, nullptr);
  }

  qdb_sBuffer* reply = get_reply(status, gqp, tmo, gp, flags);
  // Only for a remote request does a failure status in the reply become the status of the call. A
  // local caller gets such a reply as it is.
  if (reply == nullptr || !is_remote || ok(reply->b.info.status)) return reply;

  report(status, reply->b.info.status);
  qdb_Free(nullptr, reply);
  return nullptr;
}

namespace orv::messaging {

void post(orv_tStatus* status, qdb_sQue* queue, const qdb_sInfo& info, ByteView body) {
  qdb_sBuffer* buffer = qdb_Alloc(status, qdb_eBuffer_base, body.size());
  if (buffer == nullptr) return;

  std::ranges::copy(body, static_cast<orv_tUInt8*>(data_of(buffer)));
  buffer->b.info = info;
  // Set after the copy of info, which would overwrite it.
  buffer->b.info.size = body.size();

  orv_tStatus sts = QCOM__SUCCESS;
  qdb_Put(&sts, buffer, queue);
  // Only a quota refusal leaves the buffer here; otherwise qdb_Put has taken it.
  if (sts == QDB__QUOTAEXCEEDED) qdb_Free(nullptr, buffer);
  report(status, sts);
}

void post_net_event(orv_tStatus* status, qcom_eStype event, ByteView body) {
  qdb_sQue* queue = qdb_Que(nullptr, &qcom_cQnetEvent, nullptr);
  // Without a queue for such events there is nobody to tell, which counts as success.
  if (queue == nullptr) return report(status, QCOM__SUCCESS);

  const qdb_sInfo info{.sender = qdb->my_aid, .receiver = {queue->qix, qdb->g->nid}, .type = {qcom_eBtype_qcom, event}};
  post(status, queue, info, body);
}

}  // namespace orv::messaging
