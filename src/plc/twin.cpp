/*
 * Exchanges tables, versions and values with the twin node through the context in `redu`, which
 * `plc_redu_init` must have made first. Both receiving functions take a message through
 * `handle_one_message` and differ in the handler they give it: the passive one unpacks values, the
 * active one drops them. Sending relies on two flags in the context, `table_created` and
 * `table_sent`, so that the table is built once and goes out before the first values.
 */
#include "plc/twin.h"

#include <cstdio>

#include "base/time.h"
#include "plc/bodies.h"
#include "plc/redu.h"

using namespace orv;
using namespace orv::plc;

namespace {

/// Takes one message, and releases it after `act(thread, type, message)`.
template <class Act>
orv_tStatus handle_one_message(plc_sThread& thread, unsigned timeout, Act act) {
  int size = 0;
  void* data = nullptr;
  if (const orv_tStatus sts = redu_receive(thread.redu, timeout, &size, &data); failed(sts)) return sts;

  const ByteView message(static_cast<const std::uint8_t*>(data), size);
  ByteReader reader(message, std::endian::native);
  const auto type = reader.read<redu_eMsgType>();
  // `settle_version` reads a whole version record, so its length is checked here. A message that
  // is too short is not acted on and gives `GDH__SIZE`, but is still freed below.
  const bool is_whole =
      reader.ok() && (type != redu_eMsgType_TableVersion || message.size() >= sizeof(redu_sTableVersionMsg));
  const orv_tStatus sts = is_whole ? act(thread, type, message) : GDH__SIZE;

  // `message` is only a view of this memory, so a handler must not keep it after it returns.
  qcom_Free(nullptr, data);
  return ok(sts) ? PLC__SUCCESS : sts;
}

// Hands back the status it was given, so that a caller can show it and test it in one statement.
orv_tStatus show_table_status(const redu_sCtx& ctx, orv_tStatus sts) {
  ctx.packetp->TableStatus = sts;
  ctx.packetp->TableVersion = ctx.table_version;
  return sts;
}

orv_tStatus adopt_table(redu_sCtx& ctx, ByteView message) {
  const orv_tStatus sts = show_table_status(ctx, redu_receive_table(&ctx, message));
  // The twin is where this table came from, so `plc_redu_send` need not send it one first.
  if (ok(sts)) ctx.table_sent = 1;
  return sts;
}

orv_tStatus share_table(plc_sThread& thread) {
  const orv_tStatus sts = plc_redu_send_table(&thread);
  if (ok(sts)) thread.redu->table_sent = 1;
  return sts;
}

/// Fails only if the own table was to be sent and could not be.
orv_tStatus settle_version(plc_sThread& thread, ByteView message) {
  const redu_sCtx& ctx = *thread.redu;
  // A version of 0 seconds counts as no table yet, and the node's current version is compared
  // instead.
  const orv_tTime own = ctx.table_version.tv_sec != 0 ? ctx.table_version : ctx.nodep->CurrentVersion;
  const orv_tTime twins = ByteReader(message, std::endian::native).record<redu_sTableVersionMsg>().version;
  if (time_Acomp_NE(&twins, &own) != 0) return share_table(thread);

  redu_send_table_request(thread.redu);
  return PLC__SUCCESS;
}

orv_tStatus act_as_passive(plc_sThread& thread, redu_eMsgType type, ByteView message) {
  switch (type) {
    case redu_eMsgType_Table: return adopt_table(*thread.redu, message);
    case redu_eMsgType_Cyclic:
      thread.redu->packetp->PacketSize = message.size();
      return redu_unpack_message(thread.redu, message);
    // A table that cannot be sent does not fail the call here, whereas `act_as_active` returns
    // that status.
    case redu_eMsgType_TableRequest: share_table(thread); break;
    case redu_eMsgType_TableVersionRequest: redu_send_table_version(thread.redu); break;
    // The twin has answered, so the request no longer stands, whatever comes of settling the
    // version.
    case redu_eMsgType_TableVersion: thread.redu_table_version_req_sent = 0; return settle_version(thread, message);
    default: std::printf("Redu: Unknown message type %d\n", static_cast<int>(type));
  }
  return PLC__SUCCESS;
}

orv_tStatus act_as_active(plc_sThread& thread, redu_eMsgType type, ByteView message) {
  switch (type) {
    case redu_eMsgType_Table: return adopt_table(*thread.redu, message);
    case redu_eMsgType_Cyclic: break;
    case redu_eMsgType_TableRequest: return share_table(thread);
    case redu_eMsgType_TableVersionRequest: redu_send_table_version(thread.redu); break;
    // The status is dropped, so on this side a failure to send the own table does not fail the
    // call.
    case redu_eMsgType_TableVersion: settle_version(thread, message); break;
    default: std::puts("Redu: Unknown message type");
  }
  return PLC__SUCCESS;
}

}  // namespace

orv_tStatus plc_redu_init(plc_sThread* tp) {
  orv_tOid child;
  // The first RedcomPacket decides: if its body or context cannot be had, that status is returned
  // and no later sibling is tried.
  for (orv_tStatus walk = gdh_GetChild(tp->aref.Objid, &child); ok(walk); walk = gdh_GetNextSibling(child, &child)) {
    orv_tCid cid = orv_cNCid;
    if (const orv_tStatus sts = gdh_GetObjectClass(child, &cid); failed(sts)) return sts;
    if (cid != orv_eClass_RedcomPacket) continue;

    orv_sClass_RedcomPacket* packet = nullptr;
    orv_tStatus sts = get_body(child, &packet);
    if (ok(sts)) sts = redu_init(&tp->redu, tp->pp->Node, packet);
    return ok(sts) ? PLC__SUCCESS : sts;
  }
  return PLC__REDUCONFIG;
}

orv_tStatus plc_redu_receive(plc_sThread* tp, unsigned timeout) {
  return handle_one_message(*tp, timeout, act_as_passive);
}

orv_tStatus plc_redu_receive_active(plc_sThread* tp) { return handle_one_message(*tp, qcom_cTmoNone, act_as_active); }

// Does not set `table_sent` itself; `share_table` does so once this has succeeded.
orv_tStatus plc_redu_send_table(plc_sThread* tp) {
  redu_sCtx& ctx = *tp->redu;
  // A failed build leaves the flag clear, so the next call tries again.
  if (!ctx.table_created) {
    if (const orv_tStatus sts = show_table_status(ctx, redu_create_table(&ctx)); failed(sts)) return sts;
    ctx.table_created = 1;
  }

  ByteView message;
  ctx.packetp->TableStatus = redu_send_table(&ctx, &message);
  return redu_send(&ctx, message.data(), static_cast<int>(message.size()), ctx.msgid_table);
}

orv_tStatus plc_redu_send(plc_sThread* tp) {
  redu_sCtx& ctx = *tp->redu;
  // A table that cannot be sent holds the values back, and the flag stays clear, so the next call
  // starts with the table again.
  if (!ctx.table_sent) {
    if (const orv_tStatus sts = share_table(*tp); failed(sts)) return sts;
  }

  ByteView message;
  redu_create_message(&ctx, &message);
  ctx.packetp->PacketSize = message.size();
  return redu_send(&ctx, message.data(), static_cast<int>(message.size()), ctx.msgid_cyclic);
}
