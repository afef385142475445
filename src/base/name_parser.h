// Splitting the name of an object or an attribute into its parts, and deriving one name from another.
#pragma once

#include "base/cdh.h"
#include "base/types.h"

/// The parts that a parsed name had, or that a name to be built shall have.
using cdh_mName = orv_tBitMask;
inline constexpr cdh_mName cdh_mName_volume = 1U << 0;
inline constexpr cdh_mName cdh_mName_path = 1U << 1;  ///< More than one object segment.
inline constexpr cdh_mName cdh_mName_object = 1U << 2;
inline constexpr cdh_mName cdh_mName_bodyId = 1U << 3;
inline constexpr cdh_mName cdh_mName_bodyName = 1U << 4;
inline constexpr cdh_mName cdh_mName_attribute = 1U << 5;
inline constexpr cdh_mName cdh_mName_index = 1U << 6;  ///< An element index, or an offset and a size.
inline constexpr cdh_mName cdh_mName_escapeYtl = 1U << 7;
inline constexpr cdh_mName cdh_mName_separator = 1U << 8;
inline constexpr cdh_mName cdh_mName_idString = 1U << 9;  ///< An identity text: see `eId` and `uId`.
inline constexpr cdh_mName cdh_mName_parent = 1U << 10;   ///< Relative to `poid`.
inline constexpr cdh_mName cdh_mName_ref = 1U << 11;
inline constexpr cdh_mName cdh_mName_trueAttr = 1U << 12;

// The three fields of the word. The last two are numbers, which only the building of names uses.
inline constexpr cdh_mName cdh_mName_bits = 0x0000ffff;
inline constexpr cdh_mName cdh_mName_form = 0x00ff0000;
inline constexpr cdh_mName cdh_mName_fallback = 0xff000000;

using cdh_mParseName = orv_tBitMask;
inline constexpr cdh_mParseName cdh_mParseName_ascii_7 = 1U << 0;  ///< Fold accented letters to plain ones.

/// The kind of an identity text.
enum cdh_eId : orv_tUInt32 {
  cdh_eId__ = 0,  ///< No identity text.
  cdh_eId_objectIx = 1,
  cdh_eId_objid = 2,
  cdh_eId_classId = 3,
  cdh_eId_volumeId = 4,
  cdh_eId_typeId = 5,
  cdh_eId_subid = 6,
  cdh_eId_dlid = 7,
  cdh_eId_aref = 8,
};

union cdh_uId {
  orv_sAttrRef aref;  ///< Its `Objid` is `oid`. The parser leaves its `Flags` 0.
  orv_tOix oix;
  orv_tOid oid;
  orv_tCid cid;
  orv_tVid vid;
  orv_tTid tid;
  orv_tSubid sid;
  orv_tDlid did;
};
static_assert(sizeof(cdh_uId) == 24);

namespace orv {
/// The longest name, in characters, that the parser takes.
inline constexpr std::size_t kMaxNameLength = 255;
inline constexpr unsigned kMaxObjectSegments = 20;
inline constexpr unsigned kMaxBodySegments = 10;
inline constexpr unsigned kMaxAttributeSegments = 20;
}  // namespace orv

/// A name in its parts. The `poid` of each segment is left null, for the lookup to fill.
struct cdh_sParseName {
  orv_tOid poid;  ///< The parent that was passed in, or the identity in front of the first "-".
  cdh_mParseName parseFlags;
  cdh_mName flags;
  void* ohp;  ///< Null after parsing; for the caller's use.

  cdh_eId eId;
  cdh_uId uId;
  orv_tTid bid;  ///< The body of an attribute reference text.
  orv_tUInt32 offset;
  orv_tUInt32 size;

  orv_tUInt32 nObject;
  orv_tUInt32 nAttribute;
  orv_tUInt32 nBody;
  cdh_sFamily volume;
  cdh_sFamily object[orv::kMaxObjectSegments];  ///< From the root down.
  cdh_sFamily body[orv::kMaxBodySegments];
  cdh_sFamily attribute[orv::kMaxAttributeSegments];
  orv_tUInt32 index[orv::kMaxAttributeSegments];
  orv_tBoolean hasIndex[orv::kMaxAttributeSegments];
};

/// Parses `name`, relative to `poid` unless that is null, into `pn`, which needs no initialising; of the segment arrays
/// it writes, and clears, only the entries that it counts. The forms are:
///
///     Vol:Plant-Motor1.Speed[2]      .Value      _O0.1.2.3:45-Child.Value      _C0.1:5 (or any other identity text)
///     _A0.1.2.3:45(_T0.1:0.5.1)[12.4]            _A0.1.2.3:45(Vol:Class-Body)Speed[2]
///
/// Returns `pn`, or null with the code of an identity parser or one of these:
/// - CDH__NAMELEN for 256 characters or more, CDH__SEGLEN for a segment of 32 or more, CDH__NONAME for none
/// - CDH__INVCHAR, with a line on standard output; CDH__INVIDCHAR for the wrong kind of identity text
/// - CDH__INVTYPENAME or CDH__INVATTRNAME for an empty segment, CDH__INVSYNTAX for too many segments
/// - CDH__INVATTRINDEX for a number that is missing or above 65535
///
/// Takes no lock and allocates nothing.
cdh_sParseName* cdh_ParseName(orv_tStatus* sts, cdh_sParseName* pn, orv_tOid poid, const char* name,
                              cdh_mParseName flags);

/// Copies `s` to `t` with "_" for each character that a name may not hold, or "O" for the first. A null `s` converts
/// `t` in place. Returns `t`, which may be null.
char* cdh_StringToObjectName(char* t, const char* s);

/// The name after `s` in its series: Obj009 gives Obj010. `t` is an `orv_tObjName`, and is left alone on CDH__NONAME
/// (no trailing digits) and CDH__NAMELEN.
orv_tStatus cdh_NextObjectName(char* t, const char* s);

// These copy part of a name. The output needs room for all of the input, and may be the input itself.

/// The last `segments` segments of a path; all of it if it has no more, or if `segments` is below 1.
void cdh_CutNameSegments(char* outname, const char* name, int segments);

/// `in` without any leading "Super.".
void cdh_SuppressSuper(char* out, const char* in);

/// `in` without any "Super." at all.
void cdh_SuppressSuperAll(char* out, const char* in);
