// Conversions between names, identities, attribute references and addresses. See access/gdh.h for the rules.
#pragma once

#include "base/name_parser.h"
#include "base/types.h"

namespace orv::access {

/// The fallback by which an identity that is not found is an error. Any other gives its id string.
inline constexpr cdh_mName kStrictFallback = 2U << 24;
inline constexpr cdh_mName kStandardForm = 1U << 16;

/// "Plant-Motor.Speed[3]": what name type 0 stands for.
inline constexpr cdh_mName kPathName =
    cdh_mName_path | cdh_mName_object | cdh_mName_attribute | cdh_mName_index | kStandardForm | kStrictFallback;

/// "Volume:Plant-Motor.Speed[3]", by which an object of any volume is found again.
inline constexpr cdh_mName kFullName = kPathName | cdh_mName_volume;
static_assert(kPathName == 0x02010066 && kFullName == 0x02010067);

}  // namespace orv::access

/// The parts of an object's name that `nametype` selects. GDH__NAMEBUF leaves `size` characters and no terminator; or,
/// for a name of more than 511 characters, nothing.
orv_tStatus gdh_ObjidToName(orv_tOid oid, char* namebuf, unsigned size, cdh_mName nametype);

/// The same for a reference.
orv_tStatus gdh_AttrrefToName(const orv_sAttrRef* arp, char* name, unsigned size, cdh_mName nametype);

/// The object of a full name, with aliases and mounts followed.
orv_tStatus gdh_NameToObjid(const char* name, orv_tOid* oid);

/// The reference of `name` below the object `poid`, or of a full name when `poid` is null.
orv_tStatus gdh_NameToAttrref(orv_tOid poid, const char* name, orv_sAttrRef* arp);

/// The attribute `aname` (no leading dot) inside the object or attribute object `arp`. `oarp` may be `arp`.
orv_tStatus gdh_ArefANameToAref(const orv_sAttrRef* arp, const char* aname, orv_sAttrRef* oarp);

/// The object or attribute object that contains the attribute `arp`; GDH__NOATTR for a whole object.
orv_tStatus gdh_AttrArefToObjectAref(const orv_sAttrRef* arp, orv_sAttrRef* oarp);

/// Fills all of `arp` but its `Objid` for an attribute of a class. The name begins with a dot, as in ".ActualValue":
/// without one it has no attribute part and denotes the whole body, as a null or empty name does.
orv_tStatus gdh_ClassAttrToAttrref(orv_tCid cid, const char* name, orv_sAttrRef* arp);

/// The name of the attribute of a class at the offset and size of `arp`. GDH__NOATTR for the whole body; GDH__NAMEBUF
/// as from gdh_ObjidToName.
orv_tStatus gdh_ClassAttrrefToAttr(orv_tCid cid, const orv_sAttrRef* arp, char* name, int size);

/// The class of a plain name such as "PlcThread"; GDH__BADOBJTYPE if there is none. `cid` may be null.
orv_tStatus gdh_ClassNameToId(const char* name, orv_tCid* cid);

// Addresses exist for local objects only and are valid while the object is; a direct link guarantees that.

/// An object's body, with aliases and mounts followed. GDH__READONLY for a read-only object.
orv_tStatus gdh_ObjidToPointer(orv_tOid oid, void** p);

/// The body of the object itself, even if it is an alias, a mount object or read-only.
orv_tStatus gdh_MountObjidToPointer(orv_tOid oid, void** p);

/// The body of a named object, even a read-only one. Another node's gives GDH__REMOTE and a null `*p`.
orv_tStatus gdh_NameToPointer(const char* name, void** p);

/// An attribute's place in the body: for a pointer attribute its slot, not its value. GDH__READONLY for a read-only
/// object, GDH__SIZE for an offset outside the body.
orv_tStatus gdh_AttrRefToPointer(const orv_sAttrRef* arp, void** p);

/// Stores the pool reference of `p`, which every process can translate; 0 for null. An address outside the real-time
/// pool ends the process. Takes no lock.
void gdh_StoreRtdbPointer(orv_tUInt64* rp, const void* p);

/// The address of a stored reference; null for 0. Takes no lock, so a scan may call it.
void* gdh_TranslateRtdbPointer(orv_tUInt64 r);
