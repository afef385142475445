/*
 * Carries messages between nodes over qcom, so that callers deal in records of their own byte
 * order. An outgoing body is stamped with its header, then converted under the net lock into the
 * form its target reads, queued and counted. An incoming net message is converted back or checked
 * for completeness; if that fails it is freed, and the caller gets null with a status.
 * `net_Request` and `net_Receive` must be called without the database lock. A buffer that has been
 * handed over is no longer the caller's, while a received one is his to free.
 */
#include "remote/net_layer.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <memory>
#include <utility>

#include "base/bugcheck.h"
#include "base/status.h"
#include "base/time.h"
#include "db/gdb.h"
#include "protocol/connect.h"
#include "protocol/subtypes.h"

using namespace orv;
using namespace orv::protocol;

namespace {

constexpr Module kModule{"rt_net"};

/// A node identity has 24 bits. The eight above them say something else.
constexpr int kNodeBits = 24;
constexpr orv_tNid kNodeMask = (1U << kNodeBits) - 1;

// `net_eMsg_volumes7` exists only inside a node, to pick the record layout of version 7. On the
// wire it is `net_eMsg_volumes`, and `convert_incoming` tells the two apart by the sender's
// version.
constexpr net_eMsg on_the_wire(net_eMsg subtype) { return subtype == net_eMsg_volumes7 ? net_eMsg_volumes : subtype; }

// Writes in this node's byte order, so it must run before the body is converted. `sid` goes above
// the node identity: node 0x000102 with `sid` 3 gives 0x03000102. A body that is not null must
// have room for a `net_sMessage`.
void stamp(void* body, orv_tUInt32 msn, orv_tUInt32 sid) {
  if (body == nullptr) return;

  auto* header = static_cast<net_sMessage*>(body);
  header->msn = msn;
  header->nid = gdbroot->db->nid | sid << kNodeBits;
}

void require_body(const qcom_sPut& put) {
  kModule.require((put.size == 0) == (put.data == nullptr),
                  "(put->size == 0 && put->data == NULL) || (put->size != 0 && put->data != NULL)");
}

/// Taking the database lock here would invert the lock order. The table only grows, so it can be searched without.
gdb_sNode* node_record(orv_tNid nid) { return db::node_by_id(nullptr, nid); }

enum class Coding { kRaw, kXdr, kUnknownNode };

// Only a difference in byte order calls for XDR. A message without a node identity is taken as
// local and stays raw.
Coding coding_for(orv_tNid nid) {
  if (nid == orv_cNNid) return Coding::kRaw;

  qcom_sNode own;
  qcom_sNode peer;
  if (!qcom_MyNode(nullptr, &own) || !qcom_Node(nullptr, &peer, nid)) return Coding::kUnknownNode;
  return peer.bo == own.bo ? Coding::kRaw : Coding::kXdr;
}

/// Makes the buffer of `put` hold `body`, which may lie in it already, in the form that the node `nid` reads.
orv_tStatus convert_outgoing(orv_tNid nid, qcom_sPut& put, void* body) {
  if (put.type.b != kNetMessage) return NET__XDRFAILED;

  // The upper eight bits must go first, or the node would not be found.
  const Coding coding = coding_for(nid & kNodeMask);
  if (coding == Coding::kUnknownNode) return HASH__NOTFOUND;

  const net_eMsg subtype = subtype_of(put.type);
  if (!travels(on_the_wire(subtype))) return NET__NOSUCHQCOMSUBT;
  // The type now shows the wire subtype, while `encode` below still gets the original one, which
  // decides the layout.
  put.type = type_of(on_the_wire(subtype));

  if (coding == Coding::kXdr) {
    const bool coded = encode(subtype, body, {static_cast<std::uint8_t*>(put.data), put.size});
    return coded ? NET__SUCCESS : NET__XDRFAILED;
  }
  // `net_Send`, `net_Request` and `net_Reply` pass the buffer itself as body, and then there is
  // nothing to copy.
  if (put.data != body) std::memcpy(put.data, body, put.size);
  return NET__SUCCESS;
}

bool speaks_version_7(orv_tNid nid) {
  const gdb_sNode* node = node_record(nid);
  return node != nullptr && node->netver == 7;
}

/// Makes a received net message one that can be read as its record.
orv_tStatus convert_incoming(qcom_sGet& get) {
  const Coding coding = coding_for(get.sender.nid);
  if (coding == Coding::kUnknownNode) return HASH__NOTFOUND;

  net_eMsg subtype = subtype_of(get.type);
  if (!travels(subtype)) return NET__NOSUCHQCOMSUBT;
  if (subtype == net_eMsg_volumes && speaks_version_7(get.sender.nid)) subtype = net_eMsg_volumes7;

  ByteSpan message{static_cast<std::uint8_t*>(get.data), get.size};
  // Runs before decoding, so it must read numbers as they came: big-endian under XDR, native
  // otherwise. The message can get shorter, which is why `get.size` is set from it afterwards.
  if (subtype == net_eMsg_getGclassR)
    message = close_older_gaps(message, coding == Coding::kXdr ? std::endian::big : std::endian::native);
  get.type = type_of(subtype);
  get.size = message.size();

  const bool sound = coding == Coding::kXdr ? decode(subtype, message) : is_complete(subtype, message);
  return sound ? NET__SUCCESS : NET__XDRFAILED;
}

/// Converts and sends one way, with the net lock held.
bool send(orv_tStatus* sts, const qcom_sQid& target, qcom_sPut& put, void* body) {
  // On this failure the buffer stays in `put` and is still the caller's.
  if (const orv_tStatus converted = convert_outgoing(target.nid, put, body); failed(converted))
    return report(sts, converted, false);
  if (!messaging::put_handing_over(sts, &target, &put)) return false;

  Count(false, target.nid, &put.type);
  return true;
}

/// Frees a received message that cannot be used.
std::nullptr_t discard(orv_tStatus* sts, orv_tStatus reason, qcom_sGet& get) {
  // The pointer is cleared along with the release, so the caller's `get` does not keep the address
  // of freed memory.
  qcom_Free(nullptr, std::exchange(get.data, nullptr));
  return report(sts, reason, nullptr);
}

}  // namespace

constinit Replaceable<const int> orv::remote::reply_time_out{net_cSendRcvTmo};

// The buffer goes out through `put`, ready for `net_Send`, `net_Request` or `net_Reply`. One too
// small for a header is left unstamped.
void* net_Alloc(orv_tStatus* sts, qcom_sPut* put, orv_tUInt32 size, net_eMsg subtype) {
  report(sts, NET__SUCCESS);

  const NetLock lock;
  void* data = qcom_Alloc(sts, size);
  if (data == nullptr) return nullptr;

  *put = {.reply = gdbroot->my_qid, .type = type_of(subtype), .size = size, .data = data};
  if (size >= sizeof(net_sMessage)) stamp(data, 0, 0);
  return data;
}

orv_tBoolean net_Free(orv_tStatus* sts, void* data) {
  report(sts, NET__SUCCESS);

  const NetLock lock;
  return qcom_Free(sts, data);
}

// Sends a copy, so `body` stays the caller's, but its header is overwritten and it must be
// writable.
orv_tBoolean net_Put(orv_tStatus* sts, const qcom_sQid* tgt, void* body, net_eMsg subtype, orv_tUInt32 id,
                     orv_tUInt32 size, orv_tUInt32 sid) {
  stamp(body, 0, sid);

  const NetLock lock;
  qcom_sPut put{.reply = gdbroot->my_qid, .type = type_of(subtype), .msg_id = id, .size = size};
  put.data = qcom_Alloc(nullptr, size);
  if (put.data == nullptr) return report(sts, NET__NULLDATA, false);

  const bool sent = send(sts, *tgt, put, body);
  // What was handed over has left `put.data` null; anything still there was not taken and is freed
  // here.
  if (put.data != nullptr) qcom_Free(nullptr, put.data);
  return sent;
}

orv_tBoolean net_Send(orv_tStatus* sts, const qcom_sQid* tgt, qcom_sPut* put) {
  require_body(*put);
  stamp(put->data, 0, 0);

  const NetLock lock;
  return send(sts, *tgt, *put, put->data);
}

void* net_Request(orv_tStatus* sts, const qcom_sQid* tgt, qcom_sPut* put, qcom_sGet* get, net_eMsg subtype,
                  qdb_mGet flags, orv_tUInt32 sid) {
  db::require_no_lock(kModule);
  require_body(*put);
  // The counter lies in the shared database, so it is advanced atomically. Relaxed order is
  // enough, as the number only has to differ from others and guards no other data.
  stamp(put->data, std::atomic_ref(gdbroot->db->rqgen).fetch_add(1, std::memory_order_relaxed), sid);

  qcom_sGet own_get;
  qcom_sGet& reply = get != nullptr ? *get : own_get;
  reply = {};
  put->type.b = kNetMessage;
  put->reply = gdbroot->my_qid;

  const NetLock lock;
  if (const orv_tStatus converted = convert_outgoing(tgt->nid, *put, put->data); failed(converted))
    return report(sts, converted, nullptr);

  const int tmo = *remote::reply_time_out;
  if (messaging::request_handing_over(sts, tgt, put, &gdbroot->my_qid, &reply, tmo, flags) == nullptr) return nullptr;
  Count(false, tgt->nid, &put->type);

  // The reply still has its wire type here, so `subtype` must be one that is used on the wire.
  // This has to precede the conversion, which may change the type.
  if (reply.type != type_of(subtype)) return discard(sts, QCOM__WEIRD, reply);
  if (const orv_tStatus converted = convert_incoming(reply); failed(converted)) return discard(sts, converted, reply);

  Count(true, reply.sender.nid, &reply.type);
  return report(sts, NET__SUCCESS, reply.data);
}

orv_tBoolean net_Reply(orv_tStatus* sts, const qcom_sGet* get, qcom_sPut* put, orv_tUInt32 sid) {
  require_body(*put);
  // The request's number is returned with the answer, so `get->data` must not be freed before this
  // call.
  stamp(put->data, static_cast<const net_sMessage*>(get->data)->msn, sid);

  const NetLock lock;
  if (const orv_tStatus converted = convert_outgoing(get->reply.nid, *put, put->data); failed(converted))
    return report(sts, converted, false);
  if (!qcom_Reply(sts, get, put)) return false;

  // qcom has the buffer now, and the null keeps the caller from freeing it. After a failure it is
  // still his, but may already be in the other node's byte order.
  put->data = nullptr;
  Count(false, get->reply.nid, &put->type);
  return true;
}

void* net_Receive(orv_tStatus* sts, qcom_sGet* get, int tmo) {
  db::require_no_lock(kModule);
  *get = {};

  const NetLock lock;
  if (qcom_Get(sts, &gdbroot->my_qid, get, tmo) == nullptr) return nullptr;
  // Messages of other kinds are handed on as they came, uncounted and with the status from
  // `qcom_Get`.
  if (get->type.b != kNetMessage) return get->data;

  // Counted before conversion, so a message that is then discarded counts as received;
  // `net_Request` counts a reply only after it has been converted.
  Count(true, get->sender.nid, &get->type);
  if (const orv_tStatus converted = convert_incoming(*get); failed(converted)) return discard(sts, converted, *get);
  return report(sts, NET__SUCCESS, get->data);
}

void Count(orv_tBoolean receive, orv_tNid nid, const qcom_sType* type) {
  // `travels` must accept the subtype before it is used as an index into the node's counters.
  const net_eMsg subtype = on_the_wire(subtype_of(*type));
  if (type->b != kNetMessage || !travels(subtype)) return;

  if (gdb_sNode* node = node_record(nid))
    std::atomic_ref(receive ? node->rxmsg[subtype] : node->txmsg[subtype]).fetch_add(1, std::memory_order_relaxed);
}

int net_GetTime(net_sTime* nt) {
  orv_tTime now{};
  const int sts = time_GetTime(&now);
  *nt = net_TimeToNetTime(&now);
  return sts;
}

int net_StringToAddr(const char* str, in_addr* naddr) {
  if (const in_addr_t numeric = inet_network(str); numeric != INADDR_NONE) {
    naddr->s_addr = numeric;
    return 1;
  }

  const addrinfo hints{.ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  if (getaddrinfo(str, nullptr, &hints, &found) != 0) return 0;

  // Frees the whole list on either return. Only its first entry is considered, and the result is 0
  // if that is not IPv4.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> first(found, freeaddrinfo);
  if (first->ai_family != AF_INET) return 0;

  naddr->s_addr = ntohl(reinterpret_cast<const sockaddr_in*>(first->ai_addr)->sin_addr.s_addr);
  return 1;
}
