/*
 * Builds class and type definitions and throws a `DescriptionError` where one contradicts another
 * or the C++ record behind it. `define` registers a class with a zeroed body; `with` then checks
 * each attribute's place and copies the initial body of an embedded class into it. That copy is
 * made once, so the embedded class needs its initial values, and a superclass its I/O kind, before
 * the host's `with`. Binding a method also sets the flag of the I/O kind.
 */
#include "standin/class_definition.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/attribute_value.h"
#include "base/cdh.h"
#include "base/name_parser.h"
#include "base/str.h"
#include "io/methods.h"

namespace standin {
namespace {

/// The kind of I/O object that has `action`, such as "IoCardRead", as its flag; 0 for a name that is no action. The
/// runtime looks up these names only, so that any other would bind nothing.
orv_mClassDef kind_of_action(std::string_view action) {
  constexpr std::pair<std::string_view, orv_mClassDef> kKinds[] = {
      {"IoAgent", orv_mClassDef_IOAgent}, {"IoRack", orv_mClassDef_IORack}, {"IoCard", orv_mClassDef_IOCard}};
  constexpr std::string_view kActions[] = {"Init", "Close", "Read", "Write", "Swap"};

  for (const auto& [prefix, flag] : kKinds) {
    // "IoCardRead" leaves "Read" after its prefix, which is listed; "IoCardread" leaves "read",
    // and the result is 0.
    if (action.starts_with(prefix) && std::ranges::find(kActions, action.substr(prefix.size())) != std::end(kActions)) {
      return flag;
    }
  }
  return 0;
}

/// Completes `attribute` of `host` as an object of the class that its record stands for.
void embed(ClassDefinition& host, Attribute& attribute) {
  const std::string name = host.name + "." + attribute.name;
  // A type set by `of_class` goes before the record, which may stand for another class.
  const ClassDefinition* part =
      attribute.type != 0 ? host.classes->find(attribute.type) : host.classes->find(*attribute.record);
  if (part == nullptr) throw DescriptionError(name, "its class has no definition");
  // Three elements of a class with a 16-byte body must take 48 bytes, or the copies below would
  // not fit the member.
  if (part->initial_body.size() * attribute.elements != attribute.size)
    throw DescriptionError(name, "its size is not that of class " + part->name);

  attribute.type = attribute.type_ref = part->cid;
  attribute.flags |= orv_mAdef_isclass;
  if (attribute.name == "Super") {
    attribute.flags |= orv_mAdef_superclass;
    host.flags |= part->flags & kIoKinds;
  }

  auto element = host.initial_body.begin() + attribute.offset;
  // Each copy returns where it ended, which is where the next element starts. `check_place` has
  // already kept this within the body.
  for (orv_tUInt32 i = 0; i < attribute.elements; ++i) element = std::ranges::copy(part->initial_body, element).out;
}

/// The bytes that the attribute takes in the body: a pointer attribute holds references, whatever it points at.
orv_tUInt32 footprint(const Attribute& attribute) {
  const orv_sParInfo info{.Size = attribute.size, .Flags = attribute.flags, .Elements = attribute.elements};
  return cdh_AttrSize(&info);
}

/// Throws unless `attribute` lies within the body and its member is as large as its type says. A member whose type
/// named by hand is larger or smaller than the member itself would have its neighbours read and written as its value.
void check_place(const ClassDefinition& host, const Attribute& attribute) {
  const std::string name = host.name + "." + attribute.name;
  // The sum is in 64 bits, since offset 4,294,967,292 and 8 bytes would wrap to 4 in 32 bits and
  // pass.
  const std::uint64_t end = std::uint64_t{attribute.offset} + footprint(attribute);
  if (end > host.initial_body.size()) {
    throw DescriptionError(name, "it ends at byte " + std::to_string(end) + ", beyond the body of class " + host.name +
                                     ", which has " + std::to_string(host.initial_body.size()));
  }

  // The size of an embedded object is checked in `embed`, and that of a pointer attribute counts
  // the values pointed at, not the member.
  if (attribute.record || (attribute.flags & orv_mAdef_pointer) != 0) return;
  const auto unit = static_cast<orv_tUInt32>(cdh_TypeToSize(static_cast<orv_eType>(attribute.type)));
  // A unit of 0 leaves nothing to compare. Three `Int32` elements have 12 bytes; declared as
  // `Float64` they would need 24, and this throws.
  if (unit != 0 && attribute.size != unit * attribute.elements) {
    throw DescriptionError(name, "its member has " + std::to_string(attribute.size) + " bytes, and its type takes " +
                                     std::to_string(unit * attribute.elements));
  }
}

/// Throws if two attributes share a byte; `attributes` are by rising offset.
void check_overlaps(const ClassDefinition& host) {
  // Neighbours suffice: if each attribute ends at or before the next offset, it cannot reach a
  // later one. One at 4 with 4 bytes ends at 8, so a next offset of 6 throws and 8 does not.
  const auto overlapping = std::ranges::adjacent_find(
      host.attributes, [](const Attribute& a, const Attribute& b) { return a.offset + footprint(a) > b.offset; });
  if (overlapping != host.attributes.end())
    throw DescriptionError(host.name + "." + overlapping[1].name, "it overlaps " + host.name + "." + overlapping->name);
}

/// A class's identity names its class volume and its index there; a body index or the mark of a type has no place in
/// it, and would give two classes one definition object.
bool is_class_identity(orv_tCid cid) {
  return cdh_IsClassVolume(orv::class_volume(cid)) && !orv::is_type(cid) && orv::class_index(cid) != 0 &&
         orv::body_index(cid) == 0;
}

}  // namespace

bool is_valid_segment(const std::string& name) {
  cdh_sParseName parsed;
  orv_tStatus sts = 0;
  // The parser must find a single segment and give back the same text, so a name that it would
  // split or alter is refused.
  return cdh_ParseName(&sts, &parsed, orv_cNObjid, name.c_str(), 0) != nullptr && parsed.nObject == 1 &&
         name == parsed.object[0].name.orig;
}

std::string in_upper_case(std::string name) {
  str_ToUpper(name.data(), name.c_str());
  return name;
}

Attribute Attribute::as(orv_eType base, orv_tTid named) const {
  Attribute attribute = *this;
  attribute.type = base;
  attribute.type_ref = named != 0 ? named : attribute.type;
  // Without a record `with` no longer embeds the attribute, which now counts as a plain value of
  // the base type.
  attribute.record.reset();
  return attribute;
}

// The record stays set, because `with` embeds only attributes that have one; `embed` then looks
// the class up by `cid`.
Attribute Attribute::of_class(orv_tCid cid) const {
  Attribute attribute = *this;
  attribute.type = cid;
  return attribute;
}

Attribute Attribute::flagged(orv_mAdef more) const {
  Attribute attribute = *this;
  attribute.flags |= more;
  return attribute;
}

ClassDefinition& ClassDefinition::with(std::vector<Attribute> more) {
  for (Attribute& attribute : more) {
    const auto same_name = [&](const Attribute& other) { return orv::equal_in_upper_case(other.name, attribute.name); };
    if (std::ranges::any_of(attributes, same_name))
      throw DescriptionError(name + "." + attribute.name, "the attribute is defined twice");
    // Must come before `embed`, which writes into the body at the attribute's offset.
    check_place(*this, attribute);
    if (attribute.record) embed(*this, attribute);
    attributes.push_back(std::move(attribute));
  }
  std::ranges::sort(attributes, {}, &Attribute::offset);
  check_overlaps(*this);
  return *this;
}

ClassDefinition& ClassDefinition::flagged(orv_mClassDef more) {
  flags |= more;
  return *this;
}

ClassDefinition& ClassDefinition::method(const std::string& action, const std::string& row) {
  const orv_mClassDef kind = kind_of_action(action);
  if (kind == 0) throw DescriptionError(name, action + " is no action of an agent, a rack or a card");
  if (std::ranges::count(methods, action, &decltype(methods)::value_type::first) != 0)
    throw DescriptionError(name, action + " is bound twice");

  // In a class `Ai` without a `row`, "IoCardRead" becomes "Ai-IoCardRead".
  methods.emplace_back(action, (row.empty() ? name : row) + "-" + action);
  return flagged(kind);
}

ClassDefinition& ClassDefinition::driven_by(const orv_sMethodBinding* list, const std::string& row) {
  // The list has no count: an entry with an empty name ends it.
  for (; list->MethodName[0] != '\0'; ++list) method(list->MethodName, row);
  return *this;
}

ClassDefinition& Classes::define(std::string name, orv_tCid cid, std::size_t size) {
  if (!is_valid_segment(name)) throw DescriptionError(name, "not a valid class name");
  if (!is_class_identity(cid)) throw DescriptionError(name, "not a valid class identity");
  if (const ClassDefinition* other = find(cid)) throw DescriptionError(name, "its identity is that of " + other->name);
  for (const auto& [other_cid, other] : classes_) {
    if (orv::equal_in_upper_case(other.name, name))
      throw DescriptionError(name, "its name is that of class " + other.name);
  }

  // A map does not move its elements, so the returned reference and the pointers from `find`
  // survive later definitions. `embed` looks classes up through the stored `this`.
  return classes_[cid] = {
             .name = std::move(name), .cid = cid, .initial_body = std::vector<std::uint8_t>(size), .classes = this};
}

void Classes::define_type(TypeDefinition type) {
  if (!is_valid_segment(type.name)) throw DescriptionError(type.name, "not a valid type name");
  if (!orv::is_type(type.tid) || !cdh_IsClassVolume(orv::class_volume(type.tid)) || type.tid <= orv_eType_)
    throw DescriptionError(type.name, "not a valid type identity, or that of a base type");
  if (type.base != orv_eType_Enum && type.base != orv_eType_Mask)
    throw DescriptionError(type.name, "a defined type is an enumeration or a mask");
  for (auto value = type.values.begin(); value != type.values.end(); ++value) {
    const std::string& value_name = value->first;
    if (!is_valid_segment(value_name)) throw DescriptionError(type.name + "." + value_name, "not a valid value name");
    const auto same_name = [&](const auto& other) { return orv::equal_in_upper_case(other.first, value_name); };
    // Compares with the earlier values only, so that a value does not match itself. Two names may
    // have the same number.
    if (std::any_of(type.values.begin(), value, same_name))
      throw DescriptionError(type.name + "." + value_name, "the value is defined twice");
  }
  for (const TypeDefinition& other : types_) {
    if (other.tid == type.tid) throw DescriptionError(type.name, "its identity is that of " + other.name);
    if (orv::equal_in_upper_case(other.name, type.name))
      throw DescriptionError(type.name, "its name is that of type " + other.name);
  }
  types_.push_back(std::move(type));
}

const ClassDefinition* Classes::find(orv_tCid cid) const {
  const auto found = classes_.find(cid);
  return found == classes_.end() ? nullptr : &found->second;
}

// A class defined by size alone is not found here, as only the template `define` records a C++
// type.
const ClassDefinition* Classes::find(std::type_index record) const {
  const auto found = by_record_.find(record);
  return found == by_record_.end() ? nullptr : find(found->second);
}

}  // namespace standin
