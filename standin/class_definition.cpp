#include "standin/class_definition.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "io/methods.h"

namespace standin {
namespace {

constexpr orv_mClassDef kIoKinds = orv_mClassDef_IOAgent | orv_mClassDef_IORack | orv_mClassDef_IOCard;

/// The kind of I/O object that has `action`, such as "IoCardRead", as its flag; 0 for a name that is no action. The
/// runtime looks up these names only, so that any other would bind nothing.
orv_mClassDef kind_of_action(std::string_view action) {
  constexpr std::pair<std::string_view, orv_mClassDef> kKinds[] = {
      {"IoAgent", orv_mClassDef_IOAgent}, {"IoRack", orv_mClassDef_IORack}, {"IoCard", orv_mClassDef_IOCard}};
  constexpr std::string_view kActions[] = {"Init", "Close", "Read", "Write", "Swap"};

  for (const auto& [prefix, flag] : kKinds) {
    if (action.starts_with(prefix) && std::ranges::find(kActions, action.substr(prefix.size())) != std::end(kActions)) {
      return flag;
    }
  }
  return 0;
}

/// Completes `attribute` of `host` as an object of the class that its record stands for.
void embed(ClassDefinition& host, Attribute& attribute) {
  const std::string name = host.name + "." + attribute.name;
  const ClassDefinition* part =
      attribute.type != 0 ? host.classes->find(attribute.type) : host.classes->find(*attribute.record);
  if (part == nullptr) throw DescriptionError(name, "its class has no definition");
  if (part->initial_body.size() * attribute.elements != attribute.size)
    throw DescriptionError(name, "its size is not that of class " + part->name);

  attribute.type = attribute.type_ref = part->cid;
  attribute.flags |= orv_mAdef_isclass;
  if (attribute.name == "Super") {
    attribute.flags |= orv_mAdef_superclass;
    host.flags |= part->flags & kIoKinds;
  }

  auto element = host.initial_body.begin() + attribute.offset;
  for (orv_tUInt32 i = 0; i < attribute.elements; ++i) element = std::ranges::copy(part->initial_body, element).out;
}

}  // namespace

Attribute Attribute::as(orv_eType base, orv_tTid named) const {
  Attribute attribute = *this;
  attribute.type = base;
  attribute.type_ref = named != 0 ? named : attribute.type;
  attribute.record.reset();
  return attribute;
}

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
    if (std::ranges::count(attributes, attribute.name, &Attribute::name) != 0)
      throw DescriptionError(name + "." + attribute.name, "the attribute is defined twice");
    if (attribute.record) embed(*this, attribute);
    attributes.push_back(std::move(attribute));
  }
  std::ranges::sort(attributes, {}, &Attribute::offset);
  return *this;
}

ClassDefinition& ClassDefinition::flagged(orv_mClassDef more) {
  flags |= more;
  return *this;
}

ClassDefinition& ClassDefinition::method(const std::string& action, const std::string& row) {
  const orv_mClassDef kind = kind_of_action(action);
  if (kind == 0) throw DescriptionError(name, action + " is no action of an agent, a rack or a card");

  methods.emplace_back(action, (row.empty() ? name : row) + "-" + action);
  return flagged(kind);
}

ClassDefinition& ClassDefinition::driven_by(const orv_sMethodBinding* list, const std::string& row) {
  for (; list->MethodName[0] != '\0'; ++list) method(list->MethodName, row);
  return *this;
}

ClassDefinition& Classes::define(std::string name, orv_tCid cid, std::size_t size) {
  if (const ClassDefinition* other = find(cid)) throw DescriptionError(name, "its identity is that of " + other->name);

  return classes_[cid] = {
             .name = std::move(name), .cid = cid, .initial_body = std::vector<std::uint8_t>(size), .classes = this};
}

const ClassDefinition* Classes::find(orv_tCid cid) const {
  const auto found = classes_.find(cid);
  return found == classes_.end() ? nullptr : &found->second;
}

const ClassDefinition* Classes::find(std::type_index record) const {
  const auto found = by_record_.find(record);
  return found == by_record_.end() ? nullptr : find(found->second);
}

}  // namespace standin
