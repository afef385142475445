// What a class volume says about a class: the base types, and the bodies of class, body and attribute definitions.
#pragma once

#include "base/types.h"

/// The index of a base type in its class volume.
enum orv_eTix : orv_tUInt32 {
  orv_eTix__ = 0,
  orv_eTix_Boolean = 1,
  orv_eTix_Float32 = 2,
  orv_eTix_Float64 = 3,
  orv_eTix_Char = 4,
  orv_eTix_Int8 = 5,
  orv_eTix_Int16 = 6,
  orv_eTix_Int32 = 7,
  orv_eTix_UInt8 = 8,
  orv_eTix_UInt16 = 9,
  orv_eTix_UInt32 = 10,
  orv_eTix_Objid = 11,
  orv_eTix_Buffer = 12,
  orv_eTix_String = 13,
  orv_eTix_Enum = 14,
  orv_eTix_Struct = 15,
  orv_eTix_Mask = 16,
  orv_eTix_Array = 17,
  orv_eTix_Time = 18,
  orv_eTix_Text = 19,
  orv_eTix_AttrRef = 20,
  orv_eTix_UInt64 = 21,
  orv_eTix_Int64 = 22,
  orv_eTix_ClassId = 23,
  orv_eTix_TypeId = 24,
  orv_eTix_VolumeId = 25,
  orv_eTix_ObjectIx = 26,
  orv_eTix_RefId = 27,
  orv_eTix_DeltaTime = 28,
  orv_eTix_Status = 29,
  orv_eTix_NetStatus = 30,
  orv_eTix_CastId = 31,
  orv_eTix_ProString = 32,
  orv_eTix_DisableAttr = 33,
  orv_eTix_DataRef = 34,
  orv_eTix_Void = 35,
  orv_eTix_ = 36,
};

/// The base types: the type identities of class volume 0.0.0.1. The first and the last enumerator bound the list. A
/// field of this type holds a class identity when its attribute is an object.
enum orv_eType : orv_tTid {
  orv_eType__ = 0x18000,
  orv_eType_Boolean = 0x18001,
  orv_eType_Float32 = 0x18002,
  orv_eType_Float64 = 0x18003,
  orv_eType_Char = 0x18004,
  orv_eType_Int8 = 0x18005,
  orv_eType_Int16 = 0x18006,
  orv_eType_Int32 = 0x18007,
  orv_eType_UInt8 = 0x18008,
  orv_eType_UInt16 = 0x18009,
  orv_eType_UInt32 = 0x1800a,
  orv_eType_Objid = 0x1800b,
  orv_eType_Buffer = 0x1800c,
  orv_eType_String = 0x1800d,
  orv_eType_Enum = 0x1800e,
  orv_eType_Struct = 0x1800f,
  orv_eType_Mask = 0x18010,
  orv_eType_Array = 0x18011,
  orv_eType_Time = 0x18012,
  orv_eType_Text = 0x18013,
  orv_eType_AttrRef = 0x18014,
  orv_eType_UInt64 = 0x18015,
  orv_eType_Int64 = 0x18016,
  orv_eType_ClassId = 0x18017,
  orv_eType_TypeId = 0x18018,
  orv_eType_VolumeId = 0x18019,
  orv_eType_ObjectIx = 0x1801a,
  orv_eType_RefId = 0x1801b,
  orv_eType_DeltaTime = 0x1801c,
  orv_eType_Status = 0x1801d,
  orv_eType_NetStatus = 0x1801e,
  orv_eType_CastId = 0x1801f,
  orv_eType_ProString = 0x18020,
  orv_eType_DisableAttr = 0x18021,
  orv_eType_DataRef = 0x18022,
  orv_eType_Void = 0x18023,
  orv_eType_ = 0x18024,
};

/// Flags of an attribute definition.
using orv_mAdef = orv_tBitMask;
inline constexpr orv_mAdef orv_mAdef_pointer = 1U << 0;  ///< The body holds a pool reference to the value.
inline constexpr orv_mAdef orv_mAdef_array = 1U << 1;
inline constexpr orv_mAdef orv_mAdef_redutransfer = 1U << 2;  ///< Mirrored to the passive twin.
inline constexpr orv_mAdef orv_mAdef_castattr = 1U << 3;      ///< A cast word precedes it.
inline constexpr orv_mAdef orv_mAdef_state = 1U << 4;
inline constexpr orv_mAdef orv_mAdef_constant = 1U << 5;  ///< Refuses writes.
inline constexpr orv_mAdef orv_mAdef_rtvirtual = 1U << 6;
inline constexpr orv_mAdef orv_mAdef_devbodyref = 1U << 7;
inline constexpr orv_mAdef orv_mAdef_dynamic = 1U << 8;  ///< Its size is that of the rest of the body.
inline constexpr orv_mAdef orv_mAdef_publicwrite = 1U << 9;
inline constexpr orv_mAdef orv_mAdef_noedit = 1U << 10;
inline constexpr orv_mAdef orv_mAdef_invisible = 1U << 11;
inline constexpr orv_mAdef orv_mAdef_refdirect = 1U << 12;
inline constexpr orv_mAdef orv_mAdef_noinvert = 1U << 13;
inline constexpr orv_mAdef orv_mAdef_noremove = 1U << 14;
inline constexpr orv_mAdef orv_mAdef_rtdbref = 1U << 15;
inline constexpr orv_mAdef orv_mAdef_privatepointer = 1U << 16;  ///< The body holds an address of one process.
inline constexpr orv_mAdef orv_mAdef_isclass = 1U << 17;         ///< An object embedded in the body.
inline constexpr orv_mAdef orv_mAdef_superclass = 1U << 18;      ///< The "Super" part of a subclass.
inline constexpr orv_mAdef orv_mAdef_buffer = 1U << 19;
inline constexpr orv_mAdef orv_mAdef_nowbl = 1U << 20;
inline constexpr orv_mAdef orv_mAdef_alwayswbl = 1U << 21;
inline constexpr orv_mAdef orv_mAdef_disableattr = 1U << 22;  ///< A disable word precedes it.
inline constexpr orv_mAdef orv_mAdef_rthide = 1U << 23;
inline constexpr orv_mAdef orv_mAdef_newattribute = 1U << 24;
inline constexpr orv_mAdef orv_mAdef_devhidevalue = 1U << 25;

/// Flags of a class definition.
using orv_mClassDef = orv_tBitMask;
inline constexpr orv_mClassDef orv_mClassDef_IOAgent = 1U << 12;
inline constexpr orv_mClassDef orv_mClassDef_IORack = 1U << 13;
inline constexpr orv_mClassDef orv_mClassDef_IOCard = 1U << 14;
inline constexpr orv_mClassDef orv_mClassDef_RtReadOnly = 1U << 16;

/// The body of a class's definition object.
struct orv_sClassDef {
  orv_tUInt32 Editor;
  orv_tUInt32 Method;
  orv_mClassDef Flags;
  orv_tUInt32 NumOfObjBodies;
  orv_tUInt32 PopEditor;
  orv_tUInt32 Filler;
};
static_assert(sizeof(orv_sClassDef) == 24 && offsetof(orv_sClassDef, Flags) == 8);

/// The body of a body's definition object, a child of the class's.
struct orv_sObjBodyDef {
  orv_tStructName StructName;
  orv_tUInt32 NumOfParams;
  orv_tUInt32 Size;
  orv_tUInt32 NextAix;
  orv_tUInt32 Flags;
};
static_assert(sizeof(orv_sObjBodyDef) == 48);

/// Where an attribute lies in its body, and what it holds.
struct orv_sParInfo {
  orv_tPgmName PgmName;
  orv_eType Type;
  orv_tUInt32 Offset;
  orv_tUInt32 Size;  ///< Of all elements together.
  orv_mAdef Flags;
  orv_tUInt32 Elements;    ///< 1 for a scalar.
  orv_tUInt32 ParamIndex;  ///< Its place in the body, from 0.
};
static_assert(sizeof(orv_sParInfo) == 56 && offsetof(orv_sParInfo, Type) == 32);

/// The body of an attribute's definition object, a child of the body's. A stored one may end before `Filler`.
struct orv_sParam {
  orv_sParInfo Info;
  orv_tTid TypeRef;
  orv_tUInt32 Filler;
};
static_assert(sizeof(orv_sParam) == 64 && offsetof(orv_sParam, TypeRef) == 56);

/// An attribute definition of any kind. All kinds begin alike.
union orv_uParDef {
  orv_sParam Param;
};
