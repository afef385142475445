// Identities and attribute references: comparisons, conversions and text forms. Also the records in which object names
// are kept for lookup.
#pragma once

#include <cstddef>

#include "base/types.h"

/// The top byte of a node identity that is part of another identity tells which kind that is.
enum cdh_eVid3 : orv_tUInt8 {
  cdh_eVid3_local = 1,
  cdh_eVid3_subid = 128,
  cdh_eVid3_dlid = 129,
  cdh_eVid3_qid = 130,
};

namespace orv {
constexpr cdh_eVid3 kind_of(orv_tRid rid) { return static_cast<cdh_eVid3>(rid.nid >> 24); }
}  // namespace orv

// Comparisons. An order is -1, 0 or 1: by volume or node first, then by index.

constexpr int cdh_ObjidCompare(orv_tOid a, orv_tOid b) {
  if (a.vid != b.vid) return a.vid < b.vid ? -1 : 1;
  if (a.oix != b.oix) return a.oix < b.oix ? -1 : 1;
  return 0;
}
constexpr orv_tBoolean cdh_ObjidIsEqual(orv_tOid a, orv_tOid b) { return a == b; }
constexpr orv_tBoolean cdh_ObjidIsNotEqual(orv_tOid a, orv_tOid b) { return a != b; }
constexpr orv_tBoolean cdh_ObjidIsNull(orv_tOid oid) { return oid == orv_cNOid; }
constexpr orv_tBoolean cdh_ObjidIsNotNull(orv_tOid oid) { return oid != orv_cNOid; }

constexpr int cdh_RefIdCompare(orv_tRefId a, orv_tRefId b) { return cdh_ObjidCompare({a.rix, a.nid}, {b.rix, b.nid}); }
constexpr orv_tBoolean cdh_RefIdIsEqual(orv_tRefId a, orv_tRefId b) { return a == b; }
constexpr orv_tBoolean cdh_RefIdIsNotEqual(orv_tRefId a, orv_tRefId b) { return a != b; }
constexpr orv_tBoolean cdh_RefIdIsNull(orv_tRefId rid) { return rid == orv_cNRefId; }
constexpr orv_tBoolean cdh_RefIdIsNotNull(orv_tRefId rid) { return rid != orv_cNRefId; }

constexpr int cdh_SubidCompare(orv_tSubid a, orv_tSubid b) { return cdh_RefIdCompare(a, b); }
constexpr orv_tBoolean cdh_SubidIsEqual(orv_tSubid a, orv_tSubid b) { return a == b; }
constexpr orv_tBoolean cdh_SubidIsNotEqual(orv_tSubid a, orv_tSubid b) { return a != b; }
constexpr orv_tBoolean cdh_SubidIsNull(orv_tSubid sid) { return sid == orv_cNRefId; }
constexpr orv_tBoolean cdh_SubidIsNotNull(orv_tSubid sid) { return sid != orv_cNRefId; }

constexpr int cdh_DlidCompare(orv_tDlid a, orv_tDlid b) { return cdh_RefIdCompare(a, b); }
constexpr orv_tBoolean cdh_DlidIsEqual(orv_tDlid a, orv_tDlid b) { return a == b; }
constexpr orv_tBoolean cdh_DlidIsNotEqual(orv_tDlid a, orv_tDlid b) { return a != b; }
constexpr orv_tBoolean cdh_DlidIsNull(orv_tDlid did) { return did == orv_cNRefId; }
constexpr orv_tBoolean cdh_DlidIsNotNull(orv_tDlid did) { return did != orv_cNRefId; }

/// Whether two references name the same bytes. A size of 0 matches any size; bodies and flags are not compared.
constexpr orv_tBoolean cdh_ArefIsEqual(const orv_sAttrRef* a, const orv_sAttrRef* b) {
  if (a->Objid != b->Objid) return false;
  if (a->Flags & b->Flags & orv_mAttrRef_Object) return true;
  return a->Offset == b->Offset && (a->Size == b->Size || a->Size == 0 || b->Size == 0);
}

constexpr orv_tBoolean cdh_IsClassVolume(orv_tVid vid) {
  return (vid >= 1 && vid <= 510) || (vid >= 513 && vid <= 63998) || (vid >= 64000 && vid <= 65278);
}

// Class and type identities, and the identities of their definition objects:
//
//   class or body   volume:16  0  cix:12  bix:3        its object's index   1 0  cix:12  bix:3   0:3  aix:12
//   type            volume:16  1  tyg:4   tix:11       its object's index   1 1  tyg:4   tix:11  0:3  aix:12

namespace orv {

inline constexpr orv_tTid kTypeBit = 1U << 15;  ///< Set in a type's identity, clear in a class's or a body's.
inline constexpr orv_tUInt32 kMaxClassIndex = 0xfff;
inline constexpr orv_tUInt32 kMaxBodyIndex = 7;
inline constexpr orv_tUInt32 kMaxTypeIndex = 0x7ff;
inline constexpr orv_tOix kDefinitionBit = 1U << 31;  ///< Set in the index of every definition object.

constexpr orv_tCid make_cid(orv_tVid volume, orv_tUInt32 cix, orv_tUInt32 bix = 0) {
  return volume << 16 | cix << 3 | bix;
}
constexpr orv_tTid make_tid(orv_tVid volume, orv_tUInt32 tyg, orv_tUInt32 tix) {
  return volume << 16 | kTypeBit | tyg << 11 | tix;
}

constexpr bool is_type(orv_tTid tid) { return (tid & kTypeBit) != 0; }
constexpr orv_tVid class_volume(orv_tTid tid) { return tid >> 16; }
constexpr orv_tUInt32 class_index(orv_tCid cid) { return cid >> 3 & kMaxClassIndex; }
constexpr orv_tUInt32 body_index(orv_tCid cid) { return cid & kMaxBodyIndex; }
constexpr orv_tUInt32 type_group(orv_tTid tid) { return tid >> 11 & 0xf; }

/// The cast word and the disable word each take this much room in front of their attribute.
inline constexpr orv_tUInt32 kAttributeWordRoom = 8;

}  // namespace orv

constexpr orv_tCid cdh_ClassObjidToId(orv_tOid oid) {
  return orv::make_cid(oid.vid, oid.oix >> 18 & orv::kMaxClassIndex);
}

/// The class's own definition object, whatever the body index of `cid`.
constexpr orv_tOid cdh_ClassIdToObjid(orv_tCid cid) {
  return {orv::kDefinitionBit | orv::class_index(cid) << 18, orv::class_volume(cid)};
}

/// A type's object gives the type identity, a class's or a body's object the class body identity.
constexpr orv_tTid cdh_TypeObjidToId(orv_tOid oid) {
  const bool is_class = oid.oix >> 30 == 2;
  return oid.vid << 16 | (is_class ? 0 : orv::kTypeBit) | (oid.oix >> 15 & (orv::kTypeBit - 1));
}

/// A type identity gives the type's object, a class body identity the body's.
constexpr orv_tOid cdh_TypeIdToObjid(orv_tTid tid) { return {orv::kDefinitionBit | tid << 15, orv::class_volume(tid)}; }

constexpr int cdh_TypeIdToIndex(orv_tTid tid) { return static_cast<int>(tid & orv::kMaxTypeIndex); }

// Attribute references.

constexpr orv_sAttrRef cdh_ObjidToAref(orv_tOid oid) { return {.Objid = oid, .Flags = orv_mAttrRef_Object}; }

/// The disable word in front of an attribute.
constexpr orv_sAttrRef cdh_ArefToDisableAref(const orv_sAttrRef* arp) {
  constexpr orv_mAttrRef kDropped = orv_mAttrRef_ObjectAttr | orv_mAttrRef_CastAttr | orv_mAttrRef_DisableAttr;
  return {arp->Objid, arp->Body, arp->Offset - orv::kAttributeWordRoom, sizeof(orv_tDisableAttr),
          arp->Flags & ~kDropped};
}

/// The cast word in front of an attribute, and in front of its disable word if it has one.
constexpr orv_sAttrRef cdh_ArefToCastAref(const orv_sAttrRef* arp) {
  orv_sAttrRef word = cdh_ArefToDisableAref(arp);
  if (arp->Flags & orv_mAttrRef_DisableAttr) word.Offset -= orv::kAttributeWordRoom;
  return word;
}

/// The attribute `inner` of the embedded object `outer`.
constexpr orv_sAttrRef cdh_ArefAdd(const orv_sAttrRef* outer, const orv_sAttrRef* inner) {
  return {outer->Objid, outer->Body, outer->Offset + inner->Offset, inner->Size, inner->Flags};
}

// Writers. `prefix` asks for the leading underscore and letter, `suffix` for a closing ":". The text is cut to the
// `size` bytes of `s`. A writer without a buffer uses one of its own, which lasts until the thread next calls it.

void cdh_ObjectIxToString(char* s, std::size_t size, orv_tOix oix, int prefix);  ///< _X45
void cdh_OidToString(char* s, std::size_t size, orv_tOid oid, int prefix);       ///< _O0.1.2.3:45
char* cdh_ObjidToString(orv_tOid oid, int prefix);
void cdh_ClassIdToString(char* s, std::size_t size, orv_tCid cid, int prefix);  ///< _C0.1:5; a body's gives _C0.1:?5?
void cdh_TypeIdToString(char* s, std::size_t size, orv_tTid tid, int prefix);   ///< _T0.1:1.0.7; a body's _T0.1:0.5.1
void cdh_SubidToString(char* s, std::size_t size, orv_tSubid sid, int prefix);  ///< _S128.0.0.1:3
void cdh_DlidToString(char* s, std::size_t size, orv_tDlid did, int prefix);    ///< _D129.0.0.1:3

/// _A0.1.2.3:45(_T0.1:0.5.1)[12.4], without the brackets if offset and size are 0, and ending at the object if `Body`
/// is.
void cdh_ArefToString(char* s, std::size_t size, const orv_sAttrRef* aref, int prefix);
char* cdh_AttrRefToString(const orv_sAttrRef* aref, int prefix);

/// _V0.1.2.3: `s` may be null.
char* cdh_VolumeIdToString(char* s, std::size_t size, orv_tVid vid, int prefix, int suffix);

/// 000_001_002_003, for file names.
char* cdh_VolumeIdToFnString(char* s, std::size_t size, orv_tVid vid);

/// _N0.1.2.3: `s` may be null. If not, the text is *appended* to it, which takes room for 18 more characters.
char* cdh_NodeIdToString(char* s, orv_tNid nid, int prefix, int suffix);

/// 000_001_002_003_0000002d, for file names. `s` may be null. If not, the text is *appended* to it, which takes room
/// for 24 more characters.
char* cdh_ObjidToFnString(char* s, orv_tOid oid);

// Parsers. The prefix is optional and may be in lower case, and text after the identity is ignored. They give
// CDH__SUCCESS, or the code named and leave the result alone. A null result pointer ends the process.

orv_tStatus cdh_StringToObjid(const char* s, orv_tOid* oid);     ///< CDH__INVCID. Takes the prefix _A too.
orv_tStatus cdh_StringToVolumeId(const char* s, orv_tVid* vid);  ///< CDH__INVVID. Takes _O and _A texts too.
orv_tStatus cdh_StringToClassId(const char* s, orv_tCid* cid);   ///< CDH__INVCID
orv_tStatus cdh_StringToTypeId(const char* s, orv_tTid* tid);    ///< CDH__INVTID, also for type groups above 1.
orv_tStatus cdh_StringToSubid(const char* s, orv_tSubid* sid);   ///< CDH__INVSID
orv_tStatus cdh_StringToDlid(const char* s, orv_tDlid* did);     ///< CDH__INVDID

/// The low 32 bits of a decimal, octal or hexadecimal number, and 0 if there is none. CDH__INVOIX beyond 64 bits.
orv_tStatus cdh_StringToObjectIx(const char* s, orv_tOix* oix);

/// CDH__INVTID for a bad body, else CDH__INVCID. A closed body must be followed by the brackets, and those by nothing.
orv_tStatus cdh_StringToAref(const char* s, orv_sAttrRef* aref);

// Object names.

/// A digest of a name. Names are compared only when their keys agree.
union cdh_uPackName {
  orv_tUInt32 key;
  struct {
    orv_tUInt8 len;
    orv_tUInt8 hash;
    orv_tUInt8 first;
    orv_tUInt8 last;
  } c;
};

namespace orv {

/// Packs a name one upper-case character at a time: `cdh_PackName` packs a whole name.
class NamePacker {
 public:
  void add(char character) {
    const auto code = static_cast<orv_tUInt8>(character);
    if (len_ == 0) first_ = code;
    ++len_;
    last_ = code;
    hash_ = static_cast<orv_tUInt8>(code ^ (hash_ * 3));
  }

  orv_tUInt32 key() const {
    return cdh_uPackName{.c = {.len = len_, .hash = hash_, .first = first_, .last = last_}}.key;
  }

 private:
  orv_tUInt8 len_ = 0;
  orv_tUInt8 hash_ = 0;
  orv_tUInt8 first_ = 0;
  orv_tUInt8 last_ = 0;
};

}  // namespace orv

struct cdh_sObjName {
  orv_tObjName orig;   ///< As written.
  orv_tObjName norm;   ///< In upper case.
  cdh_uPackName pack;  ///< Of `norm`.
};
static_assert(sizeof(cdh_sObjName) == 68 && offsetof(cdh_sObjName, norm) == 32 && offsetof(cdh_sObjName, pack) == 64);

/// The key under which an object is found among the children of its parent.
struct cdh_sFamily {
  cdh_sObjName name;
  orv_tOid poid;
};
static_assert(sizeof(cdh_sFamily) == 76 && offsetof(cdh_sFamily, poid) == 68);

/// The `key` of a name, which callers give in upper case.
orv_tUInt32 cdh_PackName(const char* name);

/// Fills `on` from the first 31 characters of `name`, which may lie in `on` itself, and returns it. Both texts are
/// padded with zeros.
cdh_sObjName* cdh_ObjName(cdh_sObjName* on, const char* name);

/// Fills `f` likewise and returns it.
cdh_sFamily* cdh_Family(cdh_sFamily* f, const char* name, orv_tOid poid);
