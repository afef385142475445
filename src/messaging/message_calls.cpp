// The calls that allocate, send and receive messages, requests and replies.
#include <algorithm>
#include <cstdint>
#include <tuple>

#include "messaging/lists.h"
#include "messaging/lock.h"
#include "messaging/steps.h"

using namespace orv;
using namespace orv::messaging;

namespace {

/// What a buffer may still carry from an earlier journey.
constexpr qdb_mBuffer kJourney = qdb_mBuffer_request | qdb_mBuffer_reply | qdb_mBuffer_remote;

/// The base buffer whose data are at `data`; null for any other address.
qdb_sBuffer* buffer_at(void* data) {
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  // A smaller address would wrap around when the header's size is subtracted below.
  if (address < sizeof(qdb_sBuffer) || address % alignof(qdb_sBuffer) != 0) return nullptr;

  auto* buffer = reinterpret_cast<qdb_sBuffer*>(address - sizeof(qdb_sBuffer));
  // The header must be known to lie in the pool before its fields may be read.
  if (pool_InPool(nullptr, &qdb->pool, buffer, sizeof *buffer) == pool_cNRef) return nullptr;
  if (buffer->c.type != qdb_eBuffer_base || buffer->b.cookie != qdb_cCookie) return nullptr;

  // The size comes from the header, so the whole extent is tested as well: data that would reach
  // beyond the pool make the address invalid.
  const orv_tUInt32 extent = sizeof *buffer + buffer->b.size;
  return pool_InPool(nullptr, &qdb->pool, buffer, extent) != pool_cNRef ? buffer : nullptr;
}

/// Where a message goes.
struct Route {
  const qcom_sQid* receiver;
  qdb_sQue* queue;  ///< Null if it cannot be reached.
  qdb_sNode* node;
};

// If the queue is null, the status already says why, and the callers just return.
Route route_to(orv_tStatus* status, const qcom_sQid* receiver) {
  Route route{receiver};
  route.queue = qdb_Que(status, receiver, &route.node);
  return route;
}

qdb_sBuffer* copy_into_buffer(orv_tStatus* status, const qcom_sPut& put) {
  // Null data are accepted for an empty message.
  if (put.data == nullptr && put.size > 0) return report(status, QCOM__BADARG, nullptr);

  qdb_sBuffer* buffer = qdb_Alloc(nullptr, qdb_eBuffer_base, put.size);
  if (buffer == nullptr) return report(status, QDB__QUOTAEXCEEDED, nullptr);

  std::copy_n(static_cast<const char*>(put.data), put.size, static_cast<char*>(data_of(buffer)));
  return buffer;
}

/// The addressed message: `given`, a buffer that the sender hands over, or without one a copy of its data.
qdb_sBuffer* compose(orv_tStatus* status, const qcom_sPut& put, qdb_sBuffer* given, const Route& route) {
  // A sender may use less of its buffer than it allocated, but not more. The test comes before any
  // change, so a refused buffer stays as it was.
  if (given != nullptr && put.size > given->b.size) return report(status, QCOM__BADARG, nullptr);

  qdb_sBuffer* message = given != nullptr ? given : copy_into_buffer(status, put);
  if (message == nullptr) return nullptr;

  qdb_PutInfo(message, &put, route.receiver, 0);
  // A buffer that arrived as a request or a reply may be sent on. With its old reply flag,
  // qdb_Enque would treat it as an answer and could discard it.
  message->c.flags &= ~kJourney;
  message->b.info.flags &= ~kJourney;
  // The lookup gave the export queue, so the receiver is on another node. The message carries that
  // node's record along.
  if (route.queue->qix == qdb_cQexport.qix) {
    message->c.flags |= qdb_mBuffer_remote;
    message->b.noderef = reference_of(route.node);
  }
  return message;
}

void mark_as_reply(qdb_sBuffer& message, qcom_tRid rid) {
  message.c.flags |= qdb_mBuffer_reply;
  // Both sets of flags get the mark: qdb_Enque tests those of the buffer, while the information
  // holds its own.
  message.b.info.flags |= qdb_mBuffer_reply;
  message.b.info.rid = rid;
  message.b.info.status = QCOM__SUCCESS;
}

/// The queue that the caller may read from. A `data` in the pool is the last message's, left in `*gp` by mistake.
qdb_sQue* queue_to_read(orv_tStatus* status, const qcom_sQid* qid, const qcom_sGet* gp) {
  // A null gp counts as reading in place, so gp->data is used only where gp exists.
  if (!reads_in_place(gp) && pool_Reference(nullptr, &qdb->pool, gp->data) != pool_cNRef)
    return report(status, QCOM__BADARG, nullptr);
  return own_queue(status, qid);
}

/// Following a reference may attach a part of the pool, which needs the lock. After this walk none is left to attach.
void attach_segments(const qdb_sBuffer& base) {
  if (base.c.flags & qdb_mBuffer_segmented) std::ignore = std::ranges::distance(members(base.b.seg_lh, kSegments));
}

/// Copies a message to the reader's buffer, with the lock released, and frees it.
void* copy_to_reader(orv_tStatus* status, qdb_sBuffer* message, qcom_sGet* gp) {
  qdb_sBuffer* base = base_of(message);
  attach_segments(*base);

  // Any process may delete the queue meanwhile, and with it what is in its lists.
  append(qdb->ap->out_lh, message->c.ll);
  // Remembered so that the end of the registration during the unlocked copy can be noticed
  // afterwards.
  const orv_tUInt32 exit_count = qdb->exit_count;
  {
    const ScopeUnlock unlocked(kQcom);
    qdb_CopyBufferData(status, base, gp);
  }
  // The registration ended meanwhile, and the message was in one of its lists, so neither may be
  // touched any more.
  if (qdb->exit_count != exit_count) return report(status, QCOM__NOTINITED, nullptr);

  // Out of its forwarding queue, a base goes with its last reference.
  unlink(base->c.ll);
  qdb_Free(nullptr, message);
  ++qdb->ap->free_count;
  return gp->data;
}

// A reader in place gets the address inside the pool, and the message stays allocated until it is
// freed or sent on. Otherwise the message is already freed on return.
void* hand_to_reader(orv_tStatus* status, qdb_sBuffer* message, qcom_sGet* gp) {
  if (!reads_in_place(gp)) return copy_to_reader(status, message, gp);

  if (gp != nullptr) gp->data = data_of(message);
  return data_of(message);
}

}  // namespace

void* qcom_Alloc(orv_tStatus* status, unsigned int size) {
  const Call call(status, Call::kRegistration);
  if (!call) return nullptr;

  qdb_sBuffer* buffer = qdb_Alloc(status, qdb_eBuffer_base, size);
  if (buffer == nullptr) return nullptr;

  call.count();
  ++qdb->ap->alloc_count;
  // The caller sees only the data behind the header; buffer_at finds the way back from this
  // address.
  return data_of(buffer);
}

orv_tBoolean qcom_Free(orv_tStatus* status, void* p) {
  if (p == nullptr) return report(status, QCOM__NULLBUFF, false);

  const Call call(status, Call::kRegistration);
  if (!call) return false;

  // An address that is not the start of a buffer's data, such as one in the middle of them, is
  // refused here instead of being freed.
  qdb_sBuffer* buffer = buffer_at(p);
  if (buffer == nullptr) return report(status, QCOM__NOTALLOC, false);

  call.count();
  qdb_Free(status, buffer);
  ++qdb->ap->free_count;
  return true;
}

bool orv::messaging::put_handing_over(orv_tStatus* status, const qcom_sQid* qid, qcom_sPut* pp) {
  kQcom.require(pp != nullptr, "pp != NULL");

  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  const Route route = route_to(status, qid);
  if (route.queue == nullptr) return false;

  // With allocate set, the data are copied even if they lie in a pool buffer. With 0, data outside
  // the pool give null here and are copied too.
  qdb_sBuffer* given = pp->allocate == 0 ? buffer_at(pp->data) : nullptr;
  qdb_sBuffer* message = compose(status, *pp, given, route);
  if (message == nullptr) return false;

  message->b.msg_id = pp->msg_id;
  message->b.prio = pp->prio;
  // Tells the caller that the buffer is no longer its own, whether or not the put below succeeds.
  if (given != nullptr) pp->data = nullptr;

  orv_tStatus sts = QCOM__SUCCESS;
  if (qdb_Put(&sts, message, route.queue)) ++qdb->ap->put_count;
  // After a quota refusal the message still belongs to this call, also when the sender handed it
  // over.
  if (sts == QDB__QUOTAEXCEEDED) qdb_Free(nullptr, message);
  return report(status, sts, ok(sts));
}

orv_tBoolean qcom_Put(orv_tStatus* status, const qcom_sQid* qid, const qcom_sPut* pp) {
  kQcom.require(pp != nullptr, "pp != NULL");

  // The const original cannot be changed, so only this copy has its data cleared. A pool buffer
  // named in the original is handed over all the same.
  qcom_sPut put = *pp;
  return put_handing_over(status, qid, &put);
}

void* qcom_Get(orv_tStatus* status, const qcom_sQid* qid, qcom_sGet* gp, int tmo) {
  const Call call(status, Call::kRegistration);
  if (!call) return nullptr;
  call.count();

  qdb_sQue* queue = queue_to_read(status, qid, gp);
  if (queue == nullptr) return nullptr;

  // The flags are 0, so the get is refused while the queue still holds a message that is being
  // read.
  qdb_sBuffer* message = qdb_Get(status, queue, tmo, gp, 0);
  if (message == nullptr) return nullptr;

  ++qdb->ap->get_count;
  ++queue->get_count;
  return hand_to_reader(status, message, gp);
}

void* orv::messaging::request_handing_over(orv_tStatus* status, const qcom_sQid* pqid, qcom_sPut* pp,
                                           const qcom_sQid* gqid, qcom_sGet* gp, int tmo, qdb_mGet flags) {
  kQcom.require(pp != nullptr, "pp != NULL");
  // Refused before the lock is taken and before a buffer can change hands, so pp stays untouched.
  if (tmo < 0) return report(status, QCOM__HIGHTMO, nullptr);

  const Call call(status, Call::kRegistration);
  if (!call) return nullptr;
  call.count();

  const Route route = route_to(status, pqid);
  if (route.queue == nullptr) return nullptr;
  qdb_sQue* waiting = queue_to_read(status, gqid, gp);
  if (waiting == nullptr) return nullptr;

  // Unlike put_handing_over, this does not look at allocate: a pool buffer is handed over in
  // either case.
  qdb_sBuffer* given = buffer_at(pp->data);
  qdb_sBuffer* request = compose(status, *pp, given, route);
  if (request == nullptr) return nullptr;

  // Set after compose, which clears the flags of earlier journeys.
  request->c.flags |= qdb_mBuffer_request;
  // From here on qdb_Request owns the request and frees it if it cannot be sent.
  if (given != nullptr) pp->data = nullptr;

  qdb_sBuffer* reply = qdb_Request(status, request, route.queue, waiting, tmo, gp, flags);
  if (reply == nullptr) return nullptr;

  ++qdb->ap->request_count;
  return hand_to_reader(status, reply, gp);
}

void* qcom_Request(orv_tStatus* status, const qcom_sQid* pqid, const qcom_sPut* pp, const qcom_sQid* gqid,
                   qcom_sGet* gp, int tmo, qdb_mGet flags) {
  kQcom.require(pp != nullptr, "pp != NULL");

  qcom_sPut put = *pp;
  return request_handing_over(status, pqid, &put, gqid, gp, tmo, flags);
}

orv_tBoolean qcom_Reply(orv_tStatus* status, const qcom_sGet* gp, const qcom_sPut* pp) {
  kQcom.require(gp != nullptr, "gp != NULL");
  kQcom.require(pp != nullptr, "pp != NULL");

  const Call call(status, Call::kRegistration);
  if (!call) return false;
  call.count();

  // The address for the answer comes from the received message, as does the request number below.
  const Route route = route_to(status, &gp->reply);
  if (route.queue == nullptr) return false;

  qdb_sBuffer* given = buffer_at(pp->data);
  qdb_sBuffer* reply = compose(status, *pp, given, route);
  if (reply == nullptr) return false;
  // Must follow compose, which would clear the reply flags again.
  mark_as_reply(*reply, gp->rid);

  orv_tStatus sts = QCOM__SUCCESS;
  qdb_Put(&sts, reply, route.queue);
  // A copy made here is freed after a quota refusal; a buffer that the caller handed over stays
  // with the caller, who can try again.
  if (sts == QDB__QUOTAEXCEEDED && given == nullptr) qdb_Free(nullptr, reply);
  ++qdb->ap->reply_count;
  return report(status, sts, ok(sts));
}
