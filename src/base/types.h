// The scalar types, strings, identities and times that objects, shared records and messages are made of.
#pragma once

#include <cstddef>
#include <cstdint>

using orv_tBoolean = std::uint32_t;
using orv_tChar = char;
using orv_tInt8 = std::int8_t;
using orv_tInt16 = std::int16_t;
using orv_tInt32 = std::int32_t;
using orv_tInt64 = std::int64_t;
using orv_tUInt8 = std::uint8_t;
using orv_tUInt16 = std::uint16_t;
using orv_tUInt32 = std::uint32_t;
using orv_tUInt64 = std::uint64_t;
using orv_tFloat32 = float;
using orv_tFloat64 = double;
using orv_tEnum = std::int32_t;
using orv_tMask = std::uint32_t;
using orv_tBit = std::uint32_t;
using orv_tBitMask = std::uint32_t;

/// Odd means success; see base/status.h.
using orv_tStatus = std::int32_t;

// Fixed text fields. Their sizes include the terminator; see base/text.h for reading and writing them.
using orv_tString8 = char[8];
using orv_tString16 = char[16];
using orv_tString32 = char[32];
using orv_tString40 = char[40];
using orv_tString80 = char[80];
using orv_tString132 = char[132];
using orv_tString256 = char[256];
using orv_tObjName = char[32];     ///< One segment of an object's name.
using orv_tPgmName = char[32];     ///< An attribute's name in program text.
using orv_tStructName = char[32];  ///< A body's name in program text.
using orv_tFullName = char[200];   ///< An object's name with its volume and path.
using orv_tOName = char[200];      ///< An object's name with its path.
using orv_tAName = char[400];      ///< An attribute's name with its object's.
using orv_tAttrName = char[32];
using orv_tXRef = char[32];
using orv_tGraphName = char[16];
using orv_tPathName = char[64];
using orv_tURL = char[160];
using orv_tFileName = char[456];
using orv_tCmd = char[800];

using orv_tVid = std::uint32_t;  ///< Volume identity, written as its four bytes: 0.1.1.2.
using orv_tNid = std::uint32_t;  ///< Node identity: that of the node's root volume.
using orv_tOix = std::uint32_t;  ///< An object's index in its volume.
using orv_tAix = std::uint32_t;  ///< An attribute's index in its body.
using orv_tCid = std::uint32_t;  ///< Class identity: class volume, class index and body index.
using orv_tTid = std::uint32_t;  ///< Type identity (bit 15 set) or class body identity (bit 15 clear).

using orv_tCastId = orv_tTid;            ///< The cast word in front of an attribute that can be cast.
using orv_tDisableAttr = std::uint32_t;  ///< The word in front of an attribute that can be disabled; 0 is enabled.

using orv_tNodeIndex = std::uint32_t;
using orv_tGeneration = std::uint32_t;
using orv_tVersion = std::uint32_t;
using orv_tOrvVersion = std::uint32_t;
using orv_tProjVersion = std::uint32_t;
using orv_tUserId = std::uint32_t;
using orv_tDbId = std::uint32_t;

/// Object identity.
struct orv_tOid {
  orv_tOix oix;
  orv_tVid vid;

  friend constexpr bool operator==(const orv_tOid&, const orv_tOid&) = default;
};
static_assert(sizeof(orv_tOid) == 8 && offsetof(orv_tOid, vid) == 4);

/// Identity of a subscription or a direct link. The top byte of `nid` tells which.
struct orv_tRid {
  orv_tUInt32 rix;
  orv_tNid nid;

  friend constexpr bool operator==(const orv_tRid&, const orv_tRid&) = default;
};
static_assert(sizeof(orv_tRid) == 8 && offsetof(orv_tRid, nid) == 4);

using orv_mAttrRef = orv_tBitMask;
inline constexpr orv_mAttrRef orv_mAttrRef_Indirect = 1U << 0;    ///< The attribute holds a reference to its value.
inline constexpr orv_mAttrRef orv_mAttrRef_Object = 1U << 1;      ///< A whole object.
inline constexpr orv_mAttrRef orv_mAttrRef_ObjectAttr = 1U << 2;  ///< An attribute that is itself an object.
inline constexpr orv_mAttrRef orv_mAttrRef_Array = 1U << 3;
inline constexpr orv_mAttrRef orv_mAttrRef_Shadowed = 1U << 4;
inline constexpr orv_mAttrRef orv_mAttrRef_CastAttr = 1U << 5;     ///< A cast word precedes the attribute.
inline constexpr orv_mAttrRef orv_mAttrRef_DisableAttr = 1U << 6;  ///< A disable word precedes the attribute.

/// Attribute reference: a range of bytes in an object's body.
struct orv_sAttrRef {
  orv_tOid Objid;
  orv_tCid Body;  ///< The class body that declares the attribute, or 0.
  orv_tUInt32 Offset;
  orv_tUInt32 Size;
  orv_mAttrRef Flags;
};
static_assert(sizeof(orv_sAttrRef) == 24 && offsetof(orv_sAttrRef, Body) == 8 && offsetof(orv_sAttrRef, Flags) == 20);

/// A point in time. Valid when `tv_nsec` is in 0 to 999999999.
struct orv_tTime {
  orv_tInt64 tv_sec;
  orv_tInt64 tv_nsec;

  friend constexpr bool operator==(const orv_tTime&, const orv_tTime&) = default;
};

/// A duration. A negative one carries its sign in both fields.
struct orv_tDeltaTime {
  orv_tInt64 tv_sec;
  orv_tInt64 tv_nsec;

  friend constexpr bool operator==(const orv_tDeltaTime&, const orv_tDeltaTime&) = default;
};
static_assert(sizeof(orv_tTime) == 16 && sizeof(orv_tDeltaTime) == 16);

using orv_tVolumeId = orv_tVid;
using orv_tNodeId = orv_tNid;
using orv_tObjectIx = orv_tOix;
using orv_tObjid = orv_tOid;
using orv_tClassId = orv_tCid;
using orv_tTypeId = orv_tTid;
using orv_tRefId = orv_tRid;
using orv_tSubid = orv_tRid;
using orv_tDlid = orv_tRid;
using orv_tAttrRef = orv_sAttrRef;

// The null value of every identity is all zero.
inline constexpr orv_tStatus orv_cNStatus = 0;
inline constexpr orv_tOid orv_cNOid{}, orv_cNObjid{};
inline constexpr orv_tOix orv_cNOix = 0, orv_cNObjectIx = 0;
inline constexpr orv_tVid orv_cNVid = 0, orv_cNVolumeId = 0;
inline constexpr orv_tNid orv_cNNid = 0, orv_cNNodeId = 0;
inline constexpr orv_tCid orv_cNCid = 0, orv_cNClassId = 0;
inline constexpr orv_tTid orv_cNTid = 0, orv_cNTypeId = 0;
inline constexpr orv_tCastId orv_cNCastId = 0;
inline constexpr orv_tDisableAttr orv_cNDisableAttr = 0;
inline constexpr orv_tRefId orv_cNRefId{};
inline constexpr orv_sAttrRef orv_cNAttrRef{};
