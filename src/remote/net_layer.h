// The one path on which a process sends and receives net messages. A body travels raw between nodes of one byte order
// and in XDR form otherwise. The process must have attached the database; every `sts` may be null.
#pragma once

#include <netinet/in.h>

#include "base/replaceable.h"
#include "base/types.h"
#include "messaging/qcom.h"
#include "protocol/net.h"

/// How long a request waits for its reply, in milliseconds.
inline constexpr int net_cSendRcvTmo = 20000;

namespace orv::remote {

/// `net_cSendRcvTmo`, unless it is replaced: the kernel times the wait, so another clock would not shorten it.
extern Replaceable<const int> reply_time_out;

}  // namespace orv::remote

/// The queue on which a node's network handler takes change notices and class requests.
inline constexpr qcom_tQix net_cProcHandler = 110;

/// A zero-filled message buffer, described in `*put`. It is the caller's until sent or freed.
void* net_Alloc(orv_tStatus* sts, qcom_sPut* put, orv_tUInt32 size, net_eMsg subtype);

/// Frees a buffer that was not sent, a reply or a received message.
orv_tBoolean net_Free(orv_tStatus* sts, void* data);

// Each of the four sending calls stamps the body's header. They fail with `HASH__NOTFOUND` for an unknown node,
// `NET__NOSUCHQCOMSUBT`, `NET__XDRFAILED`, or the message system's status. Those that take a `put` set its `data` to
// null when they hand the buffer over, which they may do and still fail: what is left there is the caller's to free.

/// Sends a copy of `body` one way.
orv_tBoolean net_Put(orv_tStatus* sts, const qcom_sQid* tgt, void* body, net_eMsg subtype, orv_tUInt32 id,
                     orv_tUInt32 size, orv_tUInt32 sid);

/// Sends a buffer of `net_Alloc` one way.
orv_tBoolean net_Send(orv_tStatus* sts, const qcom_sQid* tgt, qcom_sPut* put);

/// Sends a request and waits for the reply, which the caller frees. A reply of another subtype than `subtype` gives
/// `QCOM__WEIRD`. Without the database lock; the other threads' net calls wait meanwhile. `get` may be null.
void* net_Request(orv_tStatus* sts, const qcom_sQid* tgt, qcom_sPut* put, qcom_sGet* get, net_eMsg subtype,
                  qdb_mGet flags, orv_tUInt32 sid);

/// Answers the request that `get` describes, which must not be freed yet.
orv_tBoolean net_Reply(orv_tStatus* sts, const qcom_sGet* get, qcom_sPut* put, orv_tUInt32 sid);

/// Takes the next message of the process's queue, which the caller frees. Without the database lock.
///
/// A net message that this call or `net_Request` returns holds its fixed part and all that its count announces. Only a
/// failure reply may end after `sts`, and a `net_sGetCclassR` after a true `equal`.
void* net_Receive(orv_tStatus* sts, qcom_sGet* get, int tmo);

/// Counts a net message in the database's record of the node `nid`, if there is one.
void Count(orv_tBoolean receive, orv_tNid nid, const qcom_sType* type);

// A wire time holds the low 32 bits of each field, without sign.

constexpr orv_tTime net_NetTimeToTime(const net_sTime* nt) { return {nt->tv_sec, nt->tv_nsec}; }
constexpr orv_tDeltaTime net_NetTimeToDeltaTime(const net_sTime* nt) { return {nt->tv_sec, nt->tv_nsec}; }

constexpr net_sTime net_TimeToNetTime(const orv_tTime* t) {
  return {static_cast<orv_tUInt32>(t->tv_sec), static_cast<orv_tUInt32>(t->tv_nsec)};
}

constexpr net_sTime net_DeltaTimeToNetTime(const orv_tDeltaTime* t) {
  return {static_cast<orv_tUInt32>(t->tv_sec), static_cast<orv_tUInt32>(t->tv_nsec)};
}

/// The current time; returns what `time_GetTime` does.
int net_GetTime(net_sTime* nt);

/// The IPv4 address, in *host* byte order, of a dotted text or a host name. 1 on success; 0 if the name does not
/// resolve, or resolves to an IPv6 address first. Needs no database.
int net_StringToAddr(const char* str, in_addr* naddr);
