// The cache of other nodes' objects. Each record sits in one queue, and trimming moves the oldest along the chain
//
//     cacheVol -> cacheNode -> cacheCom -> cacheOld <- cacheNew
//
// from whose end they are freed. The caller holds the database lock; `sts` may be null.
#pragma once

#include "db/gdb.h"
#include "db/vol.h"

/// A zeroed record, for which others are evicted if need be. Ends the process if all are locked or pending.
gdb_sObject* cvol_AllocObject(orv_tStatus* sts, gdb_sNode* np, gdb_sVolume* vp);

/// Enters an object in the directory and in `cacheNew`, or finds it there. Its parent must be cached and its name free.
gdb_sObject* cvol_LoadObject(orv_tStatus* sts, gdb_sNode* np, gdb_sVolume* vp, const net_sGobject* gop);

/// Counts a record that is in no queue as its parent's child, and puts it in `cacheNew`.
gdb_sObject* cvol_LinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, vol_mLink link);

/// Has no effect: the cache keeps no links besides its queues.
void cvol_UnlinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, vol_mLink link);

/// Frees a record, and with it ancestors that only waited for that. One with cached children waits in `cachePend`.
void cvol_FreeObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, vol_mLink link);

/// Frees a record without regard to its relatives: only for emptying a whole volume.
void cvol_FlushObject(gdb_sObject* op);

/// The queue that a record is in.
gdb_sTouchQ* cvol_Qget(gdb_sObject* op);

/// Move a record from `fqp`, or from no queue if that is null, to the head or the tail of `tqp`. A locked record stays.
void cvol_QmoveSucc(gdb_sObject* op, gdb_sTouchQ* fqp, gdb_sTouchQ* tqp);
void cvol_QmovePred(gdb_sObject* op, gdb_sTouchQ* fqp, gdb_sTouchQ* tqp);

/// Takes a record out of its queue, also out of a lock queue.
void cvol_Qremove(gdb_sObject* op);

/// Brings a queue down to its limit, and then those that follow it.
void cvol_Qtrim(gdb_sTouchQ* fqp);

/// Moves one record on from each queue of the chain, whatever the limits.
void cvol_QforcedTrim(gdb_sTouchQ* fqp);

namespace orv::remote {

/// The record at the tail of a queue; null if it is empty.
gdb_sObject* oldest_in(const gdb_sTouchQ& queue);

/// The cached copy of an object; null if there is none, or if the object is one of this node's.
inline gdb_sObject* cached_copy(orv_tOid oid) {
  gdb_sObject* object = db::object_by_id(nullptr, oid);
  return object != nullptr && (object->l.flags & gdb_mLo_isCached) ? object : nullptr;
}

/// Sees to it that `cvol_AllocObject` has a record to give. False if all are locked or pending.
bool make_room(gdb_sNode& node, gdb_sVolume& volume);

/// Frees a record with all its cached descendants.
void free_subtree(gdb_sObject& root);

/// Keeps a cached record from being evicted, by counting as one of its children. The lock must stay held meanwhile.
class ObjectHold {
 public:
  /// `object` may be null.
  explicit ObjectHold(gdb_sObject* object);
  ObjectHold(const ObjectHold&) = delete;
  ObjectHold& operator=(const ObjectHold&) = delete;
  ~ObjectHold();

 private:
  gdb_sObject* object_;
};

}  // namespace orv::remote
