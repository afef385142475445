// Walking the object tree and the class lists, and the properties of an object. See access/gdh.h for the rules.
// A walk is one call a step, each given the previous answer; input and output may be the same variable.
#pragma once

#include "base/types.h"
#include "classes/system.h"

/// The first top object of the root volume; GDH__NOSUCHOBJ if it has none.
orv_tStatus gdh_GetRootList(orv_tOid* oid);

/// The parent of what `oid` stands for, and of the alias or mount object itself. A top object gives GDH__NO_PARENT and
/// the null identity.
orv_tStatus gdh_GetParent(orv_tOid oid, orv_tOid* new_oid);
orv_tStatus gdh_GetLocalParent(orv_tOid oid, orv_tOid* new_oid);

/// The first child, or GDH__NO_CHILD.
orv_tStatus gdh_GetChild(orv_tOid oid, orv_tOid* new_oid);

/// GDH__NO_SIBLING past either end.
orv_tStatus gdh_GetNextSibling(orv_tOid oid, orv_tOid* new_oid);
orv_tStatus gdh_GetPreviousSibling(orv_tOid oid, orv_tOid* new_oid);

/// This node's objects of a class, oldest first. GDH__NO_TYPE past either end, GDH__BADOBJTYPE for an unknown class.
orv_tStatus gdh_GetClassList(orv_tCid cid, orv_tOid* oid);
orv_tStatus gdh_GetNextObject(orv_tOid oid, orv_tOid* new_oid);
orv_tStatus gdh_GetPreviousObject(orv_tOid oid, orv_tOid* new_oid);

/// The objects of a class and then its enabled attribute objects inside others. GDH__NO_TYPE ends the walk.
orv_tStatus gdh_GetClassListAttrRef(orv_tCid cid, orv_sAttrRef* arp);
orv_tStatus gdh_GetNextAttrRef(orv_tCid cid, const orv_sAttrRef* arp, orv_sAttrRef* new_arp);

/// The attribute objects of a class inside one object. Disabled ones are skipped, except by the first step.
orv_tStatus gdh_GetObjectClassList(orv_tCid cid, orv_tOid oid, orv_sAttrRef* arp);
orv_tStatus gdh_GetNextObjectAttrRef(orv_tCid cid, const orv_sAttrRef* arp, orv_sAttrRef* new_arp);

/// All instances of `cidcnt` classes, attribute objects too if `attrobjects`: on this node, or on every node that
/// answers. With none, the list is null, the count 0 and the status GDH__NOSUCHOBJ.
orv_tStatus gdh_GetLocalClassList(int cidcnt, const orv_tCid* cid, int attrobjects, orv_sAttrRef** classlist,
                                  int* listcnt);
orv_tStatus gdh_GetGlobalClassList(int cidcnt, const orv_tCid* cid, int attrobjects, orv_sAttrRef** classlist,
                                   int* listcnt);

/// The size of an object's body.
orv_tStatus gdh_GetObjectSize(orv_tOid oid, orv_tUInt32* size);

/// The bytes from an attribute, named with its leading dot, to the end of the body. GDH__ATTRIBUTE leaves the body's
/// size in `size`.
orv_tStatus gdh_GetDynamicAttrSize(orv_tOid oid, const char* name, orv_tUInt32* size);

/// The class of what `oid` stands for. A class known only to the object's owner is fetched.
orv_tStatus gdh_GetObjectClass(orv_tOid oid, orv_tCid* cid);

/// The class or type of the data that a reference denotes; for a cast attribute, the class that it is cast to.
orv_tStatus gdh_GetAttrRefTid(const orv_sAttrRef* arp, orv_tTid* tid);

/// True if the object lies in a volume loaded on this node.
orv_tStatus gdh_GetObjectLocation(orv_tOid oid, orv_tBoolean* location);

/// The number of direct links to a local object.
orv_tStatus gdh_GetObjectDLCount(orv_tOid oid, orv_tUInt32* count);

orv_tStatus gdh_IsAlias(orv_tOid oid, orv_tBoolean* is_alias);

/// An object that this node does not own gives true and GDH__REMOTE.
orv_tStatus gdh_IsMountClean(orv_tOid oid, orv_tBoolean* is_mount_clean);

/// Succeeds if the object is in this node's database, if only as a cached copy. Asks no other node.
orv_tStatus gdh_CheckLocalObject(orv_tOid oid);

/// The body of the node object's child "Security".
orv_tStatus gdh_GetSecurityInfo(orv_sSecurity* security);
