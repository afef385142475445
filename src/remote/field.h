// An attribute as the conversions see it, whichever node's version of a class it comes from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/cdh.h"
#include "db/gdb.h"

namespace orv::remote {

struct Field {
  orv_tAix aix;
  orv_mAdef flags;
  orv_eType type;
  orv_tCid cid;  ///< If it is an object.
  orv_tUInt32 offs;
  orv_tUInt32 size;
  orv_tUInt32 elem;

  bool is_object() const { return db::is_of_class_type(flags, cid); }
  bool is_pointer() const { return (flags & orv_mAdef_pointer) != 0; }
  bool is_indirect() const { return db::is_indirect(flags); }

  /// What another node says of an attribute is believed only if this holds, for the size of the body around it.
  bool lies_within(std::uint64_t body_size) const { return elem > 0 && size >= elem && offs + extent() <= body_size; }

  /// The bytes of one value.
  orv_tUInt32 value_size() const { return size / elem; }

  /// The bytes that one element, and all of them, take up in the body.
  orv_tUInt32 stride() const { return is_indirect() ? sizeof(pool_tRef) : value_size(); }
  std::uint64_t extent() const { return std::uint64_t{elem} * stride(); }
};

inline Field field_of(const gdb_sAttribute& own) {
  return {own.aix, own.flags, own.type, own.tid, own.offs, own.size, own.elem};
}

inline Field field_of(const net_sCattribute& other) {
  return {other.aix, other.flags, other.type, other.type, other.offs, other.size, other.elem};
}

using db::attributes_of;
inline std::span<const net_sCattribute> attributes_of(const gdb_sCclass& version) {
  return {version.attr, version.acount};
}

/// The place of the partner of `field` in another version of its class: the first attribute with its index, provided
/// that it lies in the body and that both are values, or objects of one class.
template <class Class>
std::optional<orv_tUInt32> partner_index(const Field& field, const Class& version) {
  const auto attributes = attributes_of(version);
  for (orv_tUInt32 i = 0; i < attributes.size(); ++i) {
    if (attributes[i].aix != field.aix) continue;

    const Field other = field_of(attributes[i]);
    const bool same_kind = field.is_object() ? other.is_object() && other.cid == field.cid : !other.is_object();
    if (!same_kind || !other.lies_within(version.size)) break;
    return i;
  }
  return std::nullopt;
}

}  // namespace orv::remote
