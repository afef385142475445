/*
 * Reads and sets what the shared database holds on nodes, volumes and alarm levels. gdh_Init maps
 * it and sets gdbroot, which the other functions rely on, so it must succeed first. They copy
 * plain values out and hand no pointer to a record to the caller. Alarm levels are set only on
 * this node's own objects, while reading joins an object's own levels, the maxima beneath it and
 * the block levels above it.
 */
#include "access/node.h"

#include <algorithm>

#include "access/lookup.h"
#include "access/results.h"
#include "base/status.h"
#include "base/text.h"
#include "remote/net_layer.h"
#include "remote/sanc.h"

using namespace orv;
using namespace orv::access;

namespace {

/// The highest block level of `object` and its ancestors.
orv_tUInt32 alarm_visibility(orv_tStatus* sts, const gdb_sObject* object) {
  // The walk starts at the object itself, so its own level counts. Levels of 10 on the object, 30
  // on its parent and 0 above give 30.
  orv_tUInt32 level = 0;
  for (; object != nullptr; object = shm::address<gdb_sObject>(gdbroot->pool, object->l.por, sts))
    level = std::max(level, object->l.al.b);
  return level;
}

// Shared by the two setters, which differ only in the function passed as set. The lookup is
// limited to gdb_mLo_ownKinds and does not follow an alias, so the level is set on the alias
// itself.
orv_tStatus set_level(orv_tOid oid, orv_tUInt32 level, void (*set)(orv_tStatus*, gdb_sObject*, orv_tUInt32)) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  if (gdb_sObject* object = touched(vol_OidToObject(&sts, oid, gdb_mLo_ownKinds, vol_mTrans_none, cvol_eHint_none)))
    set(&sts, object, level);
  return sts;
}

}  // namespace

orv_tStatus gdh_Init(const char* name) {
  orv_tStatus sts = GDH__SUCCESS;
  gdbroot = gdb_MapDb(&sts, nullptr, name);
  return sts;
}

orv_tStatus gdh_NethandlerRunning() {
  const db::ScopeLock lock;
  return gdbroot->db->nethandler.qix != 0 ? GDH__SUCCESS : GDH__NONETHANDLER;
}

orv_tStatus gdh_SetCache(orv_tUInt32, orv_tUInt32) { return GDH__OBSOLETE; }

orv_tStatus gdh_GetNodeIndex(orv_tNid* nid) {
  if (nid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  *nid = gdbroot->my_node->nid;
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetObjectNodeIndex(orv_tOid oid, orv_tNid* nid) {
  if (nid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  // The node is read from the volume that holds the object. Aliases are followed, so the answer is
  // the owner of what oid stands for.
  if (const gdb_sObject* object = find_object(&sts, oid, vol_mTrans_all)) *nid = db::volume_of(*object)->g.nid;
  return sts;
}

orv_tStatus gdh_GetNodeObject(orv_tNid nid, orv_tOid* oid) {
  if (oid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  // Zero has to be caught here, because a lookup by node identity would find the placeholder for
  // "no node".
  if (nid == orv_cNNid) {
    *oid = gdbroot->db->nod_oid;
  } else if (const gdb_sNode* node = db::node_by_id(&sts, nid)) {
    *oid = node->nod_oid;
  }
  return sts;
}

orv_tStatus gdh_GetNodeInfo(orv_tNid nid, gdh_sNodeInfo* ip) {
  if (ip == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sNode* node = db::node_by_id(&sts, nid);
  if (node == nullptr) return sts;

  *ip = {.nodidx = node->nid,
         .nix = node->vol_oid.vid,
         .objid = node->nod_oid,
         .linkstate = gdh_eLinkState_Down,
         .upcnt = node->upcnt,
         .timeup = node->timeup,
         .timedown = node->timedown};
  // The assignment above clears the name along with the rest, so this copy has to follow it.
  copy_text(ip->nodename, text_of(node->name));
  return sts;
}

orv_tStatus gdh_GetRootVolume(orv_tVid* vid) {
  *vid = gdbroot->my_volume->g.vid;
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetVolumeList(orv_tVid* vid) {
  const db::ScopeLock lock;
  const gdb_sVolume* first = db::volumes().first();
  if (first == nullptr) return GDH__NOSUCHVOL;

  *vid = first->g.vid;
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetNextVolume(orv_tVid pvid, orv_tVid* vid) {
  const db::ScopeLock lock;
  bool past_previous = false;
  // Each call searches the list afresh for pvid. If it is not there, the walk ends with the same
  // status as at the end of the list.
  for (const gdb_sVolume* volume : db::volumes()) {
    if (past_previous && (volume->l.flags & (gdb_mLv_isLoaded | gdb_mLv_isCached))) {
      *vid = volume->g.vid;
      return GDH__SUCCESS;
    }
    // Set after the test above, so that pvid itself is not returned. Its own flags do not matter,
    // only its place.
    if (volume->g.vid == pvid) past_previous = true;
  }
  return GDH__NOSUCHVOL;
}

orv_tStatus gdh_VolumeIdToName(orv_tVid vid, char* name, int size) {
  const db::ScopeLock lock;
  const gdb_sVolume* volume = db::volume_by_id(nullptr, vid);
  if (volume == nullptr) return GDH__NOSUCHVOL;

  return give_name(text_of(volume->g.name.orig), name, size, GDH__SUCCESS);
}

orv_tStatus gdh_GetVolumeInfo(orv_tVid vid, gdh_sVolumeInfo* info) {
  const db::ScopeLock lock;
  const gdb_sVolume* volume = db::volume_by_id(nullptr, vid);
  if (volume == nullptr) return GDH__NOSUCHVOL;

  *info = {.isCached = (volume->l.flags & gdb_mLv_isCached) != 0,
           .isLoaded = (volume->l.flags & gdb_mLv_isLoaded) != 0,
           .isMounted = (volume->l.flags & gdb_mLv_isMounted) != 0,
           .time = net_NetTimeToTime(&volume->g.time),
           .cid = volume->g.cid,
           .nid = volume->g.nid};
  copy_text(info->name, text_of(volume->g.name.orig));
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetAlarmInfo(orv_tOid oid, orv_tUInt32* a, orv_tUInt32* maxa, orv_tUInt32* b, orv_tUInt32* maxb,
                             orv_tUInt32* alarmvisibility) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  gdb_sObject* object = find_object(&sts, oid, vol_mTrans_none);
  if (object == nullptr) return sts;

  if (!is_native(*object)) sanc_Subscribe(nullptr, object);

  const net_sAlarm& levels = object->l.al;
  // Only a native object has the part that holds the maxima beneath it. A copy gets zeroes, which
  // leave the maxima in levels as they are. For a native object, a maxa of 20 in levels and 50
  // beneath give 50.
  const gdb_sRalarm beneath = is_native(*object) ? object->u.n.ral : gdb_sRalarm{};
  give(a, levels.a);
  give(maxa, std::max(levels.maxa, beneath.maxa));
  give(b, levels.b);
  give(maxb, std::max(levels.maxb, beneath.maxb));

  // The walk up the tree is made only on request, and its status then replaces that of the lookup.
  if (alarmvisibility != nullptr) {
    sts = GDH__SUCCESS;
    *alarmvisibility = alarm_visibility(&sts, object);
  }
  return sts;
}

orv_tStatus gdh_SetAlarmLevel(orv_tOid oid, orv_tUInt32 alarmlevel) {
  return set_level(oid, alarmlevel, vol_SetAlarmLevel);
}

orv_tStatus gdh_SetAlarmBlockLevel(orv_tOid oid, orv_tUInt32 blocklevel) {
  return set_level(oid, blocklevel, vol_SetBlockLevel);
}
