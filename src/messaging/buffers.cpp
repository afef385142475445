// Message buffers: allocation, release and copying.
#include <algorithm>
#include <limits>

#include "messaging/lists.h"
#include "messaging/steps.h"

using namespace orv;
using namespace orv::messaging;

namespace {

constexpr orv_tUInt32 kLargestData = std::numeric_limits<orv_tUInt32>::max() - sizeof(qdb_sBuffer);

void init_kind(qdb_sBuffer& buffer, orv_tUInt32 size) {
  switch (buffer.c.type) {
    case qdb_eBuffer_base:
      buffer.b.size = size;
      buffer.b.seg_size = size;
      buffer.b.cookie = qdb_cCookie;
      return init_links({&buffer.b.ref_lh, &buffer.b.seg_lh});
    case qdb_eBuffer_segment: buffer.s.size = size; return init_links({&buffer.s.seg_ll});
    case qdb_eBuffer_reference: return init_links({&buffer.r.ref_ll});
  }
}

void free_segment(qdb_sBuffer* segment) {
  unlink(segment->c.ll);
  unlink(segment->s.seg_ll);
  deallocate(segment);
}

void free_base(qdb_sBuffer* base) {
  unlink(base->c.ll);
  if (!is_empty(base->b.ref_lh)) return;

  for (qdb_sBuffer* segment : members(base->b.seg_lh, kSegments)) free_segment(segment);
  deallocate(base);
}

void free_reference(qdb_sBuffer* reference) {
  unlink(reference->c.ll);
  unlink(reference->r.ref_ll);

  qdb_sBuffer* base = base_of(reference);
  if (base != nullptr && !is_linked(base->c.ll)) free_base(base);
  deallocate(reference);
}

/// Copies `size` bytes of a message, from `offs` on, and gives the number that it did not have.
orv_tUInt32 copyBufferData(void* itp, qdb_sBuffer* bp, orv_tUInt32 offs, orv_tUInt32 size) {
  kQdb.require(bp != nullptr, "bp != NULL");
  kQdb.require(bp->c.type == qdb_eBuffer_base, "bp->c.type == qdb_eBuffer_base");

  auto* to = static_cast<char*>(itp);
  const auto copy_part = [&](qdb_sBuffer* part, orv_tUInt32 length) {
    const orv_tUInt32 skipped = std::min(offs, length);
    const orv_tUInt32 count = std::min(size, length - skipped);
    to = std::copy_n(static_cast<const char*>(data_of(part)) + skipped, count, to);
    offs -= skipped;
    size -= count;
  };

  copy_part(bp, bp->b.seg_size);
  if (bp->c.flags & qdb_mBuffer_segmented)
    for (qdb_sBuffer* segment : members(bp->b.seg_lh, kSegments)) copy_part(segment, segment->s.size);
  return size;
}

}  // namespace

qdb_sBuffer* qdb_Alloc(orv_tStatus* status, qdb_eBuffer btype, unsigned int size) {
  qdb_AssumeLocked();
  if (qdb->ap == nullptr) return report(status, QCOM__NOTINITED, nullptr);
  if (btype < qdb_eBuffer_base || btype > qdb_eBuffer_reference) return report(status, QCOM__BADARG, nullptr);
  if (size > kLargestData) return report(status, POOL__TOOBIG, nullptr);

  auto* buffer = allocate<qdb_sBuffer>(status, sizeof(qdb_sBuffer) + size);
  if (buffer == nullptr) return nullptr;

  buffer->c.type = btype;
  init_kind(*buffer, size);
  init_links({&buffer->c.ll});
  append(qdb->ap->out_lh, buffer->c.ll);
  return buffer;
}

void qdb_Free(orv_tStatus* status, qdb_sBuffer* bp) {
  qdb_AssumeLocked();
  report(status, QCOM__SUCCESS);

  switch (bp->c.type) {
    case qdb_eBuffer_base: return free_base(bp);
    case qdb_eBuffer_segment: return free_segment(bp);
    case qdb_eBuffer_reference: return free_reference(bp);
  }
}

qdb_sBuffer* qdb_CopyBuffer(orv_tStatus* status, qdb_sBuffer* bp) {
  qdb_AssumeLocked();
  if (bp->c.type != qdb_eBuffer_base) kQdb.bugcheck(QCOM__WEIRD, "wrong buffer type");

  qdb_sBuffer* copy = qdb_Alloc(status, qdb_eBuffer_base, bp->b.info.size);
  if (copy == nullptr) return nullptr;

  copyBufferData(data_of(copy), bp, 0, bp->b.info.size);
  copy->c.flags = bp->c.flags & ~qdb_mBuffer_segmented;
  copy->b.noderef = bp->b.noderef;
  copy->b.info = bp->b.info;
  return copy;
}

void* qdb_CopyBufferData(orv_tStatus* status, qdb_sBuffer* bp, qcom_sGet* gp) {
  if (bp->c.type != qdb_eBuffer_base) kQdb.bugcheck(QCOM__WEIRD, "wrong buffer type");

  gp->size = std::min(bp->b.info.size, gp->maxSize);
  copyBufferData(gp->data, bp, 0, gp->size);
  return report(status, gp->size < bp->b.info.size ? QCOM__BUFOVRUN : QCOM__SUCCESS, gp->data);
}

qdb_sBuffer* qdb_DetachBuffer(orv_tStatus* status, qdb_sBuffer* bp) {
  qdb_AssumeLocked();
  unlink(bp->c.ll);
  return report(status, QCOM__SUCCESS, bp);
}

void qdb_GetInfo(qcom_sGet* gp, const qdb_sBuffer* bp) {
  if (bp->c.type != qdb_eBuffer_base) kQdb.bugcheck(QCOM__WEIRD, "qdb_GetInfo: wrong buffer type");

  const qdb_sInfo& info = bp->b.info;
  gp->sender = info.sender;
  gp->pid = info.pid;
  gp->receiver = info.receiver;
  gp->reply = info.reply;
  gp->type = info.type;
  gp->rid = info.rid;
  gp->size = info.size;
}

void qdb_PutInfo(qdb_sBuffer* bp, const qcom_sPut* pp, const qcom_sQid* receiver, qcom_tRid rid) {
  qdb_sInfo& info = bp->b.info;
  info.sender = qdb->ap->aid;
  info.pid = qdb->ap->pid;
  info.receiver = *receiver;
  info.reply = pp->reply;
  info.type = pp->type;
  info.rid = rid;
  info.size = pp->size;
}

namespace orv::messaging {

qdb_sBuffer* base_of(qdb_sBuffer* buffer) {
  return buffer->c.type == qdb_eBuffer_reference ? shm::address<qdb_sBuffer>(&qdb->pool, buffer->r.src) : buffer;
}

bool is_last_reference(const qdb_sBuffer& buffer) {
  return buffer.c.type == qdb_eBuffer_reference && is_linked(buffer.r.ref_ll) &&
         pool_QhasOne(nullptr, &qdb->pool, &buffer.r.ref_ll);
}

void release_all(pool_sQlink& head) {
  while (qdb_sBuffer* buffer = members(head, kListed).first()) {
    // Nobody is left to take the base out of its forwarding queue.
    if (is_last_reference(*buffer)) unlink(base_of(buffer)->c.ll);
    qdb_Free(nullptr, buffer);
  }
}

}  // namespace orv::messaging
