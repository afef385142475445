// Packing a table and its values into messages, and the values out again.
#include <cstring>

#include "base/status.h"
#include "plc/redu.h"
#include "plc/times.h"

using namespace orv;
using namespace orv::plc;

namespace {

constexpr orv_tStatus kOtherVersion = 0;

/// The buffer only ever grows, so after the first message of a table none allocates.
template <class Header>
ByteWriter begin_message(redu_sCtx& ctx, const Header& header) {
  // The header must already carry its size, since this fixes the length of the message. A table of
  // 3 elements takes 32 + 3 * 28 = 116 bytes. Both kinds of message use this one buffer, so
  // building one overwrites the other.
  ctx.buffer.resize(sizeof header + header.size);
  ByteWriter writer(ctx.buffer, std::endian::native);
  writer.bytes(bytes_of(header));
  return writer;
}

}  // namespace

orv_tStatus redu_send_table(redu_tCtx ctx, ByteView* msg) {
  const orv_tUInt32 attributes = ctx->attr_cnt;
  const orv_tUInt32 size = attributes * sizeof(redu_sTableMsgElement);
  ByteWriter writer = begin_message(
      *ctx, redu_sTableMsgHeader{
                .h = {redu_eMsgType_Table}, .size = size, .attributes = attributes, .version = ctx->table_version});

  // Offsets are not sent. The receiver adds up the sizes in this order, which gives it the offsets
  // that the values of a cyclic message have.
  for (const redu_sTable& entry : ctx->t)
    writer.bytes(bytes_of(redu_sTableMsgElement{entry.aref, static_cast<orv_tUInt32>(entry.size)}));

  *msg = writer.written();
  ctx->packetp->TablePacketSize = msg->size();
  ctx->packetp->Attributes = attributes;
  return REDU__TABLESENT;
}

orv_tStatus redu_create_message(redu_tCtx ctx, ByteView* msg) {
  const orv_tUInt32 size = ctx->current_offset;
  ByteWriter writer = begin_message(*ctx, redu_sMsgHeader{{redu_eMsgType_Cyclic}, size, ctx->table_version});

  const orv_tTime start = wall_now();
  for (const redu_sTable& entry : ctx->t) {
    if (entry.p != nullptr) {
      writer.bytes(ByteView(static_cast<const std::uint8_t*>(entry.p), entry.size));
    } else {
      // A null entry still takes up its bytes, or the values after it would slip: sizes 4, 8 and 2
      // lie at 0, 4 and 12 whether or not the second is null.
      writer.zeros(entry.size);
    }
  }
  ctx->msg_time = seconds_between(start, wall_now());

  *msg = writer.written();
  ++ctx->packetp->TransmitCnt;
  ctx->packetp->PackTime = ctx->msg_time;
  return REDU__SUCCESS;
}

orv_tStatus redu_unpack_message(redu_tCtx ctx, ByteView msg) {
  ByteReader reader(msg, std::endian::native);
  const auto header = reader.record<redu_sMsgHeader>();
  const ByteView values = reader.bytes(header.size);
  if (!reader.ok()) return GDH__SIZE;
  if (time_Acomp_NE(&header.version, &ctx->table_version) != 0) return kOtherVersion;
  // The end of each entry is at most `current_offset`, so this one check covers all the copies
  // below.
  if (std::ssize(values) < ctx->current_offset) return GDH__SIZE;

  const orv_tTime start = wall_now();
  for (const redu_sTable& entry : ctx->t) {
    if (entry.p != nullptr) std::memcpy(entry.p, values.data() + entry.offset, entry.size);
  }
  ctx->msg_time = seconds_between(start, wall_now());

  ++ctx->packetp->ReceiveCnt;
  ctx->packetp->UnpackTime = ctx->msg_time;
  return REDU__SUCCESS;
}
