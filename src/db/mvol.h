// Class metadata: class records, the objects and instances of a class, and the resolution of attributes.
// The caller holds the database lock; `sts` may be null.
#pragma once

#include "base/definitions.h"
#include "base/name_parser.h"
#include "db/gdb.h"

/// A step through the objects or instances of a class.
enum mvol_eList : orv_tUInt32 {
  mvol_eList_first = 1,
  mvol_eList_last = 2,
  mvol_eList_next = 3,
  mvol_eList_prev = 4,
  mvol_eList_objectfirst = 5,  ///< The first instance inside one object.
  mvol_eList_objectnext = 6,   ///< The next instance inside the same object.
};

/// The `idx` of an attribute that is no array element, and the `aix` of a whole object.
inline constexpr orv_tUInt32 mvol_cNoIndex = 0xffffffff;

/// A resolved attribute, or a whole object. Clear it before use; its pointers hold until the lock is released.
struct mvol_sAttribute {
  gdb_sObject* op;
  gdb_sClass* cp;    ///< The object's class.
  gdb_sObject* cop;  ///< That class's ClassDef object.
  gdb_sObject* bop;  ///< Its ObjBodyDef object.
  orv_sClassDef* cdef;
  orv_sObjBodyDef* bdef;
  gdb_sObject* aop;  ///< The attribute's definition object; null for a whole object, like `adef`.
  orv_sParam* adef;
  orv_tAix aix;
  orv_tUInt32 idx;
  orv_tUInt32 offs;  ///< In the object's body.
  orv_tUInt32 size;
  orv_tUInt32 elem;
  orv_tTid tid;  ///< The attribute's type, or the identity of the whole body.
  orv_mAttrRef flags;
  orv_tOName name;   ///< The attribute's dotted name without `idx`. Only a reference fills it.
  bool name_is_cut;  ///< It did not fit; what is left of it may name another attribute.
};

/// Enters a native object in its class's list and, if it is part of a class definition, in that class's record.
/// Returns the object's class, or null if a definition's body is missing or too short.
gdb_sClass* mvol_LinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, orv_tBitMask ilink);

/// Enters a sub-class object in its class's list.
gdb_sClass* mvol_LinkScObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sScObject* scp);

/// Gives a class its size and attributes, once the objects of its definition are linked. Frees `cp` and returns the
/// record that replaces it; a class without a definition gives null with `MVOL__SUCCESS`. A definition that contradicts
/// itself ends the process.
gdb_sClass* mvol_LinkClass(orv_tStatus* sts, gdb_sClass* cp, orv_tBitMask ilink);

/// Fills `cr` of the attributes that are objects, in a class marked `hasSc`.
gdb_sClass* mvol_LinkSubClassToAttribute(orv_tStatus* sts, gdb_sClass* cp);

/// Records in `catt_tt` where each class is embedded in others. Exactly once, after all classes are linked.
/// `GDH__WEIRD` if an embedded class is missing or contains itself.
void mvol_BuildCatt(orv_tStatus* sts);

/// The first or last object of class `cid`, or the one after or before `oid` in that object's own class.
/// `GDH__BADOBJTYPE` for an unknown class, `GDH__NO_TYPE` past either end.
gdb_sObject* mvol_ClassList(orv_tStatus* sts, orv_tCid cid, orv_tOid oid, mvol_eList list);

/// Steps through all instances of class `cid`: its objects, then those embedded in other objects, by host class, host
/// and offset. Disabled instances are skipped, except by `mvol_eList_objectfirst`. `iarp` is the previous result or
/// names the host; it may be `oarp`. `MVOL__SUCCESS`, or `GDH__NO_TYPE` at the end, which leaves `*oarp` alone.
void mvol_ClassListAttrRef(orv_tStatus* sts, orv_tCid cid, const orv_sAttrRef* iarp, orv_sAttrRef* oarp,
                           mvol_eList list);

/// The class called `name` in any class volume, or `GDH__BADOBJTYPE`.
gdb_sClass* mvol_NameToClass(orv_tStatus* sts, const char* name);

/// Resolves the attribute part of `pn` in class `cid`; without one, or without `pn`, the whole object. Leaves `ap->op`
/// alone. If `op` is another node's object, missing classes are fetched: that releases the lock, so look `op` up again.
/// Fails with `GDH__NOSUCHCLASS`, `GDH__ATTRIBUTE` or `GDH__SUBSCRIPT`.
mvol_sAttribute* mvol_AnameToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, orv_tCid cid, cdh_sParseName* pn,
                                       gdb_sObject* op);

/// Finds the attribute of class `cid` at the reference's offset and size, and appends its name to `ap->name`. Leaves
/// `ap->op` alone and fetches nothing. Fails with `GDH__NOSUCHCLASS` or `GDH__ATTRIBUTE`.
mvol_sAttribute* mvol_ArefToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, const orv_sAttrRef* arp, orv_tCid cid);

/// The reference of a resolved attribute. `Objid` is written only if `ap->op` is set.
orv_sAttrRef* mvol_AttributeToAref(orv_tStatus* sts, const mvol_sAttribute* ap, orv_sAttrRef* arp);
