// Turning the definition objects of class volumes into class records.
#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "base/text.h"
#include "classes/identities.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

// Turns objects loaded from volumes into entries of the shared class records, in stages. Linking
// an object puts it in the list of its class; in a class volume it also notes definition objects
// in the record of the class that they define, and brings their bodies into this node's byte
// order. Linking a class then sizes its record and fills one entry per attribute from those
// bodies, so the definitions have to be linked first. A last stage points attributes that embed a
// class at that class's record.
constexpr Module kModule{"rt_mvol"};

// The words of a definition that are stored in the volume's byte order. `NumOfObjBodies` and a body's `Flags` are not
// among them: stored volumes depend on that.
constexpr std::size_t kClassWords[] = {offsetof(orv_sClassDef, Editor), offsetof(orv_sClassDef, Method),
                                       offsetof(orv_sClassDef, Flags), offsetof(orv_sClassDef, PopEditor)};
constexpr std::size_t kBodyWords[] = {offsetof(orv_sObjBodyDef, NumOfParams), offsetof(orv_sObjBodyDef, Size),
                                      offsetof(orv_sObjBodyDef, NextAix)};

/// The words that all attribute definitions have, and then one of their own.
constexpr std::array<std::size_t, 7> attribute_words(std::size_t own) {
  // `own` stands last because `decode` takes the last entry as the highest offset when it checks
  // the size of a body.
  return {offsetof(orv_sParInfo, Type),
          offsetof(orv_sParInfo, Offset),
          offsetof(orv_sParInfo, Size),
          offsetof(orv_sParInfo, Flags),
          offsetof(orv_sParInfo, Elements),
          offsetof(orv_sParInfo, ParamIndex),
          own};
}
constexpr std::size_t kXRefTypeOffset = 152;
constexpr auto kParamWords = attribute_words(offsetof(orv_sParam, TypeRef));
// The last word lies at 152, so `decode` asks for a body of at least 152 + 4 = 156 bytes.
constexpr auto kXRefWords = attribute_words(kXRefTypeOffset);

bool is_named(const gdb_sObject& object, std::string_view upper_case) {
  return text_of(object.g.f.name.norm) == upper_case;
}

/// Brings the 32-bit `words`, given by rising offset, into this node's byte order. False if the body lacks them.
bool decode(const gdb_sVolume& volume, gdb_sObject& object, std::span<const std::size_t> words) {
  // Little-endian volumes pass without a look at the body, so a caller that needs one has to test
  // for it itself.
  if ((volume.u.n.format & co_mFormat_bo) == co_eBO_little) return true;

  char* body = body_at<char>(object.u.n.body);
  if (body == nullptr || object.g.size < words.back() + sizeof(orv_tUInt32)) return false;

  // Reversing the same bytes twice restores them, so a body may pass here only once.
  for (const std::size_t offset : words) std::reverse(body + offset, body + offset + sizeof(orv_tUInt32));
  object.u.n.flags |= gdb_mNo_bodyDecoded;
  return true;
}

// The class id is derived from the definition's own identifier, not from its `g.cid`, which only
// says what kind of definition it is. Finding or adding lets the definitions and the objects of a
// class arrive in any order.
gdb_sClass& class_defined_by(const gdb_sObject& definition) {
  orv_tStatus sts = MVOL__SUCCESS;
  gdb_sClass* cp = gdb_AddClass(&sts, cdh_ClassObjidToId(definition.g.oid), gdb_mAdd_findOrAdd);
  if (cp == nullptr) kModule.bugcheck(sts, "add classdef object");
  return *cp;
}

// A second definition of the same class is reported on standard output and then replaces the
// first.
void note_class_definition(const gdb_sObject& definition) {
  gdb_sClass& cp = class_defined_by(definition);
  if (cp.cor != pool_cNRef) std::printf("scp->cor != pool_cNRef, %s\n", definition.g.f.name.orig);
  if (cp.cbr != pool_cNRef) std::printf("scp->cbr != pool_cNRef, %s\n", definition.g.f.name.orig);

  cp.cor = reference_of(&definition);
  cp.cbr = definition.u.n.body;
}

void note_body_definition(const gdb_sObject& definition) {
  gdb_sClass& cp = class_defined_by(definition);
  cp.bor = reference_of(&definition);
  cp.bbr = definition.u.n.body;
}

/// Takes in any object of a class volume. False if it is a definition whose body cannot be decoded.
bool absorb(const gdb_sVolume& volume, gdb_sObject& object) {
  const bool has_body = object.u.n.body != pool_cNRef;

  switch (object.g.cid) {
    case orv_eClass_ClassDef: {
      note_class_definition(object);
      return decode(volume, object, kClassWords);
    }

    case orv_eClass_ObjBodyDef:
      // Left out before it is noted, so that it cannot take the place of the runtime body in `bor`
      // and `bbr`.
      if (is_named(object, "DEVBODY")) return true;
      note_body_definition(object);
      return decode(volume, object, kBodyWords);

    case orv_eClass_Param:
    case orv_eClass_Input:
    case orv_eClass_Output:
    case orv_eClass_Intern:
    // `has_body` matters for little-endian volumes, where `decode` would accept an attribute
    // without a body.
    case orv_eClass_Buffer: return has_body && decode(volume, object, kParamWords);

    case orv_eClass_ObjXRef:
    case orv_eClass_AttrXRef: return has_body && decode(volume, object, kXRefWords);

    default: return true;
  }
}

gdb_sAttribute entry_for(const gdb_sObject& definition, const orv_sParInfo& info) {
  // An indirect attribute occupies one pool reference per element, whatever `Size` says: at offset
  // 16 with 3 elements of 8 bytes each, its last byte is 16 + 24 - 1 = 39.
  const orv_tUInt32 stored_size = is_indirect(info.Flags) ? info.Elements * sizeof(pool_tRef) : info.Size;
  return {.aor = reference_of(&definition),
          .abr = definition.u.n.body,
          .flags = info.Flags,
          .type = info.Type,
          .offs = info.Offset,
          .size = info.Size,
          .elem = info.Elements,
          .moffset = info.Offset + stored_size - 1,
          .aix = aix_of(definition),
          .tid = type_ref_of(definition)};
}

// Needs `bor` and `cor` to be set, and `acount` to match the allocated entries, since the span of
// entries is made from it.
void fill_attributes(gdb_sClass& cp) {
  const std::span<gdb_sAttribute> entries = attributes_of(cp);
  orv_tUInt32 count = 0;

  for (const gdb_sObject* definition : children_of(*record_at<gdb_sObject>(cp.bor))) {
    const orv_sParam* param = definition_in(*definition);
    if (param == nullptr) kModule.bugcheck(MVOL__NOBODYDEF, "body missing");
    // The children have to come in the order of their `ParamIndex`, without gaps, because the
    // index is also the position in `attr`.
    kModule.require(param->Info.ParamIndex == count, "i == count");
    kModule.require(count < cp.acount, "count == cp->acount");

    entries[count] = entry_for(*definition, param->Info);
    // Compares last bytes: an attribute ending at 19 may be followed by one ending at 23, but not
    // by one ending at 19 or below.
    if (count > 0 && entries[count - 1].moffset >= entries[count].moffset) {
      std::printf("---   Class: %s, Attribute: %s\n", record_at<gdb_sObject>(cp.cor)->g.f.name.orig,
                  definition->g.f.name.orig);
      kModule.assertion_failed("cp->attr[i - 1].moffset < cp->attr[i].moffset");
    }
    ++count;
  }
  kModule.require(count == cp.acount, "count == cp->acount");
}

}  // namespace

namespace orv::db {

// Alias clients are listed under the alias class, whatever class they carry themselves. Linking
// and stepping both use this, so that they look in the same list.
orv_tCid listed_class(const gdb_sObject& object) {
  return (object.g.flags & net_mGo_isAliasClient) ? orv_eClass_Alias : object.g.cid;
}

orv_sParam* definition_in(const gdb_sObject& definition) {
  // A body too small for the common attribute part counts as no definition.
  return definition.g.size < sizeof(orv_sParInfo) ? nullptr : body_at<orv_sParam>(definition.u.n.body);
}

// A body that ends before `Filler` gives the null type instead of a read past its end.
orv_tTid type_ref_of(const gdb_sObject& definition) {
  return definition.g.size < offsetof(orv_sParam, Filler) ? orv_cNTid : definition_in(definition)->TypeRef;
}

}  // namespace orv::db

gdb_sClass* mvol_LinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, orv_tBitMask /*ilink*/) {
  kModule.require(vp->l.flags & gdb_mLv_isNative, "vp->l.flags.b.isNative");

  orv_tStatus result = MVOL__SUCCESS;
  gdb_sClass* cp = gdb_AddClass(&result, listed_class(*op), gdb_mAdd_findOrAdd);
  if (cp == nullptr) kModule.bugcheck(result, "add class");

  const bool in_class_volume = vp->l.flags & gdb_mLv_classvol;
  // Templates get a class record but are neither listed nor absorbed, so steps through the class
  // do not meet them.
  if (in_class_volume && is_named(*op, "TEMPLATE")) return report(sts, MVOL__SUCCESS, cp);

  // The object has a single link for this list; entering it twice would break the chain.
  kModule.require(!(op->u.n.flags & gdb_mNo_inCidList), "!op->u.n.flags.b.inCidList");
  push_back(cp->cid_lh, op->u.n.cid_ll);
  op->u.n.flags |= gdb_mNo_inCidList;

  if (in_class_volume && !absorb(*vp, *op)) return report(sts, GDH__RTDBNULL, nullptr);
  return report(sts, MVOL__SUCCESS, cp);
}

gdb_sClass* mvol_LinkScObject(orv_tStatus* sts, gdb_sVolume* /*vp*/, gdb_sScObject* scp) {
  orv_tStatus result = MVOL__SUCCESS;
  gdb_sClass* cp = gdb_AddClass(&result, scp->cid, gdb_mAdd_findOrAdd);
  if (cp == nullptr) kModule.bugcheck(result, "mvol_LinkScObject add class");

  kModule.require(!(scp->flags & gdb_mSc_inCidList), "!scp->flags.b.inCidList");
  push_back(cp->cid_lh, scp->cid_ll);
  scp->flags |= gdb_mSc_inCidList;
  return report(sts, MVOL__SUCCESS, cp);
}

gdb_sClass* mvol_LinkClass(orv_tStatus* sts, gdb_sClass* cp, orv_tBitMask /*ilink*/) {
  // Null with a success status means that the class lacks its ClassDef or its runtime body, which
  // is no error here.
  if (cp->cor == pool_cNRef || cp->bor == pool_cNRef) return report(sts, MVOL__SUCCESS, nullptr);

  const auto* body = body_at<orv_sObjBodyDef>(cp->bbr);
  if (body == nullptr) kModule.bugcheck(MVOL__NOBODYDEF, "body missing");

  // The record is declared with one attribute entry, so it is added again with room for
  // `NumOfParams`. Work goes on with the returned record, and callers should do the same.
  cp = gdb_ReAddClass(sts, cp, body->NumOfParams);
  if (cp == nullptr) return nullptr;

  cp->size = body->Size;
  cp->acount = body->NumOfParams;
  fill_attributes(*cp);
  return report(sts, MVOL__SUCCESS, cp);
}

// Classes without the `hasSc` mark are returned unchanged. `cr` refers to the record found at this
// moment, so the embedded classes should have been through `mvol_LinkClass` before.
gdb_sClass* mvol_LinkSubClassToAttribute(orv_tStatus* sts, gdb_sClass* cp) {
  if (!cp->hasSc) return report(sts, MVOL__SUCCESS, cp);

  for (gdb_sAttribute& attribute : attributes_of(*cp)) {
    if (!(attribute.flags & orv_mAdef_isclass)) continue;

    const gdb_sClass* embedded = class_by_id(nullptr, attribute.tid);
    if (embedded == nullptr) kModule.bugcheck(GDH__WEIRD, "No sub class");
    attribute.cr = reference_of(embedded);
  }
  return report(sts, MVOL__SUCCESS, cp);
}
