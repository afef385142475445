// The one way text gets into and out of a fixed field.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace orv {

/// The field that a caller of a C function passes as address and size; empty if the size is not positive.
inline std::span<char> field_of(char* buffer, int size) {
  return {buffer, static_cast<std::size_t>(std::max(size, 0))};
}

/// The text in `field`, which need not be terminated.
inline std::string_view text_of(std::span<const char> field) {
  return {field.data(), field.empty() ? 0 : strnlen(field.data(), field.size())};
}

/// Copies as much of `text` as fits and terminates it; the two may overlap. False if the text was cut.
inline bool copy_text(std::span<char> field, std::string_view text) {
  if (field.empty()) return false;
  const std::size_t length = std::min(text.size(), field.size() - 1);
  if (length > 0) std::memmove(field.data(), text.data(), length);
  field[length] = '\0';
  return length == text.size();
}

/// Appends to the text in `field`, as `copy_text` copies.
inline bool append_text(std::span<char> field, std::string_view text) {
  return copy_text(field.subspan(text_of(field).size()), text);
}

/// Formats into `field` by the rules of printf, cutting and terminating as `copy_text` does.
[[gnu::format(printf, 2, 3)]] bool format_text(std::span<char> field, const char* format, ...);

}  // namespace orv
