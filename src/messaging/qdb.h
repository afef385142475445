// The database beneath the message system's calls: its creation, its lock, and the operations on its records. For the
// node's own processes; applications use messaging/qcom.h.
//
// Every `status` may be null, and is `QCOM__SUCCESS` unless something else is reported. All operations from
// `qdb_AddNode` on need the message lock, except where noted.
#pragma once

#include "base/bugcheck.h"
#include "messaging/qcom.h"
#include "messaging/records.h"
#include "threads/thread.h"

using qdb_mLocal = orv_tBitMask;
inline constexpr qdb_mLocal qdb_mLocal_ignoreStall = 1U << 0;  ///< Send over a link that is connected but not active.

/// Keeps the threads of one process apart, which the node's lock does not tell from each other.
struct qdb_sLock {
  orv_tBoolean isThreaded;
  thread_sCond cond;
  thread_sMutex mutex;
  orv_tStatus (*cond_signal)(thread_sCond*);
  orv_tStatus (*cond_wait)(thread_sCond*, thread_sMutex*);
};

/// The database as one process sees it.
struct qdb_sLocal {
  qdb_mLocal flags;
  qdb_sLock thread_lock;
  sect_sHead sect;
  sect_sHead lock;
  pool_sHead pool;
  hash_sTable nid_ht;
  hash_sTable qix_ht;
  hash_sTable aix_ht;
  hash_sTable pid_ht;
  qdb_sGlobal* g;
  qdb_sNode* my_node;
  qdb_sNode* no_node;
  orv_tUInt32 lock_count;
  pid_t my_pid;
  qcom_tAix my_aix;
  qcom_sAid my_aid;
  orv_tNodeId my_nid;
  qdb_sAppl* ap;        ///< Null while the process is not registered.
  qdb_sQue* exportque;  ///< As last looked up. Any process may remove it, so use `orv::messaging::export_queue`.
  orv_tFileName db_lock_path;
  orv_tFileName db_path;
  orv_tFileName pool_path;
  orv_tUInt32 exit_count;  ///< Registrations that this process has ended.
  orv_tUInt32 sleepers;    ///< Its threads that are inside a wait.
};

/// Null until the process has created or mapped the database.
extern qdb_sLocal* qdb;

// The database. All processes of a node need the same absolute `TMPDIR`, byte for byte, and the same `ORV_BUS_ID`. Two
// nodes on one machine need their own `TMPDIR`, an `ORV_BUS_ID` that differs in its first three characters, and node
// identities in 1 to 0x00FFFFFF.

/// Creates the database, without queues; once in a node's life. A null `ip` takes the minima. Gives the handle, with
/// `QDB__ALRCRE` if the process had one; null with `QCOM__BADARG` if `TMPDIR` is too long. Ends the process if the node
/// has a database already.
qdb_sLocal* qdb_CreateDb(orv_tStatus* status, const qdb_sInit* ip);

/// Maps the database and gives the handle, with `QDB__ALRMAP` if the process had one. Null with `QCOM__REVLEVEL` for a
/// database that is unfinished or of another version, or `QCOM__BADARG`. Ends the process if the node has none.
qdb_sLocal* qdb_MapDb(orv_tStatus* status);

/// Removes the database from the system; without a handle, the one that the environment names. A process that takes the
/// lock afterwards ends, so leave with `qcom_Exit` first.
void qdb_UnlinkDb();

// The message lock: the process's mutex, then the node's semaphore. It is not recursive, and each misuse is a bugcheck
// in the name of `caller`.

namespace orv::messaging {
inline constexpr Module kQdb{"rt_qdb"};
}

void qdb_Lock(orv::Module caller = orv::messaging::kQdb, int line = __builtin_LINE());
void qdb_Unlock(orv::Module caller = orv::messaging::kQdb, int line = __builtin_LINE());
void qdb_AssumeLocked(orv::Module caller = orv::messaging::kQdb, int line = __builtin_LINE());

// Nodes.

using qdb_mAdd = orv_tBitMask;
inline constexpr qdb_mAdd qdb_mAdd_failIfAdded = 1U << 0;

/// The record of a node, made if there is none. One that exists comes with `QDB__ALRADD`, or, if `flags` says so, gives
/// null and `QDB__DUPLADD`.
qdb_sNode* qdb_AddNode(orv_tStatus* status, orv_tNodeId nid, qdb_mAdd flags);

/// Writes the own platform into a node record. Needs no lock.
void qdb_Platform(qdb_sNode* np);

/// Describes a node; the status is `QDB__SUCCESS`.
void qdb_NodeInfo(orv_tStatus* status, qcom_sNode* node, const qdb_sNode* np);

/// Posts a link event to `qcom_cQnetEvent`, if the node has that queue.
void qdb_NetEvent(orv_tStatus* status, const qdb_sNode* np, qcom_eStype event);

void qdb_DumpPool();

// Applications.

/// Makes the record of this process, or a system record, which stands for no process and is in no table.
qdb_sAppl* qdb_AddAppl(orv_tStatus* status, orv_tBoolean system);

/// Removes an application with its queues and buffers, and posts its disconnect event.
void qdb_RemoveAppl(orv_tStatus* status, qdb_sAppl* ap);

/// Posts an application event to `qcom_cQnetEvent`, if the node has that queue.
void qdb_ApplEvent(orv_tStatus* status, const qdb_sAppl* ap, qcom_eStype event);

// Buffers.

/// A zero-filled buffer for `size` data bytes, in the `out_lh` of this process, which must be registered.
qdb_sBuffer* qdb_Alloc(orv_tStatus* status, qdb_eBuffer btype, unsigned int size);

/// Releases a buffer. A base that still has references is only unlinked, and goes with the last of them.
void qdb_Free(orv_tStatus* status, qdb_sBuffer* bp);

/// An unsegmented copy of a base buffer, as `qdb_Alloc` gives one.
qdb_sBuffer* qdb_CopyBuffer(orv_tStatus* status, qdb_sBuffer* bp);

/// Copies a base buffer's data to `gp->data` and gives that; cut to `gp->maxSize` with `QCOM__BUFOVRUN`. Needs no lock.
void* qdb_CopyBufferData(orv_tStatus* status, qdb_sBuffer* bp, qcom_sGet* gp);

/// Takes a buffer out of its list and gives it.
qdb_sBuffer* qdb_DetachBuffer(orv_tStatus* status, qdb_sBuffer* bp);

/// Describes a base buffer's message in `*gp`. Needs no lock.
void qdb_GetInfo(qcom_sGet* gp, const qdb_sBuffer* bp);

/// Addresses a base buffer, from this process. Needs no lock.
void qdb_PutInfo(qdb_sBuffer* bp, const qcom_sPut* pp, const qcom_sQid* receiver, qcom_tRid rid);

// Queues and bonds.

/// A queue without owner and type, with the index `qix` (`QCOM__QALLREXIST`) or, for 0, the next automatic one
/// (`HASH__DUPLICATE` if a caller has taken that).
qdb_sQue* qdb_AddQue(orv_tStatus* status, qcom_tQix qix);

qdb_sQue* qdb_AttachQue(orv_tStatus* status, qdb_sQue* qp, qdb_sAppl* ap);

/// Removes a queue with its messages and bonds, and wakes whoever sleeps on it. What its owner has read and not freed
/// moves to the owner's `out_lh`.
orv_tBoolean qdb_RemoveQue(orv_tStatus* status, qdb_sQue* qp);

/// Does not look for a bond that exists.
qdb_sQbond* qdb_AddBond(orv_tStatus* status, qdb_sQue* sq, qdb_sQue* tq);

/// Null if there is none. Leaves the status alone.
qdb_sQbond* qdb_GetBond(orv_tStatus* status, qdb_sQue* sq, const qdb_sQue* tq);

/// The queue that serves `qid`, and its node in `*onp`. For another node that is the export queue, provided that the
/// link is up; without `onp` it is `QCOM__QNOTLOCAL`.
qdb_sQue* qdb_Que(orv_tStatus* status, const qcom_sQid* qid, qdb_sNode** onp);

// Delivery. A wait releases the lock, so anything may have changed after it. If it ends with `QCOM__NOQ`, the queue was
// removed meanwhile and its record is gone.

/// Appends a buffer to a queue and wakes its waiter. A reply that nobody waits for is released, with success. After
/// `QDB__QUOTAEXCEEDED` the buffer is where it was.
orv_tBoolean qdb_Enque(orv_tStatus* status, qdb_sBuffer* bp, qdb_sQue* qp);

/// Waits for the next buffer and moves it to `read_lh`.
qdb_sBuffer* qdb_Deque(orv_tStatus* status, qdb_sQue* qp, int tmo);

/// Delivers a base buffer to a private queue, or through a forwarding one to each target that has room. Only after
/// `QDB__QUOTAEXCEEDED` is the buffer still the caller's; a status of the pool means that a target was skipped.
orv_tBoolean qdb_Put(orv_tStatus* status, qdb_sBuffer* bp, qdb_sQue* qp);

/// The next message, now in `read_lh`: an unsegmented base buffer, unless `gp` brings a buffer to copy into.
qdb_sBuffer* qdb_Get(orv_tStatus* status, qdb_sQue* qp, int tmo, qcom_sGet* gp, qdb_mGet flags);

/// Puts `pbp`, which it always takes, into `pqp` and gets the reply from `gqp`. The failure status that a reply from
/// another node carries becomes the call's.
qdb_sBuffer* qdb_Request(orv_tStatus* status, qdb_sBuffer* pbp, qdb_sQue* pqp, qdb_sQue* gqp, int tmo, qcom_sGet* gp,
                         qdb_mGet flags);

// Event flags.

/// Sends the flags of an event queue to the queues bound to it.
void qdb_Eput(orv_tStatus* status, qdb_sQue* ep);

/// Wakes the queues that wait on `ep` and are now satisfied.
orv_tBoolean qdb_Signal(orv_tStatus* status, qdb_sQue* ep);

/// Has `qp` wait on `ep` for the flags in its `mask`; true when woken, which a message does too.
orv_tBoolean qdb_Wait(orv_tStatus* status, qdb_sQue* qp, qdb_sQue* ep, int tmo);

// A queue's wait lock.

/// Sleeps until the queue is signalled (true) or `tmo` has passed (`QCOM__TMO`). With `tmo` 0: false, and success.
orv_tBoolean qos_WaitQue(orv_tStatus* status, qdb_sQue* qp, int tmo);

/// Wakes one waiter.
orv_tStatus qos_SignalQue(orv_tStatus* status, qdb_sQue* qp);

/// The wait lock comes and goes with its queue, so these two only give it and check the lock.
qdb_sQlock* qos_CreateQlock(orv_tStatus* status, qdb_sQue* qp);
void qos_DeleteQlock(orv_tStatus* status, qdb_sQue* qp);

namespace orv::messaging {

/// Holds the message lock for a scope.
class ScopeLock {
 public:
  ScopeLock() { qdb_Lock(); }
  ScopeLock(const ScopeLock&) = delete;
  ScopeLock& operator=(const ScopeLock&) = delete;
  ~ScopeLock() { qdb_Unlock(); }
};

/// Unmaps the database and clears `qdb`, without leaving it. For a process that has removed the database, and for a
/// forked child, which can then register as an application of its own. No other thread may be using it.
void drop_handle();

/// Null if the node has none. Needs the lock.
qdb_sQue* export_queue();

/// The base buffer that a reference stands for; any other buffer itself. Needs the lock.
qdb_sBuffer* base_of(qdb_sBuffer* buffer);

inline void* data_of(qdb_sBuffer* buffer) { return buffer + 1; }

}  // namespace orv::messaging
