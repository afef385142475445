/*
 * Decides whether a class definition received from another node can be entered in this node's
 * database. The checks only read: they compare the definition with itself, for sizes, indexes,
 * offsets and duplicate names, and with the database, for identities, names and embedded classes.
 * check_definition runs them in order and stops at the first that fails. Body sizes come first,
 * because the layout and recursion checks read the bodies. The database lock must stay held from
 * the check until the objects are made, or its findings may no longer hold.
 */
#include "remote/class_definition.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "base/text.h"
#include "classes/identities.h"
#include "remote/field.h"

namespace orv::remote {
namespace {

/// Far above any real definition object's body; a size that the pool cannot serve would end the process.
constexpr orv_tUInt32 kLargestBody = 4096;

/// A stored body may end before its last word.
constexpr orv_tUInt32 kOptionalTail = 4;

// The object classes that may describe an attribute; has_sound_layout refuses a definition with
// any other.
constexpr orv_tCid kAttributeClasses[] = {orv_eClass_Param,  orv_eClass_Input,   orv_eClass_Output,  orv_eClass_Intern,
                                          orv_eClass_Buffer, orv_eClass_ObjXRef, orv_eClass_AttrXRef};

std::string_view name_of(const net_sGobject& header) { return text_of(header.f.name.norm); }

// For a body of 100 bytes, a stated size of 96 passes and 95 fails.
bool has_room_for(const net_sGobject& header, std::size_t body) { return header.size >= body - kOptionalTail; }

bool has_room_for_bodies(const ClassDefinition& definition) {
  return has_room_for(definition.head.co, sizeof(orv_sClassDef)) &&
         has_room_for(definition.head.bo, sizeof(orv_sObjBodyDef)) &&
         std::ranges::all_of(definition.attributes,
                             [](const net_sGattribute& entry) { return has_room_for(entry.ao, sizeof entry.ab); });
}

/// Whether the database will take `header` for the part `kind` of the class `cid`. It passes over two names.
bool defines(const net_sGobject& header, orv_tCid kind, orv_tCid cid) {
  return header.cid == kind && cdh_ClassObjidToId(header.oid) == cid && name_of(header) != "TEMPLATE" &&
         (kind != orv_eClass_ObjBodyDef || name_of(header) != "DEVBODY");
}

bool has_free_identities(const ClassDefinition& definition) {
  // Starts with the null index and that of the "Class" object, so that no received object can
  // claim either.
  std::set<orv_tOix> taken{orv_cNOix, kClassHierarchy};
  const auto take = [&](const net_sGobject& header) {
    return header.oid.vid == class_volume(definition.cid) && header.size <= kLargestBody &&
           taken.insert(header.oid.oix).second && db::object_by_id(nullptr, header.oid) == nullptr;
  };
  return take(definition.head.co) && take(definition.head.bo) &&
         std::ranges::all_of(definition.attributes, take, &net_sGattribute::ao);
}

// The class name must be unused under the "Class" object of its volume, while attribute names need
// only differ from each other. The set holds views into the definition, which outlives it.
bool has_free_names(const ClassDefinition& definition) {
  const orv_tOid hierarchy{kClassHierarchy, class_volume(definition.cid)};
  if (db::object_by_family(nullptr, {definition.head.co.f.name, hierarchy}) != nullptr) return false;

  std::set<std::string_view> taken;
  return std::ranges::all_of(definition.attributes,
                             [&](const net_sGattribute& entry) { return taken.insert(name_of(entry.ao)).second; });
}

// Attributes must arrive in order, with indexes 0, 1, 2 and so on, and with rising offsets that do
// not overlap. If the first takes bytes 0 to 7, `previous_end` is 8: a second one at offset 6 is
// refused, one at 8 or 12 passes.
bool has_sound_layout(const ClassDefinition& definition) {
  const net_sObjBodyDef& body = definition.head.bb;
  if (body.NumOfParams != definition.attributes.size()) return false;

  orv_tUInt32 index = 0;
  std::uint64_t previous_end = 0;
  for (const auto& [header, parameter] : definition.attributes) {
    const net_sParInfo& info = parameter.Info;
    const Field field{.flags = info.Flags, .offs = info.Offset, .size = info.Size, .elem = info.Elements};
    if (std::ranges::count(kAttributeClasses, header.cid) == 0 || info.ParamIndex != index++) return false;
    if (!field.lies_within(body.Size) || field.offs < previous_end) return false;
    previous_end = field.offs + field.extent();
  }
  return true;
}

/// A class that contains itself, however indirectly, would send the resolution of its attributes round in circles.
bool contains_itself(const ClassDefinition& definition) {
  std::vector<orv_tCid> waiting;
  std::set<orv_tCid> seen;
  const auto follow = [&](orv_mAdef flags, orv_tTid tid) {
    const bool is_entered = db::is_of_class_type(flags, tid) || (flags & orv_mAdef_superclass);
    // A class is queued only the first time it is met, so the walk ends even if classes refer to
    // each other in a circle.
    if (is_entered && seen.insert(tid).second) waiting.push_back(tid);
  };

  for (const net_sGattribute& entry : definition.attributes) follow(entry.ab.Info.Flags, entry.ab.TypeRef);
  while (!waiting.empty()) {
    const gdb_sClass* embedded = db::class_by_id(nullptr, waiting.back());
    waiting.pop_back();
    // A class that is not known here, which can be the new one itself, has no attributes to
    // follow, but its id remains in `seen`.
    if (embedded == nullptr) continue;
    for (const gdb_sAttribute& attribute : db::attributes_of(*embedded)) follow(attribute.flags, attribute.tid);
  }
  return seen.contains(definition.cid);
}

// The name must not be empty, nor belong to a known volume or to an object without a parent.
bool is_free_volume_name(const cdh_sObjName& name) {
  return name.orig[0] != '\0' && db::volume_by_name(nullptr, name) == nullptr &&
         db::object_by_family(nullptr, {name, orv_cNOid}) == nullptr;
}

// The "Class" object must exist already, since new classes are placed under it.
bool takes_classes(const gdb_sVolume& volume) {
  return (volume.l.flags & gdb_mLv_isNative) && (volume.l.flags & gdb_mLv_classvol) &&
         db::object_by_id(nullptr, {kClassHierarchy, volume.g.vid}) != nullptr;
}

}  // namespace

orv_tStatus check_definition(const ClassDefinition& definition) {
  const gdb_sVolume* volume = db::volume_by_id(nullptr, class_volume(definition.cid));
  if (volume != nullptr && !takes_classes(*volume)) return GDH__NOSUCHCLASS;
  if (!has_room_for_bodies(definition)) return GDH__SIZE;

  // The volume's name matters only if the volume is missing here; for one that exists,
  // takes_classes has already decided.
  const bool sound = (volume != nullptr || is_free_volume_name(definition.volume_name)) &&
                     defines(definition.head.co, orv_eClass_ClassDef, definition.cid) &&
                     defines(definition.head.bo, orv_eClass_ObjBodyDef, definition.cid) &&
                     has_free_identities(definition) && has_free_names(definition) && has_sound_layout(definition) &&
                     !contains_itself(definition);
  return sound ? GDH__SUCCESS : NET__XDRFAILED;
}

}  // namespace orv::remote
