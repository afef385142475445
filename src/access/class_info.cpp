// What the definitions say about classes and types.
#include "access/class_info.h"

#include <new>
#include <span>
#include <vector>

#include "access/gdh.h"
#include "access/lookup.h"
#include "access/results.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;
using namespace orv::access;

namespace {

using Objects = std::vector<const gdb_sObject*>;
using Attributes = std::vector<gdh_sAttrDef>;

// Levels run from 0, the class asked for, to 19, so an inherited name carries at most 19 prefixes.
constexpr std::size_t kMaxLevels = 20;  ///< A class and its superclasses.
constexpr std::string_view kSuperName = "Super";
constexpr std::string_view kSuperPrefix = "Super.";
// The deepest name must fit its field: 19 times the 6 characters of "Super." is 114, plus a full
// object name with its terminator. Raising kMaxLevels can break this.
static_assert((kMaxLevels - 1) * kSuperPrefix.size() + sizeof(orv_tObjName) <= sizeof(gdh_sAttrDef::attrName));

// Looks up without translation, so the definition object itself is returned. Callers that do not
// need the reason for a failure pass a null sts.
const gdb_sObject* find_definition(orv_tStatus* sts, orv_tOid oid) {
  return vol_OidToObject(sts, oid, gdb_mLo_heldKinds, vol_mTrans_none, cvol_eHint_none);
}

/// The children of a definition object, up to the first that cannot be found.
Objects children_of(orv_tStatus* sts, const gdb_sObject& parent) {
  Objects children;
  if (!has_children(parent)) return children;

  orv_tOid next = parent.g.soid;
  // Siblings form a ring: the walk starts at the first child and follows flink until it is back
  // there. Only the object index changes between steps, because siblings share the parent's
  // volume. A failed lookup also ends the loop and leaves its status in sts.
  while (const gdb_sObject* child = find_definition(sts, next)) {
    children.push_back(child);
    next.oix = child->g.sib.flink;
    if (next == parent.g.soid) break;
  }
  return children;
}

// Drops the status of the address lookup, so callers must take a null result as the failure.
template <class Body>
Body* body_of(const gdb_sObject& object) {
  orv_tStatus ignored = GDH__SUCCESS;
  return static_cast<Body*>(vol_ObjectToAddress(&ignored, &object));
}

/// The attributes that a class itself declares. `cp` may be null.
orv_tStatus get_own_attributes(const gdb_sClass* cp, Attributes& attributes) {
  if (cp == nullptr) return GDH__NOSUCHCLASS;

  const auto* body_definition = db::record_at<gdb_sObject>(cp->bor);
  if (body_definition == nullptr) return GDH__ATTRIBUTE;

  for (const gdb_sObject* object : children_of(nullptr, *body_definition)) {
    // The new entry starts zeroed, which is what leaves flags and attrLevel at 0.
    gdh_sAttrDef& entry = attributes.emplace_back();
    copy_text(entry.attrName, text_of(object->g.f.name.orig));
    entry.attrClass = object->g.cid;
    entry.attr = body_of<orv_uParDef>(*object);
    if (entry.attr == nullptr) return GDH__RTDBNULL;
  }
  return GDH__SUCCESS;
}

// Puts one "Super." per level in front of the name: at level 2, "Description" becomes
// "Super.Super.Description". Level 0 is the class asked for, whose names stay plain.
void mark_inherited(gdh_sAttrDef& entry, std::size_t level) {
  if (level == 0) return;

  // The name is rebuilt in place, so the declared one has to be saved before the field is emptied.
  const gdh_sAttrDef declared = entry;
  entry.attrName[0] = '\0';
  for (std::size_t i = 0; i < level; ++i) append_text(entry.attrName, kSuperPrefix);
  append_text(entry.attrName, declared.attrName);
  entry.flags |= gdh_mAttrDef_Super;
}

/// Appends the attributes of a class that is `level` steps above the one asked for, after those that it inherits.
orv_tStatus expand_attributes(const gdb_sClass* cp, std::size_t level, orv_tOid user, Attributes& all) {
  // Bounds the recursion, which also ends a chain of definitions that loops back on itself.
  if (level == kMaxLevels) return GDH__NOSUCHCLASS;

  Attributes own;
  orv_tStatus sts = get_own_attributes(cp, own);
  if (failed(sts)) return sts;

  // A superclass is recognised only as the first attribute, and only by this name. The entry
  // itself is left out of the result below, since the inherited attributes stand in its place.
  const bool has_super = !own.empty() && own.front().attrName == kSuperName;
  if (has_super && !is_type(own.front().attr->Param.TypeRef)) {
    // Recursing before the own attributes are appended puts the topmost class first. If C inherits
    // from B and B from A, a request for C gives A's entries at level 2, then B's at level 1, then
    // C's. Any failure higher up fails the whole expansion.
    sts = expand_attributes(find_class(nullptr, own.front().attr->Param.TypeRef, user), level + 1, user, all);
    if (failed(sts)) return sts;
  }

  for (gdh_sAttrDef& entry : std::span(own).subspan(has_super ? 1 : 0)) {
    mark_inherited(entry, level);
    all.push_back(entry);
  }
  return GDH__SUCCESS;
}

// Cuts everything up to the last dot, so "Super.Super.X" and "X" both give "X" and can be compared
// across levels.
const char* declared_name(const gdh_sAttrDef& entry) {
  const char* dot = std::strrchr(entry.attrName, '.');
  return dot == nullptr ? entry.attrName : dot + 1;
}

/// Inherited entries come first, so only a later entry can hide one.
void mark_shadowed(Attributes& attributes) {
  // The scan can stop at the first entry without the Super flag, because the entries of the class
  // itself come last and nothing can hide them. With "Super.Super.X", "Super.X" and "X" in the
  // list, the first two are marked.
  for (auto entry = attributes.begin(); entry != attributes.end() && (entry->flags & gdh_mAttrDef_Super); ++entry) {
    const auto same_name = [&](const gdh_sAttrDef& later) {
      return str_NoCaseStrcmp(declared_name(*entry), declared_name(later)) == 0;
    };
    if (std::any_of(entry + 1, attributes.end(), same_name)) entry->flags |= gdh_mAttrDef_Shadowed;
  }
}

// An object that cannot be found counts as not local.
bool is_local_object(orv_tOid oid) {
  const gdb_sObject* object = find_object(nullptr, oid, vol_mTrans_all);
  return object != nullptr && is_local(*object);
}

/// The children of the type `tid` that are of class `cid`, each with its name and, in `body`, its body.
template <class Entry, class Body>
orv_tStatus get_members(orv_tTid tid, orv_tCid cid, Body* Entry::*body, Entry** list, int* rows) try {
  // The member pointer lets one body serve enumerations and masks: it says which field of the
  // entry receives the child's body.
  if (list == nullptr || rows == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* type = find_definition(&sts, cdh_TypeIdToObjid(tid));
  if (type == nullptr) return sts;
  if (!has_children(*type)) return GDH__NOSUCHOBJ;

  *list = nullptr;
  *rows = 0;
  std::vector<Entry> members;
  for (const gdb_sObject* child : children_of(&sts, *type)) {
    // Children of other classes are skipped, so the list may turn out shorter than the number of
    // children.
    if (child->g.cid != cid) continue;

    Entry& entry = members.emplace_back();
    copy_text(entry.Name, text_of(child->g.f.name.orig));
    entry.*body = body_of<Body>(*child);
    if (entry.*body == nullptr) return GDH__RTDBNULL;
  }
  // children_of stops early when a child cannot be found. Its status is tested here so that a
  // partial list is not passed off as complete.
  return ok(sts) ? give_list(members, list, rows, sts) : sts;
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}

}  // namespace

orv_tStatus gdh_GetObjectBodyDef(orv_tCid cid, gdh_sAttrDef** bodydef, int* rows, orv_tOid oid) try {
  if (bodydef == nullptr || rows == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  Attributes attributes;
  // The class itself must already be known on this node. The object oid only helps to find its
  // superclasses.
  const orv_tStatus sts = expand_attributes(db::class_by_id(nullptr, cid), 0, oid, attributes);
  if (failed(sts)) return sts;

  // Shadowing can be judged only on the finished list, since a hiding entry comes after the one it
  // hides.
  mark_shadowed(attributes);
  return give_list(attributes, bodydef, rows, sts);
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}

orv_tStatus gdh_GetTrueObjectBodyDef(orv_tCid cid, gdh_sAttrDef** bodydef, int* rows) try {
  if (bodydef == nullptr || rows == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  Attributes attributes;
  const orv_tStatus sts = get_own_attributes(db::class_by_id(nullptr, cid), attributes);
  return ok(sts) ? give_list(attributes, bodydef, rows, sts) : sts;
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}

orv_tStatus gdh_GetSuperClass(orv_tCid cid, orv_tCid* supercid, orv_tOid oid) {
  if (supercid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  // Without an object there is no node to fetch a class from, so only classes known here are
  // considered.
  const bool may_fetch = oid != orv_cNOid;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sClass* cp = may_fetch ? find_class(&sts, cid, oid) : db::class_by_id(&sts, cid);
  if (cp == nullptr) return sts;
  // The superclass occupies the first attribute slot, and its class identity is stored there as
  // the type.
  if (cp->acount == 0 || !(cp->attr[0].flags & orv_mAdef_superclass)) return GDH__NOSUCHCLASS;

  *supercid = cp->attr[0].tid;
  // For an object that is not local, the superclass is looked up as well, and fetched if missing,
  // so that the caller can go on to use it. The returned status is then that of this lookup.
  if (may_fetch && !is_local_object(oid)) find_class(&sts, *supercid, oid);
  return sts;
}

orv_tStatus gdh_GetSubClassList(orv_tCid cid, orv_tCid* subcid) { return gdh_GetNextSubClass(cid, orv_cNCid, subcid); }

// Searches all class definitions in list order for the next one whose direct superclass is cid. It
// holds no lock across the walk, because each call it makes takes the lock itself.
orv_tStatus gdh_GetNextSubClass(orv_tCid cid, orv_tCid psubcid, orv_tCid* subcid) {
  if (subcid == nullptr) return GDH__BADARG;

  orv_tOid definition;
  // The previous subclass marks the place to resume, so no state is kept between calls. A null
  // psubcid starts at the first class definition.
  orv_tStatus sts = psubcid == orv_cNCid ? gdh_GetClassList(orv_eClass_ClassDef, &definition)
                                         : gdh_GetNextObject(cdh_ClassIdToObjid(psubcid), &definition);
  for (; ok(sts); sts = gdh_GetNextObject(definition, &definition)) {
    const orv_tCid candidate = cdh_ClassObjidToId(definition);
    orv_tCid super = orv_cNCid;
    // The null object keeps this test from fetching classes. A candidate without a superclass
    // merely fails it and the walk goes on.
    if (ok(gdh_GetSuperClass(candidate, &super, orv_cNOid)) && super == cid) {
      *subcid = candidate;
      return GDH__SUCCESS;
    }
  }
  return GDH__NOSUCHCLASS;
}

orv_tStatus gdh_GetEnumValueDef(orv_tTid tid, gdh_sValueDef** vd, int* rows) {
  return get_members(tid, orv_eClass_Value, &gdh_sValueDef::Value, vd, rows);
}

orv_tStatus gdh_GetMaskBitDef(orv_tTid tid, gdh_sBitDef** bd, int* rows) {
  return get_members(tid, orv_eClass_Bit, &gdh_sBitDef::Bit, bd, rows);
}

orv_tStatus gdh_TidToType(orv_tTid tid, orv_eType* type) {
  if (type == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  // Accepts only a type object held locally; an alias or mount object left untranslated is refused
  // with GDH__BADOBJTYPE.
  const gdb_sObject* object = find_native_object(&sts, cdh_TypeIdToObjid(tid), gdb_mLo_localKinds, vol_mTrans_all);
  if (object == nullptr) return sts;

  const auto* definition = body_of<orv_sType>(*object);
  if (definition == nullptr) return GDH__RTDBNULL;

  *type = static_cast<orv_eType>(definition->Type);
  return sts;
}
