// Attaching to the database, and what it knows of nodes, volumes and alarm levels. See access/gdh.h for the rules.
#pragma once

#include "base/types.h"

enum gdh_eLinkState : orv_tUInt32 {
  gdh_eLinkState_Down = 0,
  gdh_eLinkState_Istrt = 1,
  gdh_eLinkState_Astrt = 2,
  gdh_eLinkState_Up = 3,
};

struct gdh_sNodeInfo {
  orv_tNid nodidx;
  orv_tUInt32 nix;  ///< The identity of the node's root volume.
  orv_tString32 nodename;
  orv_tOid objid;            ///< The node object.
  gdh_eLinkState linkstate;  ///< Always Down: the database does not record it.
  orv_tUInt32 upcnt;         ///< How often the node has come up.
  orv_tTime timeup;
  orv_tTime timedown;
};

struct gdh_sVolumeInfo {
  orv_tBoolean isCached;
  orv_tBoolean isLoaded;
  orv_tBoolean isMounted;
  orv_tTime time;  ///< Of the volume's version.
  orv_tObjName name;
  orv_tCid cid;
  orv_tNid nid;  ///< The node that owns the volume.
};

/// Attaches the process to the node's database and, under `name`, to its message system. There is no detach.
orv_tStatus gdh_Init(const char* name);

/// GDH__SUCCESS once the node's network handler has registered, else GDH__NONETHANDLER.
orv_tStatus gdh_NethandlerRunning();

/// Does nothing: GDH__OBSOLETE.
orv_tStatus gdh_SetCache(orv_tUInt32 activation_level, orv_tUInt32 trimmed_level);

/// This node's identity.
orv_tStatus gdh_GetNodeIndex(orv_tNid* nid);

/// The node that owns an object.
orv_tStatus gdh_GetObjectNodeIndex(orv_tOid oid, orv_tNid* nid);

/// A node's node object; 0 means this node. HASH__NOTFOUND for an unknown node.
orv_tStatus gdh_GetNodeObject(orv_tNid nid, orv_tOid* oid);

/// HASH__NOTFOUND for an unknown node. Here 0 is not this node but the placeholder for "no node".
orv_tStatus gdh_GetNodeInfo(orv_tNid nid, gdh_sNodeInfo* ip);

/// This node's root volume. Takes no lock.
orv_tStatus gdh_GetRootVolume(orv_tVid* vid);

/// The first volume, and the next loaded or cached one after `pvid`. GDH__NOSUCHVOL ends the walk.
orv_tStatus gdh_GetVolumeList(orv_tVid* vid);
orv_tStatus gdh_GetNextVolume(orv_tVid pvid, orv_tVid* vid);

/// GDH__NOSUCHVOL, or GDH__NAMEBUF with `size` characters and no terminator in `name`.
orv_tStatus gdh_VolumeIdToName(orv_tVid vid, char* name, int size);

/// GDH__NOSUCHVOL for an unknown volume.
orv_tStatus gdh_GetVolumeInfo(orv_tVid vid, gdh_sVolumeInfo* info);

/// An object's alarm level `a` and block level `b`, their maxima among its descendants, and the highest block
/// level of it and its ancestors. Each output may be null. The first call for another node's object registers it for
/// updates and gives zeroes.
orv_tStatus gdh_GetAlarmInfo(orv_tOid oid, orv_tUInt32* a, orv_tUInt32* maxa, orv_tUInt32* b, orv_tUInt32* maxb,
                             orv_tUInt32* alarmvisibility);

/// Set a level of an object that this node owns, and carry the maxima up the tree.
orv_tStatus gdh_SetAlarmLevel(orv_tOid oid, orv_tUInt32 alarmlevel);
orv_tStatus gdh_SetAlarmBlockLevel(orv_tOid oid, orv_tUInt32 blocklevel);
