// The definitions of classes, attributes, enumerations and masks. See access/gdh.h for the rules.
// Pointers in the lists lead into the database and are valid while the class is.
#pragma once

#include "base/definitions.h"
#include "base/types.h"
#include "classes/system.h"

using gdh_mAttrDef = orv_tBitMask;
inline constexpr gdh_mAttrDef gdh_mAttrDef_Shadowed = 1U << 0;  ///< A subclass declares the same name.
inline constexpr gdh_mAttrDef gdh_mAttrDef_Super = 1U << 1;     ///< Inherited.

struct gdh_sAttrDef {
  orv_tOName attrName;      ///< With "Super." in front, once for each level of inheritance.
  unsigned long attrLevel;  ///< Always 0.
  orv_tCid attrClass;       ///< The class of the definition object: Param, Input, Output and so on.
  unsigned long flags;      ///< gdh_mAttrDef
  orv_uParDef* attr;
};

struct gdh_sValueDef {
  orv_tObjName Name;
  orv_sValue* Value;
};

struct gdh_sBitDef {
  orv_tObjName Name;
  orv_sBit* Bit;
};

/// The type, size, offset and element count of an attribute, or of one element of it. Each output may be null.
orv_tStatus gdh_GetAttributeCharacteristics(const char* name, orv_tTid* tid, orv_tUInt32* size, orv_tUInt32* offs,
                                            orv_tUInt32* elem);
orv_tStatus gdh_GetAttributeCharAttrref(const orv_sAttrRef* arp, orv_tTid* tid, orv_tUInt32* size, orv_tUInt32* offs,
                                        orv_tUInt32* elem);

/// The same for `arp` if it is not null; else for `aname`, with its leading dot, in the class `cid`; or, when `cid` is
/// 0, for the full name `aname`.
orv_tStatus gdh_MDAttribute(orv_tCid cid, const orv_sAttrRef* arp, const char* aname, orv_tTid* tid, orv_tUInt32* size,
                            orv_tUInt32* offs, orv_tUInt32* elem);

/// The flags of an attribute's definition; GDH__NOATTR for a whole object.
orv_tStatus gdh_GetAttributeFlags(const orv_sAttrRef* arp, orv_mAdef* flags);

/// Fills `attrName`, `attrClass` and `attr` for one attribute. Every failure is GDH__ATTRIBUTE.
orv_tStatus gdh_GetAttrRefAdef(const orv_sAttrRef* arp, gdh_sAttrDef* attrdef);

/// The attributes of a class, the inherited ones first and expanded. If `oid` is another node's object, missing
/// superclasses are fetched from that node; otherwise they give GDH__NOSUCHCLASS.
orv_tStatus gdh_GetObjectBodyDef(orv_tCid cid, gdh_sAttrDef** bodydef, int* rows, orv_tOid oid);

/// The attributes that the class itself declares, "Super" being one of them.
orv_tStatus gdh_GetTrueObjectBodyDef(orv_tCid cid, gdh_sAttrDef** bodydef, int* rows);

/// GDH__NOSUCHCLASS for a class without superclass. `oid` as for gdh_GetObjectBodyDef; it may be the null identity.
orv_tStatus gdh_GetSuperClass(orv_tCid cid, orv_tCid* supercid, orv_tOid oid);

/// The direct subclasses of a class. GDH__NOSUCHCLASS ends the walk.
orv_tStatus gdh_GetSubClassList(orv_tCid cid, orv_tCid* subcid);
orv_tStatus gdh_GetNextSubClass(orv_tCid cid, orv_tCid psubcid, orv_tCid* subcid);

/// The values of an enumeration and the bits of a mask. GDH__NOSUCHOBJ for a type object without children.
orv_tStatus gdh_GetEnumValueDef(orv_tTid tid, gdh_sValueDef** vd, int* rows);
orv_tStatus gdh_GetMaskBitDef(orv_tTid tid, gdh_sBitDef** bd, int* rows);

/// The base type of a type.
orv_tStatus gdh_TidToType(orv_tTid tid, orv_eType* type);
