// The message system's records in shared memory. Every process of the node, the network process included, depends on
// these layouts, so fields that nothing here uses keep their places.
#pragma once

#include <net/if_arp.h>
#include <netinet/in.h>
#include <pthread.h>

#include "messaging/qcom.h"
#include "shm/hash.h"
#include "shm/pool_queue.h"

inline constexpr orv_tUInt32 qdb_cVersion = 1;

inline constexpr qcom_sQid qdb_cQloopBack = orv::messaging::fixed_queue(0x80000000);
/// The network process puts the messages from other nodes here.
inline constexpr qcom_sQid qdb_cQimport = orv::messaging::fixed_queue(0x80000001);
/// Every message for another node is put here, for the network process to send.
inline constexpr qcom_sQid qdb_cQexport = orv::messaging::fixed_queue(0x80000002);
inline constexpr qcom_sQid qdb_cQmonitor = orv::messaging::fixed_queue(0x80000003);

/// A queue identity with its node taken apart; `nid_3` is the top byte.
struct qdb_mQid {
  qcom_tQix qix;
  orv_tUInt8 nid_0, nid_1, nid_2, nid_3;
};

union qdb_uQid {
  qcom_sQid qid;
  qdb_mQid m;
};

/// What the database is created from. Counts and sizes below their minima are raised.
struct qdb_sInit {
  orv_tNodeId nid;
  qcom_tBus bus;  ///< 0 means 1.
  orv_tUInt32 nodes;
  orv_tUInt32 queues;
  orv_tUInt32 appls;
  orv_tUInt32 sbufs;
  orv_tUInt32 mbufs;
  orv_tUInt32 lbufs;
  orv_tUInt32 size_sbuf;
  orv_tUInt32 size_mbuf;
  orv_tUInt32 size_lbuf;
  orv_tUInt32 pool_isize;  ///< Computed; the caller's value is ignored.
  orv_tUInt32 pool_esize;  ///< Likewise.
};
static_assert(sizeof(qdb_sInit) == 52);

using qdb_mLog = orv_tBitMask;
inline constexpr qdb_mLog qdb_mLog_events = 1U << 0;
inline constexpr qdb_mLog qdb_mLog_states = 1U << 1;
inline constexpr qdb_mLog qdb_mLog_linkmsg = 1U << 2;

/// The directory, from which all other records are reached.
struct qdb_sGlobal {
  sect_sMutex lock;
  pid_t lock_owner;  ///< 0 while the lock is free.
  orv_tUInt32 version;
  qdb_sInit eval_init;
  hash_sGtable nid_ht;
  hash_sGtable qix_ht;
  hash_sGtable aix_ht;
  hash_sGtable pid_ht;
  orv_tUInt32 call_count;
  qcom_tRid rid;  ///< The last one handed out.
  qcom_sAid aid;  ///< `aix` is the last one handed out.
  qcom_sQid qid;  ///< `qix` is the next one to hand out.
  orv_tNodeId nid;
  qcom_tBus bus;
  pool_sQlink appl_lh;
  pool_sQlink node_lh;  ///< In order of creation: the own node, the unknown node, the others.
  pool_sQlink small_lh;
  orv_tUInt32 small_lc;
  pool_sQlink medium_lh;
  orv_tUInt32 medium_lc;
  pool_sQlink big_lh;
  orv_tUInt32 big_lc;
  qdb_mLog log;
  qcom_sQid qid_import;
  qcom_sQid qid_export;
  qcom_sQid qid_monitor;
  orv_tBoolean up;
  orv_tInt32 tmo_export;
  orv_tInt32 qmon_sleep;
  orv_tInt32 qmon_count;
};
static_assert(sizeof(qdb_sGlobal) == 744 && offsetof(qdb_sGlobal, eval_init) == 24 &&
              offsetof(qdb_sGlobal, nid_ht) == 80 && offsetof(qdb_sGlobal, call_count) == 528 &&
              offsetof(qdb_sGlobal, appl_lh) == 560 && offsetof(qdb_sGlobal, log) == 700 &&
              offsetof(qdb_sGlobal, up) == 728);

/// An application: a registered process.
struct qdb_sAppl {
  qcom_sAid aid;
  pid_t pid;
  pool_sQlink aix_htl;
  pool_sQlink pid_htl;
  pool_sQlink appl_ll;
  qcom_tRid rid;
  char name[80];
  orv_tUInt64 ef;
  pool_sQlink que_lh;  ///< The queues that it owns.
  pool_sQlink out_lh;  ///< The buffers that it holds outside any queue.
  orv_tUInt32 call_count;
  orv_tUInt32 alloc_count;
  orv_tUInt32 alloc_quota;
  orv_tUInt32 free_count;
  orv_tUInt32 get_count;
  orv_tUInt32 put_count;
  orv_tUInt32 request_count;
  orv_tUInt32 reply_count;
  orv_tUInt32 in_qouta;
};
static_assert(sizeof(qdb_sAppl) == 272 && offsetof(qdb_sAppl, aix_htl) == 16 && offsetof(qdb_sAppl, name) == 92 &&
              offsetof(qdb_sAppl, que_lh) == 184 && offsetof(qdb_sAppl, in_qouta) == 264);

using qdb_mLink = orv_tBitMask;
inline constexpr qdb_mLink qdb_mLink_connected = 1U << 0;
inline constexpr qdb_mLink qdb_mLink_active = 1U << 1;

using qdb_mNode = orv_tBitMask;
inline constexpr qdb_mNode qdb_mNode_initiated = qcom_mNode_initiated;
inline constexpr qdb_mNode qdb_mNode_connected = qcom_mNode_connected;
inline constexpr qdb_mNode qdb_mNode_active = qcom_mNode_active;

struct qdb_sAck {
  orv_tInt32 seq;
  orv_tInt32 ts;
};

/// A link to a node, kept by the network process. Only `name`, `qflags` and `connection` are read here.
struct qdb_sLink {
  qdb_mLink flags;
  orv_tUInt32 birth;  ///< In seconds.
  orv_tInt32 win_count;
  orv_tInt32 win_max;
  orv_tFloat32 rtt_rxmax;
  orv_tFloat32 rtt_rxmin;
  orv_tFloat32 rtt_rtt;
  orv_tFloat32 rtt_srtt;
  orv_tFloat32 rtt_var;
  orv_tFloat32 rtt_rto;
  qdb_sAck lack;
  qdb_sAck rack;
  orv_tInt32 seq;
  orv_tBoolean pending_rack;
  orv_tTime rack_tmo;
  qcom_tBus bus;
  sockaddr_in sa;
  orv_tDeltaTime timer;
  orv_tInt32 export_quota;
  orv_tInt32 export_alloc_cnt;
  orv_tInt32 export_purge_cnt;
  orv_tInt32 err_red;
  orv_tInt32 err_seq;
  orv_tInt32 err_seg_seq;
  char name[80];
  orv_tBoolean up;
  qdb_mNode qflags;
  orv_tUInt32 upcnt;
  orv_tTime timeup;
  orv_tTime timedown;
  orv_tUInt32 thrown_bufs;
  orv_tUInt32 thrown_segs;
  orv_tUInt32 lost_segs;
  qcom_tRid bc_snd_id;
  qcom_tRid bc_rcv_id;
  void* bp;  ///< Valid only in the process that wrote it.
  orv_tBoolean in_arp;
  arpreq arp;
  void* mon;  ///< Valid only in the process that wrote it.
  qcom_eNodeConnection connection;
  orv_tUInt32 min_resend_time;
  orv_tUInt32 max_resend_time;
  orv_tUInt32 export_buf_quota;
  orv_tFloat32 ack_delay;
  orv_tUInt32 seg_size;
};
static_assert(sizeof(qdb_sLink) == 408 && offsetof(qdb_sLink, sa) == 84 && offsetof(qdb_sLink, name) == 144 &&
              offsetof(qdb_sLink, qflags) == 228 && offsetof(qdb_sLink, arp) == 308 &&
              offsetof(qdb_sLink, connection) == 384);

struct qdb_sCount {
  orv_tUInt32 idx;
  orv_tUInt32 bytes;
  orv_tUInt32 segs;
  orv_tUInt32 bufs;
  orv_tUInt32 error;
  orv_tUInt32 timer;
  orv_tUInt32 timer_max;
};

/// A node of the bus. Node records are never removed.
struct qdb_sNode {
  orv_tNodeId nid;  ///< 0 for the placeholder of unknown nodes.
  orv_tBoolean initiated;
  pool_sQlink nid_htl;
  pool_sQlink node_ll;
  pool_sQlink own_lh;
  orv_tUInt32 own_lc;
  char nidstr[20];
  orv_tInt32 version;
  co_eOS os;
  co_eHW hw;
  co_eBO bo;
  co_eFT ft;
  orv_tUInt32 clx;  ///< Which of `link` is the current one.
  orv_tUInt32 is_secondary;
  orv_eRedundancyState redundancy_state;
  orv_tUInt32 link_cnt;
  qdb_sLink link[2];
  sockaddr_in sa;
  pool_sQlink bcb_lh;
  qdb_sCount get;
  qdb_sCount put;
};
static_assert(sizeof(qdb_sNode) == 1056 && offsetof(qdb_sNode, nidstr) == 84 && offsetof(qdb_sNode, os) == 108 &&
              offsetof(qdb_sNode, link) == 144 && offsetof(qdb_sNode, sa) == 960 && offsetof(qdb_sNode, put) == 1028);

enum qdb_eQue : orv_tUInt32 {
  qdb_eQue_private = 1,
  qdb_eQue_forward = 2,
};

using qdb_mQue = orv_tBitMask;
inline constexpr qdb_mQue qdb_mQue_broadcast = 1U << 0;
inline constexpr qdb_mQue qdb_mQue_system = 1U << 1;
inline constexpr qdb_mQue qdb_mQue_event = 1U << 2;
inline constexpr qdb_mQue qdb_mQue_reply = 1U << 8;    ///< A request waits here, so a get reads `rep_lh` only.
inline constexpr qdb_mQue qdb_mQue_removed = 1U << 9;  ///< Only the record is left, until its last sleeper has gone.

/// What a thread sleeps on while it waits on a queue.
struct qdb_sQlock {
  pid_t pid;
  orv_tInt32 waiting;  ///< 1 from the start of a wait until a signal, or the end of the wait.
  pthread_mutex_t mutex;
  pthread_cond_t cond;
};
static_assert(sizeof(qdb_sQlock) == 96);

struct qdb_sQue {
  qcom_tQix qix;
  orv_tUInt32 sleepers;  ///< Threads that are inside a wait on `lock`.
  pool_sQlink qix_htl;
  qcom_sAid aid;  ///< The owner, or null.
  pool_tRef aref;
  qdb_eQue type;
  qdb_mQue flags;
  qdb_sQlock lock;
  qcom_tRid rid;  ///< The request whose reply it waits for.
  char name[80];
  pid_t sleeper_pid;  ///< The process of the last thread that went to sleep here.
  pool_sQlink que_ll;
  pool_sQlink src_lh;    ///< The bonds of which it is the target.
  pool_sQlink tgt_lh;    ///< The bonds of which it is the source.
  orv_tInt32 mask;       ///< The flags of an event queue; of a waiting queue, those that it waits for.
  orv_tInt32 or_event;   ///< 1 if any flag of `mask` ends the wait, 0 if it takes all.
  pool_sQlink eve_lh;    ///< The queues that wait for its flags.
  pool_sQlink eve_ll;    ///< In the `eve_lh` of the event queue that it waits on.
  pool_sQlink in_lh;     ///< Messages to be read; in a forwarding queue, those whose references are still out.
  orv_tUInt32 in_lc;     ///< Buffers that entered `in_lh` and `rep_lh` and were not taken by a get.
  orv_tUInt32 in_quota;  ///< 0 is no limit.
  pool_sQlink rep_lh;    ///< Replies to be read.
  pool_sQlink read_lh;   ///< Messages read and not yet freed.
  orv_tUInt32 get_count;
  orv_tUInt32 request_count;
};
static_assert(sizeof(qdb_sQue) == 456 && offsetof(qdb_sQue, qix_htl) == 8 && offsetof(qdb_sQue, lock) == 56 &&
              offsetof(qdb_sQue, name) == 156 && offsetof(qdb_sQue, que_ll) == 240 && offsetof(qdb_sQue, mask) == 312 &&
              offsetof(qdb_sQue, in_lc) == 392 && offsetof(qdb_sQue, get_count) == 448);

/// Joins a forwarding queue, the source, to one of its targets.
struct qdb_sQbond {
  qcom_tQix srcQix;
  pool_tRef srcQ;
  pool_sQlink src_ll;  ///< In the target's `src_lh`.
  qcom_tQix tgtQix;
  pool_tRef tgtQ;
  pool_sQlink tgt_ll;  ///< In the source's `tgt_lh`.
};
static_assert(sizeof(qdb_sQbond) == 80 && offsetof(qdb_sQbond, tgtQix) == 40);

enum qdb_eBuffer : orv_tUInt32 {
  qdb_eBuffer_base = 1,       ///< A message.
  qdb_eBuffer_segment = 2,    ///< More of the data of a message from another node.
  qdb_eBuffer_reference = 3,  ///< Stands for a forwarded message in one target queue.
};

using qdb_mBuffer = orv_tBitMask;
inline constexpr qdb_mBuffer qdb_mBuffer_source = 1U << 0;
inline constexpr qdb_mBuffer qdb_mBuffer_target = 1U << 1;
inline constexpr qdb_mBuffer qdb_mBuffer_broadcast = 1U << 2;
inline constexpr qdb_mBuffer qdb_mBuffer_segmented = 1U << 3;
inline constexpr qdb_mBuffer qdb_mBuffer_remote = 1U << 4;    ///< On its way to another node.
inline constexpr qdb_mBuffer qdb_mBuffer_imported = 1U << 5;  ///< Came from another node.
inline constexpr qdb_mBuffer qdb_mBuffer_request = 1U << 8;
inline constexpr qdb_mBuffer qdb_mBuffer_reply = 1U << 9;

/// Marks a base buffer.
inline constexpr orv_tUInt32 qdb_cCookie = 0x20D33FCB;

/// What a message says about itself.
struct qdb_sInfo {
  qcom_sAid sender;
  pid_t pid;
  qcom_sQid receiver;  ///< As the sender named it.
  qcom_sQid reply;
  qcom_sType type;
  qcom_tRid rid;
  orv_tUInt32 size;
  orv_tInt32 tmo;
  orv_tStatus status;  ///< Of a reply.
  qdb_mBuffer flags;
};
static_assert(sizeof(qdb_sInfo) == 56 && offsetof(qdb_sInfo, type) == 28 && offsetof(qdb_sInfo, status) == 48);

/// How every kind of buffer begins.
struct qdb_sCbuffer {
  qdb_mBuffer flags;
  qdb_eBuffer type;
  pool_sQlink ll;  ///< In an application's `out_lh`, in a queue's `in_lh`, `rep_lh` or `read_lh`, or in none.
};

struct qdb_sBbuffer {
  qdb_sCbuffer c;
  pool_sQlink ref_lh;
  pool_sQlink seg_lh;
  orv_tUInt32 size;  ///< Data bytes allocated.
  orv_tUInt32 cookie;
  orv_tUInt32 seg_size;  ///< Data bytes in this buffer itself.
  orv_tUInt32 msg_id;
  orv_tUInt32 prio;
  pool_tRef noderef;  ///< The `qdb_sNode` that a remote message goes to.
  qdb_sInfo info;
};
static_assert(offsetof(qdb_sBbuffer, ref_lh) == 32 && offsetof(qdb_sBbuffer, cookie) == 84 &&
              offsetof(qdb_sBbuffer, noderef) == 104 && offsetof(qdb_sBbuffer, info) == 112);

struct qdb_sRbuffer {
  qdb_sCbuffer c;
  pool_sQlink ref_ll;
  pool_tRef src;  ///< The base buffer.
};
static_assert(offsetof(qdb_sRbuffer, src) == 56);

struct qdb_sSbuffer {
  qdb_sCbuffer c;
  pool_sQlink seg_ll;
  pool_tRef base;
  orv_tUInt32 size;  ///< Data bytes in this segment.
};
static_assert(offsetof(qdb_sSbuffer, size) == 64);

/// The header of a buffer. The data follow it.
union qdb_sBuffer {
  qdb_sCbuffer c;
  qdb_sBbuffer b;
  qdb_sRbuffer r;
  qdb_sSbuffer s;
};
static_assert(sizeof(qdb_sBuffer) == 168);
