// The calls through which a process uses the node's message system: queues, messages, requests, event flags and nodes.
//
// Every `status` may be null. Any thread may call. A call that gives a Boolean gives true exactly when its status is a
// success, unless it says otherwise. Time limits are in milliseconds.
#pragma once

#include <sys/types.h>

#include "base/platform.h"
#include "base/types.h"
#include "classes/system.h"

using qcom_tQix = orv_tInt32;  ///< Queue index, unique on its node. 100 to 199 are never handed out automatically.
using qcom_tAix = orv_tInt32;  ///< Application index.
using qcom_tRid = orv_tInt32;  ///< Request identity; 0 is none.
using qcom_tBus = orv_tInt32;  ///< Bus number.

/// A queue. Node 0 means the own node.
struct qcom_sQid {
  qcom_tQix qix;
  orv_tNodeId nid;

  friend constexpr bool operator==(const qcom_sQid&, const qcom_sQid&) = default;
};

/// An application: a registered process.
struct qcom_sAid {
  qcom_tAix aix;
  orv_tNodeId nid;

  friend constexpr bool operator==(const qcom_sAid&, const qcom_sAid&) = default;
};
static_assert(sizeof(qcom_sQid) == 8 && sizeof(qcom_sAid) == 8);

namespace orv::messaging {

/// The identity of one of the queues that every node has. Their indexes start at 0x80000000.
constexpr qcom_sQid fixed_queue(orv_tUInt32 index) { return {static_cast<qcom_tQix>(index), 0}; }

}  // namespace orv::messaging

inline constexpr qcom_sAid qcom_cNAid{};
inline constexpr qcom_sQid qcom_cNQid{};
/// Forwards the message system's own events: links, and applications that come and go.
inline constexpr qcom_sQid qcom_cQnetEvent = orv::messaging::fixed_queue(0x80000064);
inline constexpr qcom_sQid qcom_cQapplEvent = orv::messaging::fixed_queue(0x80000065);
inline constexpr qcom_sQid qcom_cQmhAllHandlers = orv::messaging::fixed_queue(0x80000066);
inline constexpr qcom_sQid qcom_cQmhAllOutunits = orv::messaging::fixed_queue(0x80000067);
inline constexpr qcom_sQid qcom_cQhdServer = orv::messaging::fixed_queue(0x80000068);
inline constexpr qcom_sQid qcom_cQhdClient = orv::messaging::fixed_queue(0x80000069);
/// Forwards a copy of the object notices that go to other nodes.
inline constexpr qcom_sQid qcom_cQnacp = orv::messaging::fixed_queue(0x8000006A);
/// Holds the event flags of the start and stop handshake.
inline constexpr qcom_sQid qcom_cQini = orv::messaging::fixed_queue(0x8000006B);
/// Takes the notices of `qcom_LinkConnect` and `qcom_LinkDisconnect`.
inline constexpr qcom_sQid qcom_cQlinkMonitor = orv::messaging::fixed_queue(0x8000006C);

inline constexpr int qcom_cTmoNone = 0;      ///< Do not wait.
inline constexpr int qcom_cTmoEternal = -1;  ///< Wait without limit.

/// The family of a message. Other modules use the values from `qcom_eBtype_` upwards.
enum qcom_eBtype : orv_tInt32 {
  qcom_eBtype__ = 0,
  qcom_eBtype_system = 1,
  qcom_eBtype_qcom = 2,   ///< The message system's own; the subtype is a `qcom_eStype`.
  qcom_eBtype_event = 3,  ///< A `qcom_sEvent`; the subtype is the event queue's index.
  qcom_eBtype_ = 200,
};

/// The subtypes of `qcom_eBtype_qcom`. Link events carry a `qcom_sNode`, application events a `qcom_sAppl`.
enum qcom_eStype : orv_tInt32 {
  qcom_eStype__ = 0,
  qcom_eStype_linkConnect = 1,
  qcom_eStype_linkDisconnect = 2,
  qcom_eStype_linkActive = 3,
  qcom_eStype_linkStalled = 4,
  qcom_eStype_applConnect = 5,
  qcom_eStype_applDisconnect = 6,
  qcom_eStype_ = 32,
};

struct qcom_sType {
  qcom_eBtype b;
  qcom_eStype s;  ///< Or a subtype of the family `b`.

  friend constexpr bool operator==(const qcom_sType&, const qcom_sType&) = default;
};
static_assert(sizeof(qcom_sType) == 8);

enum qcom_eQtype : orv_tInt32 {
  qcom_eQtype__ = 0,
  qcom_eQtype_private = 1,    ///< Keeps its messages for its owner.
  qcom_eQtype_forward = 2,    ///< Passes each message on to the queues bound to it.
  qcom_eQtype_broadcast = 3,  ///< Forwards, also to the other nodes.
  qcom_eQtype_event = 4,      ///< Holds 32 flags, and forwards a message at each change.
};

struct qcom_sQattr {
  qcom_eQtype type;
  orv_tUInt32 quota;  ///< How many messages may wait; 0 is no limit.
};

/// What to send.
struct qcom_sPut {
  qcom_sQid reply;  ///< Where an answer should go.
  qcom_sType type;
  orv_tUInt32 msg_id;
  orv_tUInt32 prio;
  orv_tUInt32 allocate;  ///< Not 0: `qcom_Put` copies `data` even when it is a message buffer.
  orv_tUInt32 size;
  void* data;
};
static_assert(sizeof(qcom_sPut) == 40);

/// What was received. The caller sets `data`, and `maxSize` with it; the call fills the rest.
struct qcom_sGet {
  qcom_sAid sender;
  pid_t pid;
  qcom_sQid receiver;  ///< As the sender named it.
  qcom_sQid reply;
  qcom_sType type;
  qcom_tRid rid;
  orv_tUInt32 maxSize;  ///< The capacity of the caller's buffer.
  orv_tUInt32 size;     ///< Of the message, or of what was copied.
  void* data;           ///< The caller's buffer, or null to receive in place. Reset it before the next call.
};
static_assert(sizeof(qcom_sGet) == 56);

/// The body of an application event.
struct qcom_sAppl {
  qcom_sAid aid;
  pid_t pid;
};
static_assert(sizeof(qcom_sAppl) == 12);

/// The body of the message that tells the queues bound to an event queue of a change.
struct qcom_sEvent {
  qcom_sAid aid;
  pid_t pid;
  orv_tInt32 mask;  ///< All flags, after the change.
};
static_assert(sizeof(qcom_sEvent) == 16);

using qcom_mNode = orv_tBitMask;
inline constexpr qcom_mNode qcom_mNode_initiated = 1U << 0;
inline constexpr qcom_mNode qcom_mNode_connected = 1U << 1;
inline constexpr qcom_mNode qcom_mNode_active = 1U << 2;

enum qcom_eNodeConnection : orv_tInt32 {
  qcom_eNodeConnectionFull = 0,
  qcom_eNodeConnectionQcom = 1,
};

/// A node and its current link; also the body of a link event.
struct qcom_sNode {
  orv_tNodeId nid;
  qcom_mNode flags;
  char name[80];  ///< Not terminated when it fills the field.
  co_eOS os;
  co_eHW hw;
  co_eBO bo;
  co_eFT ft;
  qcom_eNodeConnection connection;
};
static_assert(sizeof(qcom_sNode) == 108 && offsetof(qcom_sNode, os) == 88 && offsetof(qcom_sNode, connection) == 104);

using qdb_mGet = orv_tBitMask;
/// A message may be taken while earlier ones of the same queue are not yet freed.
inline constexpr qdb_mGet qdb_mGet_multipleGet = 1U << 0;

// Applications. The calls on queues, buffers and messages give `QCOM__NOTINITED` to a process that is not registered.

/// Maps the message system and registers the process. A second call changes nothing, `*aid` included.
///
/// The process leaves again at exit, and from here on `SIGHUP` and `SIGINT` make it exit with 0. Blocks `SIGRTMIN` in
/// the calling thread. Ends the process if the node has no message system. `aid` and `aname` may be null.
orv_tBoolean qcom_Init(orv_tStatus* status, qcom_sAid* aid, const char* aname);

/// Removes the process's registration with its queues and buffers. Always true.
orv_tBoolean qcom_Exit(orv_tStatus* status);

// Queues.

/// Creates a queue that the caller owns, with the index `qid->qix` or, if that is 0, the next free one, and writes its
/// identity to `*qid`. A null `attr` is a private queue without quota; `qid` and `qname` may be null too.
orv_tBoolean qcom_CreateQ(orv_tStatus* status, qcom_sQid* qid, const qcom_sQattr* attr, const char* qname);

/// Removes any queue of the own node with its messages and bonds. A thread that waits on it gets `QCOM__NOQ`; what its
/// owner has received in place stays the owner's until it frees it.
orv_tBoolean qcom_DeleteQ(orv_tStatus* status, const qcom_sQid* qid);

/// Makes the caller the owner of a private queue that has none.
orv_tBoolean qcom_AttachQ(orv_tStatus* status, const qcom_sQid* qid);

/// Has the forwarding queue `sqid` pass its messages on to the private queue `tqid`. The target comes first.
orv_tBoolean qcom_Bind(orv_tStatus* status, const qcom_sQid* tqid, const qcom_sQid* sqid);

/// Undoes `qcom_Bind`. The source comes first.
orv_tBoolean qcom_Unbind(orv_tStatus* status, const qcom_sQid* sqid, const qcom_sQid* tqid);

// Buffers and messages.

/// A zero-filled message buffer, which can be sent without a copy. It is the caller's until sent or freed.
void* qcom_Alloc(orv_tStatus* status, unsigned int size);

/// Releases a buffer of `qcom_Alloc`, or a message received in place. Any other address gives `QCOM__NOTALLOC`.
orv_tBoolean qcom_Free(orv_tStatus* status, void* p);

/// Sends a message. `pp->data` is handed over if it is a message buffer and `allocate` is 0, else it is copied.
///
/// A handed-over buffer stays the caller's only if the queue cannot be reached or `size` exceeds the buffer
/// (`QCOM__BADARG`). `QDB__QUOTAEXCEEDED` means that the queue or the pool is full, and the message gone.
orv_tBoolean qcom_Put(orv_tStatus* status, const qcom_sQid* qid, const qcom_sPut* pp);

/// Takes the next message of one of the caller's private queues and gives its data; else null, with `QCOM__QEMPTY` if
/// `tmo` is 0 and `QCOM__TMO` otherwise.
///
/// With `gp` or its `data` null, the message is received in place: the caller must `qcom_Free` it before the next get
/// on that queue (`QCOM__ALLOCQUOTA`). Else it is copied to `data`, and cut to `maxSize` with `QCOM__BUFOVRUN`.
void* qcom_Get(orv_tStatus* status, const qcom_sQid* qid, qcom_sGet* gp, int tmo);

// Requests and replies. Both calls hand over `pp->data` whenever it is a message buffer; `allocate` plays no part.

/// Sends a request to `pqid` and waits at most `tmo`, which may not be negative, on the caller's queue `gqid` for the
/// reply, which it delivers as `qcom_Get` does. Other messages stay in that queue. One request a queue at a time.
void* qcom_Request(orv_tStatus* status, const qcom_sQid* pqid, const qcom_sPut* pp, const qcom_sQid* gqid,
                   qcom_sGet* gp, int tmo, qdb_mGet flags);

/// Answers the request that `gp` describes. A reply that comes too late is dropped, with success. After a failure a
/// handed-over buffer is still the caller's.
orv_tBoolean qcom_Reply(orv_tStatus* status, const qcom_sGet* gp, const qcom_sPut* pp);

namespace orv::messaging {

// No status tells whether a call that failed took the caller's buffer. These two forms do: they set `pp->data` to null
// when they take it, so what is left there is the caller's to free.

/// `qcom_Put`, which says whether it took the buffer.
bool put_handing_over(orv_tStatus* status, const qcom_sQid* qid, qcom_sPut* pp);

/// `qcom_Request`, which says whether it took the buffer.
void* request_handing_over(orv_tStatus* status, const qcom_sQid* pqid, qcom_sPut* pp, const qcom_sQid* gqid,
                           qcom_sGet* gp, int tmo, qdb_mGet flags);

}  // namespace orv::messaging

// Event flags. A flag stays set until somebody clears it. These calls, and those on nodes, give `QCOM__NOTINITED` to a
// process that has not mapped the message system.

/// Sets the flags of `mask`, wakes the waiters that are now satisfied and sends a `qcom_sEvent` to the bound queues.
/// If there are any, the caller must be registered.
orv_tBoolean qcom_SignalOr(orv_tStatus* status, const qcom_sQid* eid, int mask);

/// As `qcom_SignalOr`, but clears all flags that are not in `mask`.
orv_tBoolean qcom_SignalAnd(orv_tStatus* status, const qcom_sQid* eid, int mask);

/// Waits on the caller's private queue `qid` until any flag of `mask` is set, and writes those that are to `*event`.
///
/// A message put into `qid` also ends the wait with true, so check `*event`. False with `QCOM__TMO` after a time-out,
/// but with a success status if `tmo` is 0.
orv_tBoolean qcom_WaitOr(orv_tStatus* status, const qcom_sQid* qid, const qcom_sQid* eid, int mask, int tmo,
                         int* event);

/// As `qcom_WaitOr`, until all flags of `mask` are set. Check `qcom_EventMask` if `qid` can receive messages.
orv_tBoolean qcom_WaitAnd(orv_tStatus* status, const qcom_sQid* qid, const qcom_sQid* eid, int mask, int tmo);

/// The flags of an event queue; 0 if there is no such queue.
orv_tBitMask qcom_EventMask(orv_tStatus* status, const qcom_sQid* eid);

// Nodes and links.

orv_tBoolean qcom_MyNode(orv_tStatus* status, qcom_sNode* node);

/// Describes the node `nid`, or gives `QCOM__NOSUCHNODE`. Here 0 is the placeholder for unknown nodes, not the own one.
orv_tBoolean qcom_Node(orv_tStatus* status, qcom_sNode* node, orv_tNodeId nid);

/// Describes the node after `nid`, or gives `QCOM__NO_NODE` at the end. A walk from 0 visits the other nodes only.
orv_tBoolean qcom_NextNode(orv_tStatus* status, qcom_sNode* node, orv_tNodeId nid);

/// The name of a node, empty if it is unknown, in a buffer that the next call of any thread overwrites.
char* qcom_NodeName(orv_tNodeId nid);

qcom_tBus qcom_MyBus(orv_tStatus* status);

/// Publishes the own node's redundancy state. Takes no lock.
void qcom_SetRedundancyState(orv_eRedundancyState state);

/// Asks the message monitor to set up the link to a node. A notice that cannot be sent is lost.
void qcom_LinkConnect(orv_tNodeId nid);

/// Asks the message monitor to take down the link to a node. A notice that cannot be sent is lost.
void qcom_LinkDisconnect(orv_tNodeId nid);

// Identities.

/// -1, 0 or 1: by node, then by index.
int qcom_QidCompare(const qcom_sQid* a, const qcom_sQid* b);
int qcom_AidCompare(const qcom_sAid* a, const qcom_sAid* b);

constexpr orv_tBoolean qcom_QidIsEqual(const qcom_sQid* a, const qcom_sQid* b) { return *a == *b; }
constexpr orv_tBoolean qcom_QidIsNotEqual(const qcom_sQid* a, const qcom_sQid* b) { return *a != *b; }
constexpr orv_tBoolean qcom_QidIsNull(const qcom_sQid* qid) { return *qid == qcom_cNQid; }
constexpr orv_tBoolean qcom_QidIsNotNull(const qcom_sQid* qid) { return *qid != qcom_cNQid; }
constexpr orv_tBoolean qcom_AidIsEqual(const qcom_sAid* a, const qcom_sAid* b) { return *a == *b; }
constexpr orv_tBoolean qcom_AidIsNotEqual(const qcom_sAid* a, const qcom_sAid* b) { return *a != *b; }
constexpr orv_tBoolean qcom_AidIsNull(const qcom_sAid* aid) { return *aid == qcom_cNAid; }
constexpr orv_tBoolean qcom_AidIsNotNull(const qcom_sAid* aid) { return *aid != qcom_cNAid; }

/// The text of a queue identity, as in "10.0.1.2:5", or "_Q10.0.1.2:5" with `prefix`. It is appended to `s`, which
/// needs room for 28 more characters; if `s` is null it comes in a buffer that the next call overwrites.
char* qcom_QidToString(char* s, const qcom_sQid* qid, int prefix);
