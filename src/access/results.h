// Handing names, lists and optional outputs to the callers of the access API; not for use outside it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/codes.h"
#include "base/types.h"

namespace orv::access {

/// Writes an output that the caller may have left out.
template <class Value>
void give(Value* output, std::type_identity_t<Value> value) {
  if (output != nullptr) *output = value;
}

/// Copies `name` and returns `success`. If it does not fit: GDH__NAMEBUF, and `size` characters without terminator.
inline orv_tStatus give_name(std::string_view name, char* buffer, orv_tInt64 size, orv_tStatus success) {
  const auto room = static_cast<std::size_t>(std::max<orv_tInt64>(size, 0));
  if (name.copy(buffer, room) == room) return GDH__NAMEBUF;

  buffer[name.size()] = '\0';
  return success;
}

/// Copies `entries` into a list that the caller frees, and returns `success`; or GDH__INSVIRMEM.
template <class Entry>
orv_tStatus give_list(const std::vector<Entry>& entries, Entry** list, int* count, orv_tStatus success) {
  auto* copy = static_cast<Entry*>(std::calloc(std::max<std::size_t>(entries.size(), 1), sizeof(Entry)));
  if (copy == nullptr) return GDH__INSVIRMEM;

  std::ranges::copy(entries, copy);
  *list = copy;
  *count = static_cast<int>(entries.size());
  return success;
}

}  // namespace orv::access
