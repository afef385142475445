// Connecting, trimming and flushing the volumes of other nodes.
#include "base/bugcheck.h"
#include "base/errh.h"
#include "base/status.h"
#include "remote/cvol.h"
#include "remote/cvolcm.h"
#include "remote/net_layer.h"
#include "remote/received_names.h"

using namespace orv;

namespace {

constexpr Module kModule{"rt_cvolcm"};

// Set together when a volume is connected and cleared together when it is flushed.
constexpr gdb_mLv kConnected = gdb_mLv_isConnected | gdb_mLv_isCached | gdb_mLv_netCached | gdb_mLv_remote;

/// How many recently used objects a volume keeps before they move on to its node's queue.
constexpr orv_tUInt32 kVolumeQueueLimit = 200;

bool is_empty(const gdb_sTouchQ& queue) { return pool_QisEmpty(nullptr, gdbroot->pool, &queue.lh); }

void log_other_owner(const gdb_sVolume& volume, const gdb_sNode& claimant) {
  char vid[32];
  char current[32] = "";
  char other[32] = "";
  errh_Error("Volume %s (%s) is loaded from another node.\nCurrent: %s, new: %s", volume.g.name.orig,
             cdh_VolumeIdToString(vid, sizeof vid, volume.g.vid, 1, 0), cdh_NodeIdToString(current, volume.g.nid, 1, 0),
             cdh_NodeIdToString(other, claimant.nid, 1, 0));
}

// Does nothing to the table if the volume is not in it, so it can be called for any volume record.
void give_up_name(gdb_sVolume& volume) {
  if (volume.l.flags & gdb_mLv_inVnTable) hash_Remove(nullptr, gdbroot->vn_ht, &volume);
  volume.l.flags &= ~gdb_mLv_inVnTable;
}

// The newcomer wins: a volume that already has this name loses its table entry but is otherwise
// left as it is. Without that, the insertion would not return the new volume and the check below
// would stop the program.
void claim_name(gdb_sVolume& volume) {
  if (gdb_sVolume* holder = db::volume_by_name(nullptr, volume.g.name)) {
    errh_Warning("Volume name allready exist: %s, vid: %x\n", volume.g.name.orig, volume.g.vid);
    give_up_name(*holder);
  }
  kModule.require(hash_Insert(nullptr, gdbroot->vn_ht, &volume) == &volume, "ovp == vp");
  volume.l.flags |= gdb_mLv_inVnTable;
}

void prepare_queues(gdb_sCvolume& cache, gdb_sNode& owner) {
  cache.cacheLock = {.flags = gdb_mCo_cacheLock};
  // The reference to the owner's cacheNode is where objects go on to when this queue is over its
  // limit.
  cache.cacheVol = {.lc_max = kVolumeQueueLimit,
                    .flags = gdb_mCo_cacheVol,
                    .next = pool_Reference(nullptr, gdbroot->pool, &owner.cacheNode)};
  // The assignments above overwrite the list heads, so these can be initialized no earlier.
  pool_Qinit(nullptr, gdbroot->pool, &cache.cacheLock.lh);
  pool_Qinit(nullptr, gdbroot->pool, &cache.cacheVol.lh);
}

// The mount server's own record stays. It loses its reference to the object and its place in the
// node's list.
void detach_mount_server(const gdb_sObject& object) {
  orv_tStatus sts;
  gdb_sMountServer* server = db::mount_server_by_id(&sts, object.g.oid);
  if (server == nullptr) kModule.bugcheck(sts, "mount server inconsitency");

  server->msor = pool_cNRef;
  pool_Qremove(nullptr, gdbroot->pool, &server->nodms_ll);
}

void flush_objects(const gdb_sVolume& volume) {
  for (gdb_sObject* object : db::objects_of(volume)) {
    // Comes before the flush because it needs the object's id to find the server.
    if (object->l.flags & gdb_mLo_isMountServer) detach_mount_server(*object);
    cvol_FlushObject(object);
  }
}

auto volumes_of(const gdb_sNode& node) {
  return db::list_of<gdb_sVolume>(node.own_lh, offsetof(gdb_sVolume, l.own_ll));
}

void require_cached(const gdb_sVolume& volume) {
  kModule.require(volume.l.flags & gdb_mLv_isCached, "vp->l.flags.b.isCached");
}

// Takes each record out of both the table and the list before its memory is freed, so that neither
// keeps a reference to it.
void forget_class_volumes(const gdb_sNode& node) {
  for (gdb_sCclassVolume* volume : shm::members(gdbroot->pool, &node.ccvol_lh, &gdb_sCclassVolume::ccvol_ll)) {
    orv_tStatus sts;
    if (hash_Remove(&sts, gdbroot->ccvol_ht, volume) == nullptr)
      kModule.bugcheck(sts, "cached class volume inconsistency");

    pool_Qremove(nullptr, gdbroot->pool, &volume->ccvol_ll);
    pool_Free(nullptr, gdbroot->pool, volume);
  }
}

}  // namespace

// Makes vp a cached volume of np. An owner of orv_cNNid means that it is free to take, while a
// volume of another node is refused with GDB__DUPLADD and left unchanged.
gdb_sVolume* cvolcm_ConnectVolume(orv_tStatus* sts, gdb_sVolume* vp, const net_sGvolume* gvp, gdb_sNode* np) {
  db::require_lock(kModule);
  if (vp->g.nid != orv_cNNid && vp->g.nid != np->nid) {
    log_other_owner(*vp, *np);
    return report(sts, GDB__DUPLADD, nullptr);
  }

  // Must come before the header is overwritten, since the name in the record is what the table
  // finds it by.
  give_up_name(*vp);
  vp->g = *gvp;
  vp->g.name = remote::received_name(gvp->name.orig);
  // That value marks a volume without an owner, so a connected one may not carry it.
  kModule.require(vp->g.nid != orv_cNNid, "vp->g.nid != orv_cNNodeId");
  vp->l.nr = db::reference_of(np);
  claim_name(*vp);

  // A volume still connected to the same node passes the owner test above but stops here: it has
  // to be flushed before it is connected again.
  kModule.require(!(vp->l.flags & gdb_mLv_inOwnList), "!vp->l.flags.b.inOwnList");
  pool_QinsertPred(nullptr, gdbroot->pool, &vp->l.own_ll, &np->own_lh);
  prepare_queues(vp->u.c, *np);
  vp->l.flags |= gdb_mLv_inOwnList | kConnected;
  return report(sts, GDH__SUCCESS, vp);
}

void cvolcm_AddClassVolume(orv_tStatus* sts, gdb_sNode* np, const net_sGvolume* vp) {
  db::require_lock(kModule);
  kModule.require(vp != nullptr, "vp != NULL");

  orv_tStatus status = GDH__SUCCESS;
  auto* volume = shm::allocate<gdb_sCclassVolume>(&status, gdbroot->pool);
  if (volume == nullptr) return report(sts, status);

  const gdb_sVolume* own = db::volume_by_id(nullptr, vp->vid);
  volume->key = {vp->nid, vp->vid};
  volume->time = net_NetTimeToTime(&vp->time);
  // True if this node has a volume with the same id and the same time. Without such a volume it is
  // false.
  volume->equalClasses = own != nullptr && own->g.time == vp->time;

  // A failed insertion, such as for a key that is already there, frees the new record before it
  // gets into the node's list.
  if (hash_Insert(sts, gdbroot->ccvol_ht, volume) != nullptr)
    pool_QinsertPred(nullptr, gdbroot->pool, &volume->ccvol_ll, &np->ccvol_lh);
  else
    pool_Free(nullptr, gdbroot->pool, volume);
}

void cvolcm_FlushNode(orv_tStatus*, gdb_sNode* np) {
  db::require_lock(kModule);
  kModule.require(np != gdbroot->my_node && np != gdbroot->no_node, "np != gdbroot->my_node && np != gdbroot->no_node");

  for (gdb_sVolume* volume : volumes_of(*np)) {
    require_cached(*volume);
    cvolcm_FlushVolume(nullptr, volume);
  }
  forget_class_volumes(*np);
}

// Disconnects a volume but keeps its record and its name in the table; a later connection gives
// the name up. Setting the owner to orv_cNNid lets any node connect it next.
void cvolcm_FlushVolume(orv_tStatus*, gdb_sVolume* vp) {
  db::require_lock(kModule);
  flush_objects(*vp);

  kModule.require(vp->l.flags & gdb_mLv_inOwnList, "vp->l.flags.b.inOwnList");
  pool_Qremove(nullptr, gdbroot->pool, &vp->l.own_ll);
  vp->g.nid = orv_cNNid;

  const gdb_sCvolume& cache = vp->u.c;
  // The objects were flushed first, so both queues must be empty by now, in their links as well as
  // in their counts.
  kModule.require(is_empty(cache.cacheLock), "pool_QisEmpty(NULL, gdbroot->pool, &vp->u.c.cacheLock.lh)");
  kModule.require(cache.cacheLock.lc == 0, "vp->u.c.cacheLock.lc == 0");
  kModule.require(is_empty(cache.cacheVol), "pool_QisEmpty(NULL, gdbroot->pool, &vp->u.c.cacheVol.lh)");
  kModule.require(cache.cacheVol.lc == 0, "vp->u.c.cacheVol.lc == 0");
  vp->l.flags &= ~(gdb_mLv_inOwnList | kConnected);
}

// Empties the volumes but leaves them connected and in the node's list, unlike cvolcm_FlushNode.
void cvolcm_ExternVolumeFlush(gdb_sNode* np) {
  db::require_lock(kModule);

  for (const gdb_sVolume* volume : volumes_of(*np)) {
    require_cached(*volume);
    flush_objects(*volume);
  }
}

void cvolcm_TrimOld() {
  db::require_lock(kModule);

  const gdb_sGlobal& directory = *gdbroot->db;
  // Frees the oldest cached objects until the free queue has its minimum again. The loop relies on
  // cvol_FreeObject to raise that count, and gives up below the minimum once the old queue has
  // nothing left.
  while (directory.cacheFree.lc < directory.cacheFree.lc_min) {
    gdb_sObject* oldest = remote::oldest_in(directory.cacheOld);
    if (oldest == nullptr) return;
    cvol_FreeObject(nullptr, db::volume_of(*oldest), oldest, vol_mLink_flush);
  }
}
