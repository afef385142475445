// The records of cached objects: allocating, loading and freeing them, and the queues by which the cache is trimmed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/bugcheck.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "remote/cvol.h"
#include "remote/cvolcm.h"
#include "remote/sanc.h"

using namespace orv;

namespace {

// Keeps the records of cached objects on touch queues and recycles them when no free one is left.
// `cvol_LoadObject` takes a cleared record from `cacheFree`, links the object and puts it into
// `cacheNew`. Trimming hands the oldest records from queue to queue along `next`, and
// `cvol_FreeObject` returns a record to `cacheFree`, or parks it in `cachePend` while `nChild`
// shows that children still need it. Queue lengths, flags and child counts have to change
// together, so the work is done under the database lock.
constexpr Module kModule{"rt_cvol"};

/// What a bugcheck that has no status of its own exits with.
constexpr orv_tStatus kInconsistent = 2;

bool is_queued(const gdb_sObject& object) { return (object.u.c.flags & gdb_mCo_inTouchList) != 0; }
bool is_linked(const gdb_sObject& object) { return pool_QisLinked(nullptr, gdbroot->pool, &object.u.c.cache_ll); }

void require_queued(const gdb_sObject& object) {
  kModule.require(is_queued(object), "op->u.c.flags.m & gdb_mCo_inTouchList");
  kModule.require(is_linked(object), "pool_QisLinked(NULL, gdbroot->pool, &op->u.c.cache_ll)");
}

void require_not_queued(const gdb_sObject& object) {
  kModule.require(!is_queued(object), "!(op->u.c.flags.m & gdb_mCo_inTouchList)");
}

bool is_tracing() { return (gdbroot->db->log & net_mLog_cacheTrim) != 0; }

void trace_trim(const char* step, const gdb_sTouchQ& queue) {
  if (is_tracing()) std::printf("%s %d, %d < %d < %d\n", step, queue.flags, queue.lc_min, queue.lc, queue.lc_max);
}

void trace_free_queue(const char* format) {
  const gdb_sTouchQ& queue = gdbroot->db->cacheFree;
  if (is_tracing()) std::printf(format, queue.lc_min, queue.lc, queue.lc_max);
}

void trace_object(const char* format, const gdb_sObject& object) {
  if (is_tracing()) std::printf(format, object.g.f.name.orig, cdh_ObjidToString(object.g.oid, 0));
}

enum class End { kHead, kTail };

// Records go in next to the list head, so the far end holds the one that entered first, which
// trimming takes. `kTail` puts an object there, to be taken next.
void enter(gdb_sObject& object, gdb_sTouchQ& queue, End end = End::kHead) {
  const auto insert = end == End::kHead ? pool_QinsertSucc : pool_QinsertPred;
  insert(nullptr, gdbroot->pool, &object.u.c.cache_ll, &queue.lh);
  ++queue.lc;
  object.u.c.flags |= queue.flags;
}

void leave(gdb_sObject& object, gdb_sTouchQ& queue) {
  pool_Qremove(nullptr, gdbroot->pool, &object.u.c.cache_ll);
  --queue.lc;
  object.u.c.flags &= ~queue.flags;
}

// A null `from` is for an object that is in no queue. One that is locked or not cached silently
// stays where it is, so unlocking has to go through `cvol_Qremove` first.
void move(gdb_sObject* object, gdb_sTouchQ* from, gdb_sTouchQ& to, End end) {
  db::require_lock(kModule);
  kModule.require(object != nullptr, "op != NULL");
  if (!(object->l.flags & gdb_mLo_isCached) || (object->u.c.flags & gdb_mCo_cacheLock)) return;

  if (from != nullptr)
    leave(*object, *from);
  else
    require_not_queued(*object);
  enter(*object, to, end);
}

// The record is not cleared here: references to it stay valid and show `gdb_mCo_cacheFree` until
// `cvol_AllocObject` takes it again. `free_subtree` relies on that.
void release(gdb_sObject& object, gdb_sVolume* volume, vol_mLink link) {
  remote::forget_alarm_request(object);
  cvol_Qremove(&object);
  vol_UnlinkObject(nullptr, volume, &object, link);
  cvol_UnlinkObject(nullptr, volume, &object, link);
  enter(object, gdbroot->db->cacheFree);
}

bool waits_for_nothing(const gdb_sObject& object) {
  return (object.u.c.flags & gdb_mCo_cachePend) && object.u.c.nChild == 0;
}

/// Frees what has reached the end of the chain; true if a record is free then.
bool refill() {
  cvolcm_TrimOld();
  return gdbroot->db->cacheFree.lc > 0;
}

bool refill_after_forced_trim(gdb_sTouchQ& queue) {
  cvol_QforcedTrim(&queue);
  return refill();
}

/// Parents only go pending when they are freed, so it can take many records to get one. The queues that follow `queue`
/// must be empty, or its records would stay in them.
bool drain(gdb_sTouchQ& queue) {
  // With 1 record in `queue` and 3 in the next one, a pass would put one in there and take one
  // out, and the loop would end with 3 left behind.
  while (queue.lc > 0) {
    if (refill_after_forced_trim(queue)) return true;
  }
  return false;
}

bool drain_other_queues() {
  for (gdb_sNode* node : db::nodes()) {
    if (drain(node->cacheNode)) return true;
  }
  for (gdb_sVolume* volume : db::volumes()) {
    if ((volume->l.flags & gdb_mLv_isCached) && drain(volume->u.c.cacheVol)) return true;
  }
  return false;
}

/// How many levels below `root` an object lies; 0 if it does not.
int depth_below(const gdb_sObject& root, const gdb_sObject& object) {
  // The walk begins at the parent, so `root` itself gives 0, its child 1 and its grandchild 2.
  int depth = 1;
  for (const gdb_sObject* above = db::parent_of(object); above != nullptr; above = db::parent_of(*above), ++depth) {
    if (above == &root) return depth;
  }
  return 0;
}

}  // namespace

gdb_sObject* cvol_AllocObject(orv_tStatus* sts, gdb_sNode* np, gdb_sVolume* vp) {
  db::require_lock(kModule);
  kModule.require(remote::make_room(*np, *vp), "trimcount < 2");

  gdb_sTouchQ& free_queue = gdbroot->db->cacheFree;
  gdb_sObject* object = remote::oldest_in(free_queue);
  if (object == nullptr) kModule.bugcheck(kInconsistent, "");

  // Clearing wipes the list link, so the record has to leave the queue first, or its neighbours
  // would still point to it.
  leave(*object, free_queue);
  std::memset(object, 0, sizeof *object);
  return report(sts, GDH__SUCCESS, object);
}

gdb_sObject* cvol_LoadObject(orv_tStatus* sts, gdb_sNode* np, gdb_sVolume* vp, const net_sGobject* gop) {
  db::require_lock(kModule);
  kModule.require(gop->oid != orv_cNOid, "cdh_ObjidIsNotNull(gop->oid)");
  if (gdb_sObject* known = db::object_by_id(sts, gop->oid)) return known;

  // Allocation may trim the parent, so a hold counts as its child meanwhile. For a childless
  // parent `nChild` goes to 1 here, to 2 on linking, and back to 1 on return.
  const remote::ObjectHold parent(remote::cached_copy(gop->f.poid));
  orv_tStatus status = GDH__SUCCESS;
  gdb_sObject* object = cvol_AllocObject(&status, np, vp);
  object->g = *gop;

  if (vol_LinkObject(&status, vp, object, vol_mLink_firstPass) == nullptr) kModule.bugcheck(status, "vol_LinkObject");
  cvol_LinkObject(&status, vp, object, vol_mLink_firstPass);

  if (!np->cclassSupport) object->u.c.flags |= gdb_mCo_classChecked | gdb_mCo_classEqual;
  return report(sts, GDH__SUCCESS, object);
}

gdb_sObject* cvol_LinkObject(orv_tStatus*, gdb_sVolume*, gdb_sObject* op, vol_mLink) {
  db::require_lock(kModule);
  require_not_queued(*op);
  kModule.require(!is_linked(*op), "!pool_QisLinked(NULL, gdbroot->pool, &op->u.c.cache_ll)");

  if (gdb_sObject* parent = db::parent_of(*op)) ++parent->u.c.nChild;
  enter(*op, gdbroot->db->cacheNew);
  return op;
}

// Undoes nothing of `cvol_LinkObject`: `release` takes the object off its queue, and
// `cvol_FreeObject` lowers the parent's count.
void cvol_UnlinkObject(orv_tStatus*, gdb_sVolume*, gdb_sObject*, vol_mLink) { db::require_lock(kModule); }

void cvol_FreeObject(orv_tStatus*, gdb_sVolume* vp, gdb_sObject* op, vol_mLink link) {
  db::require_lock(kModule);
  require_queued(*op);

  if (op->u.c.nChild > 0) {
    trace_object("Object: %s %s, moved to cache pending\n", *op);
    cvol_Qremove(op);
    enter(*op, gdbroot->db->cachePend);
    return;
  }

  do {
    // The parent is looked up before `release` unlinks the object. If that was the last child of a
    // pending parent, the count falls from 1 to 0 and the next round releases the parent too.
    gdb_sObject* parent = db::parent_of(*op);
    if (parent != nullptr) --parent->u.c.nChild;

    trace_object("Object: %s %s, removed from cache\n", *op);
    release(*op, vp, link);
    op = parent;
  } while (op != nullptr && waits_for_nothing(*op));
}

// Frees the object at once, whatever its `nChild`, and leaves its parent's count as it is.
void cvol_FlushObject(gdb_sObject* op) {
  db::require_lock(kModule);
  require_queued(*op);

  release(*op, db::volume_of(*op), vol_mLink_flush);
}

// An object carries the flag of the queue it is in. Only the volume, node and lock queues need the
// object's volume, so a free record, which is unlinked, is found without it.
gdb_sTouchQ* cvol_Qget(gdb_sObject* op) {
  db::require_lock(kModule);

  const gdb_mCo flags = op->u.c.flags;
  if (flags & gdb_mCo_cacheVol) return &db::volume_of(*op)->u.c.cacheVol;
  if (flags & gdb_mCo_cacheNode) return &db::node_of(*db::volume_of(*op))->cacheNode;
  if (flags & gdb_mCo_cacheCom) return &gdbroot->db->cacheCom;
  if (flags & gdb_mCo_cacheOld) return &gdbroot->db->cacheOld;
  if (flags & gdb_mCo_cachePend) return &gdbroot->db->cachePend;
  if (flags & gdb_mCo_cacheNew) return &gdbroot->db->cacheNew;
  if (flags & gdb_mCo_cacheFree) return &gdbroot->db->cacheFree;
  if (flags & gdb_mCo_cacheLock) return &db::volume_of(*op)->u.c.cacheLock;
  kModule.bugcheck(kInconsistent, "Object cache queue inconsistency");
}

void cvol_QmoveSucc(gdb_sObject* op, gdb_sTouchQ* fqp, gdb_sTouchQ* tqp) { move(op, fqp, *tqp, End::kHead); }

void cvol_QmovePred(gdb_sObject* op, gdb_sTouchQ* fqp, gdb_sTouchQ* tqp) { move(op, fqp, *tqp, End::kTail); }

void cvol_Qremove(gdb_sObject* op) {
  db::require_lock(kModule);
  kModule.require(op != nullptr, "op != NULL");
  kModule.require(is_queued(*op), "(op->u.c.flags.m & gdb_mCo_inTouchList) != 0");

  leave(*op, *cvol_Qget(op));
}

// Hands on the oldest records until `lc_max` is met, then turns to the next queue: with 12 records
// and a limit of 10, two move. It ends at a queue within its limit or without a `next`.
void cvol_Qtrim(gdb_sTouchQ* fqp) {
  db::require_lock(kModule);
  auto* next = db::record_at<gdb_sTouchQ>(fqp->next);
  if (next == nullptr || fqp->lc <= fqp->lc_max) return;

  trace_trim("Start trim", *fqp);
  while (fqp->lc > fqp->lc_max) {
    gdb_sObject* oldest = remote::oldest_in(*fqp);
    if (oldest == nullptr) break;
    cvol_QmoveSucc(oldest, fqp, next);
  }
  cvol_Qtrim(next);
  trace_trim("Stop trim", *fqp);
}

// Moves one record on from each queue of the chain that has any and a `next`, whatever the limits.
// If the later queues are empty, the same record travels to the last of them in one call.
void cvol_QforcedTrim(gdb_sTouchQ* fqp) {
  db::require_lock(kModule);
  auto* next = db::record_at<gdb_sTouchQ>(fqp->next);
  if (next == nullptr) return;

  trace_trim("Start forced trim", *fqp);
  if (fqp->lc > 0) {
    gdb_sObject* oldest = remote::oldest_in(*fqp);
    kModule.require(oldest != nullptr, "ol != &fqp->lh");
    cvol_QmoveSucc(oldest, fqp, next);
  }
  cvol_QforcedTrim(next);
  trace_trim("Stop forced trim", *fqp);
}

namespace orv::remote {

gdb_sObject* oldest_in(const gdb_sTouchQ& queue) {
  return db::list_of<gdb_sObject>(queue.lh, offsetof(gdb_sObject, u.c.cache_ll)).last();
}

// Goes from mild steps to harsh ones and stops at the first that gives a free record: freeing old
// ones, pushing single records out of the node's and the volume's queue, and at last emptying
// whole queues. Locked objects are not touched.
bool make_room(gdb_sNode& node, gdb_sVolume& volume) {
  gdb_sGlobal& directory = *gdbroot->db;
  if (directory.cacheFree.lc > 0) return true;

  trace_free_queue("cacheFree is exhausted: %d < %d < %d, start trim...\n");
  const bool refilled = refill();
  trace_free_queue("cacheFree trimmed %d < %d < %d\n");
  if (refilled || refill_after_forced_trim(node.cacheNode) || refill_after_forced_trim(volume.u.c.cacheVol))
    return true;

  cvol_Qtrim(&directory.cacheNew);
  return refill() || drain(directory.cacheCom) || drain(node.cacheNode) || drain(volume.u.c.cacheVol) ||
         drain(directory.cacheNew) || drain_other_queues();
}

/// The same order without the heap, one object at a time: the deepest below `root` that is neither free nor pending.
void free_subtree_in_place(gdb_sObject& root, gdb_sVolume* volume) {
  for (;;) {
    std::pair<int, gdb_sObject*> deepest{0, nullptr};
    for (gdb_sObject* object : db::objects_of(*volume)) {
      // A pending object goes with its last child. Picking it would only queue it as pending
      // again.
      if (object->u.c.flags & (gdb_mCo_cacheFree | gdb_mCo_cachePend)) continue;
      if (const int depth = depth_below(root, *object); depth > deepest.first) deepest = {depth, object};
    }
    if (deepest.second == nullptr) break;
    cvol_FreeObject(nullptr, volume, deepest.second, vol_mLink_flush);
  }
  if (!(root.u.c.flags & gdb_mCo_cacheFree)) cvol_FreeObject(nullptr, volume, &root, vol_mLink_flush);
}

void free_subtree(gdb_sObject& root) {
  gdb_sVolume* volume = db::volume_of(root);

  // The objects are listed before any is freed, so a short heap leaves them all for the slower way.
  const auto list_by_depth = [&] {
    std::vector<std::pair<int, gdb_sObject*>> by_depth{{0, &root}};
    if (root.u.c.nChild > 0) {
      for (gdb_sObject* object : db::objects_of(*volume)) {
        if (const int depth = depth_below(root, *object); depth > 0) by_depth.emplace_back(depth, object);
      }
    }
    return std::optional(std::move(by_depth));
  };
  auto by_depth = unless_out_of_memory(list_by_depth, std::nullopt);
  if (!by_depth) return free_subtree_in_place(root, volume);

  // Deepest first, as in 2, 1, 1, 0, so children are gone before their parent's turn; otherwise
  // the parent would have to go pending.
  std::ranges::sort(*by_depth, std::greater{});
  for (const auto& [depth, object] : *by_depth) {
    // A pending one has gone with its last child.
    if (!(object->u.c.flags & gdb_mCo_cacheFree)) cvol_FreeObject(nullptr, volume, object, vol_mLink_flush);
  }
}

// The hold counts as one more child, so a trim can make the object pending but not release it.
ObjectHold::ObjectHold(gdb_sObject* object) : object_(object) {
  if (object_ != nullptr) ++object_->u.c.nChild;
}

ObjectHold::~ObjectHold() {
  if (object_ == nullptr) return;

  --object_->u.c.nChild;
  // No child is left whose release would free the object, so it goes back to `cacheNew` to age
  // again; otherwise it would stay pending.
  if (waits_for_nothing(*object_)) cvol_QmoveSucc(object_, &gdbroot->db->cachePend, &gdbroot->db->cacheNew);
}

}  // namespace orv::remote
