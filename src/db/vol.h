// The object directory: linking objects, finding them and their data, naming them, and their alarm and block levels.
// The caller holds the database lock; `sts` may be null.
#pragma once

#include "base/cdh.h"
#include "base/name_parser.h"
#include "db/gdb.h"
#include "db/mvol.h"

/// The steps of linking and unlinking. `lo`, `go`, `no` and `co` stand for the local, global, native and cached part.
using vol_mLink = orv_tBitMask;
inline constexpr vol_mLink vol_mLink_init = 1U << 0;     ///< Initialises the links; in unlinking, removes the record.
inline constexpr vol_mLink vol_mLink_goAdopt = 1U << 4;  ///< The ring of siblings that other nodes see.
inline constexpr vol_mLink vol_mLink_loObjList = 1U << 8;
inline constexpr vol_mLink vol_mLink_loOidTab = 1U << 9;
inline constexpr vol_mLink vol_mLink_loFamilyTab = 1U << 10;
inline constexpr vol_mLink vol_mLink_loParentRef = 1U << 11;
inline constexpr vol_mLink vol_mLink_loVolumeRef = 1U << 12;
inline constexpr vol_mLink vol_mLink_loMountServer = 1U << 13;
inline constexpr vol_mLink vol_mLink_noSibList = 1U << 16;
inline constexpr vol_mLink vol_mLink_noCidList = 1U << 17;
inline constexpr vol_mLink vol_mLink_noAliasClientList = 1U << 18;
inline constexpr vol_mLink vol_mLink_noMountClientList = 1U << 19;
inline constexpr vol_mLink vol_mLink_noBody = 1U << 20;
inline constexpr vol_mLink vol_mLink_noSub = 1U << 21;  ///< Unlinking invalidates its subscription servers.
inline constexpr vol_mLink vol_mLink_noSan = 1U << 22;
inline constexpr vol_mLink vol_mLink_coTouch = 1U << 24;

/// Makes a loaded or fetched object reachable, and gives a native one its body.
inline constexpr vol_mLink vol_mLink_firstPass = vol_mLink_init | vol_mLink_loObjList | vol_mLink_loOidTab |
                                                 vol_mLink_loFamilyTab | vol_mLink_loParentRef | vol_mLink_loVolumeRef;
/// Completes a loaded native object, once its body is filled and its alias server is reachable.
inline constexpr vol_mLink vol_mLink_secondPass = vol_mLink_goAdopt | vol_mLink_loMountServer | vol_mLink_noSibList |
                                                  vol_mLink_noCidList | vol_mLink_noAliasClientList |
                                                  vol_mLink_noMountClientList | vol_mLink_noBody;
/// Takes a cached object out of the directory and keeps its record.
inline constexpr vol_mLink vol_mLink_flush = (vol_mLink_firstPass & ~vol_mLink_init) | vol_mLink_loMountServer;
static_assert(vol_mLink_firstPass == 0x1f01 && vol_mLink_secondPass == 0x1f2010 && vol_mLink_flush == 0x3f00);

/// The steps of linking a sub-class object.
using vol_mLinkSc = orv_tBitMask;
inline constexpr vol_mLinkSc vol_mLinkSc_init = 1U << 0;
inline constexpr vol_mLinkSc vol_mLinkSc_scList = 1U << 1;
inline constexpr vol_mLinkSc vol_mLinkSc_scTab = 1U << 2;
inline constexpr vol_mLinkSc vol_mLinkSc_parentRef = 1U << 3;
inline constexpr vol_mLinkSc vol_mLinkSc_volumeRef = 1U << 4;
inline constexpr vol_mLinkSc vol_mLinkSc_classRef = 1U << 5;
inline constexpr vol_mLinkSc vol_mLinkSc_sibList = 1U << 6;
inline constexpr vol_mLinkSc vol_mLinkSc_cidList = 1U << 7;
inline constexpr vol_mLinkSc vol_mLinkSc_body = 1U << 8;

/// Which clients a lookup replaces by the objects that they stand for.
using vol_mTrans = orv_tBitMask;
inline constexpr vol_mTrans vol_mTrans_none = 0;
inline constexpr vol_mTrans vol_mTrans_alias = 1U << 0;
inline constexpr vol_mTrans vol_mTrans_mount = 1U << 1;  ///< Only in a volume with `gdb_mLv_transMount`.
inline constexpr vol_mTrans vol_mTrans_all = vol_mTrans_alias | vol_mTrans_mount;

/// Which relatives to bring along when an object is fetched from another node.
enum cvol_eHint : orv_tUInt32 {
  cvol_eHint_child = 1,
  cvol_eHint_name = 2,
  cvol_eHint_next = 3,
  cvol_eHint_none = 4,
  cvol_eHint_prev = 5,
};

// Linking.

/// Takes those steps of `ilink` that are not done yet, and gives a native object its body. An identity that is taken
/// gives null with `HASH__DUPLICATE`; success leaves the status alone. A missing parent or a name that is taken ends
/// the process: test both first for an object from outside.
gdb_sObject* vol_LinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, vol_mLink ilink);

/// Undoes the steps of `ilink`. With `vol_mLink_init`, `op` may be freed.
void vol_UnlinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, vol_mLink ilink);

/// As `vol_LinkObject`, for a sub-class object. Its body is a part of its parent's.
gdb_sScObject* vol_LinkScObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sScObject* scp, vol_mLinkSc ilink);

/// Makes `op` the last in the ring of `pop`'s children.
void vol_InsertSiblist(orv_tStatus* sts, gdb_sObject* op, gdb_sObject* pop);
void vol_RemoveSiblist(orv_tStatus* sts, gdb_sObject* op, gdb_sObject* pop);

// Aliases and mounts.

/// Enters `op` among the clients of the object `op->g.soid`.
gdb_sAliasServer* vol_AddAliasClient(orv_tStatus* sts, gdb_sObject* op);
gdb_sMountServer* vol_AddMountClient(orv_tStatus* sts, gdb_sObject* op);

/// Finds or makes the record of the mount server `soid`. Mount its volume first, or the object is not marked as server.
gdb_sMountServer* vol_AddMountServer(orv_tStatus* sts, orv_tOid soid);

/// Finds or makes the volume's record and marks it mounted.
gdb_sVolume* vol_MountVolume(orv_tStatus* sts, orv_tVid vid);

/// Records that `np` has mounted this node's volume `vid`; `GDH__NOSUCHVOL` if the volume is not native.
gdb_sMountedOn* vol_AddMountedOn(orv_tStatus* sts, orv_tVid vid, gdb_sNode* np);
void vol_RemoveMountedOn(orv_tStatus* sts, gdb_sMountedOn* mop);

/// Clients and servers stay as long as the database: these two remove nothing.
void vol_RemoveMountClient(orv_tStatus* sts, gdb_sObject* op);
gdb_sMountServer* vol_RemoveMountServer(orv_tStatus* status, orv_tOid oid);

/// Mounts the object that the MountDynObject `op` names, or reports `GDH__NOMOUNTOBJECT`. May release the lock. An
/// `op` outside the root volume is a bugcheck.
void vol_MountDynObject(orv_tStatus* sts, gdb_sObject* op);

// Lookups. Those that may reach another node's volume release the lock while they wait for that node.

/// The object `oid`, translated, if it is of one of the kinds `lo_flags`; else `GDH__NOSUCHOBJ`, `GDH__NOTMOUNTED` or
/// `GDH__BADOBJTYPE`. A client that is not translated, or whose server cannot be had, is returned whatever its kind.
gdb_sObject* vol_OidToObject(orv_tStatus* sts, orv_tOid oid, gdb_mLo lo_flags, vol_mTrans itrans, cvol_eHint hint);
gdb_sObject* vol_OixToObject(orv_tStatus* sts, orv_tVid vid, orv_tOix oix, gdb_mLo lo_flags, vol_mTrans trans,
                             cvol_eHint hint);

/// What `op` stands for: `op` itself unless it is a client, null if its server cannot be had.
gdb_sObject* vol_TranslateObject(orv_tStatus* sts, gdb_sObject* op, gdb_mLo lo_flags, vol_mTrans itrans);

/// The object named `pn`; writes each segment's parent into `pn`. Only servers reached by translation are tested
/// against `lo_flags`. A missing name gives `HASH__NOTFOUND`, in a system volume `GDH__NODYNLOCOBJ`.
gdb_sObject* vol_NameToObject(orv_tStatus* sts, cdh_sParseName* pn, gdb_mLo lo_flags, vol_mTrans trans);

/// The parent of the object named `pn`, which itself need not exist; or `GDH__NOSUCHOBJ`.
gdb_sObject* vol_NameToParentObject(orv_tStatus* sts, cdh_sParseName* pn, gdb_mLo lo_flags, vol_mTrans trans);

/// The child `name` of `poid`, if this node holds it.
gdb_sObject* vol_FamilyToObject(orv_tStatus* sts, const char* name, orv_tOid poid);

/// Finds the object and resolves the attribute; a name without attribute means the whole object.
mvol_sAttribute* vol_NameToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, cdh_sParseName* pn, gdb_mLo lo_flags,
                                     vol_mTrans trans);

/// The Block `op` keeps its attributes as children: resolves X.A.B as X-A-B.Value, and rewrites `pn` to that.
mvol_sAttribute* vol_BlockNameToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, cdh_sParseName* pn, gdb_sObject* op,
                                          gdb_mLo lo_flags, vol_mTrans trans);

mvol_sAttribute* vol_ArefToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, const orv_sAttrRef* arp, gdb_mLo lo_flags,
                                     vol_mTrans trans);

// Data.

/// Where a local attribute's value is, behind the stored reference if it is indirect. Fails with `GDH__BADOBJTYPE`
/// (no local body), `GDH__SIZE` (beyond the body) or `GDH__RTDBNULL`.
void* vol_AttributeToAddress(orv_tStatus* sts, const mvol_sAttribute* ap);
pool_tRef vol_AttributeToReference(orv_tStatus* sts, const mvol_sAttribute* ap);

/// A native object's body, else `GDH__REMOTE`. Success leaves the status alone, as does the null of an object without
/// a body.
void* vol_ObjectToAddress(orv_tStatus* sts, const gdb_sObject* op);

/// The disable word in front of a local attribute; 0 if it cannot be read.
orv_tDisableAttr vol_ArefDisabled(orv_tStatus* sts, const orv_sAttrRef* arp);

// Names. Success leaves the status alone. A name that does not fit in `size` bytes gives null with `GDH__NAMEBUF`, and
// an object with an ancestor missing null with `GDH__NOSUCHOBJ`.

/// Writes the parts of "Volume:Path-Object" that `nametype` asks for.
char* vol_ObjectToName(orv_tStatus* sts, const gdb_sObject* op, cdh_mName nametype, char* buff, std::size_t size);

/// Likewise "Volume:Path-Object.Attribute[index]", for an attribute that was resolved from a reference.
char* vol_AttributeToName(orv_tStatus* sts, const mvol_sAttribute* ap, cdh_mName nametype, char* s, std::size_t size);

// Alarm and block levels.

/// Sets a level and carries the maxima to the object's ancestors and to those of its clients. `GDH__NOTOWNED` for
/// another node's object. Preset the status: success may leave it alone.
void vol_SetAlarmLevel(orv_tStatus* sts, gdb_sObject* op, orv_tUInt32 a);
void vol_SetBlockLevel(orv_tStatus* sts, gdb_sObject* op, orv_tUInt32 b);

/// Carries a change in what `op` contributes to its parent upwards: into the mounted maxima if `l_maxa`, else into the
/// native ones. `op` must bear the newest stamp.
void vol_PropagateAlarmLevel(orv_tStatus* status, gdb_sObject* op, orv_tBoolean l_maxa, orv_tUInt32 old_maxa,
                             orv_tUInt32 new_maxa, orv_tBoolean propagate_alias);
void vol_PropagateBlockLevel(orv_tStatus* status, gdb_sObject* op, orv_tBoolean l_maxb, orv_tUInt32 old_maxb,
                             orv_tUInt32 new_maxb, orv_tBoolean propagate_alias);

/// Stores the levels that another node reported for its object `op`, and passes them to the object's mount clients.
void vol_UpdateAlarm(orv_tStatus* status, gdb_sObject* op, net_sAlarm al);
