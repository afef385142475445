// Case mapping, comparison, cutting and trimming of terminated Latin-1 texts, whatever the locale.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace orv {

// The signs for multiplication and division count as a pair of letters: name keys in shared memory and on the wire are
// made with this mapping.

constexpr char to_lower(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const bool upper = (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE);
  return upper ? static_cast<char>(byte + ('a' - 'A')) : c;
}

constexpr char to_upper(char c) {
  const auto byte = static_cast<unsigned char>(c);
  const bool lower = (byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE);
  return lower ? static_cast<char>(byte - ('a' - 'A')) : c;
}

/// Whether `a` and `b` are the same text once each is raised with `to_upper`, as names are compared. Allocates nothing.
constexpr bool equal_in_upper_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, to_upper, to_upper);
}

/// Blank, tab, newline, vertical tab, form feed or carriage return.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace orv

/// Copy `src` into `dst`, which must have room, in the other case. A null `src` means `dst`. Return `dst`, even a null.
char* str_ToLower(char* dst, const char* src);
char* str_ToUpper(char* dst, const char* src);

/// `s` in lower case, cut to 499 characters and valid until the thread's next call.
char* cdh_Low(const char* s);

/// Order two texts as `strcmp` and `strncmp` do, taking any two bytes that differ only in the case bit as equal.
int str_NoCaseStrcmp(const char* s, const char* t);
int str_NoCaseStrncmp(const char* s, const char* t, std::size_t n);

/// Copies `src` into `dest`, which must have room; the two may overlap. Returns `dest`.
char* str_Strcpy(char* dest, const char* src);

/// The same for at most `n` characters. Terminates `dest` only if there were fewer.
char* str_Strncpy(char* dest, const char* src, std::size_t n);

/// Copies `s` into the `n` bytes at `t`. A longer text loses its end, or with `cutleft` its beginning, which "..."
/// marks if `n` is above 5. Returns 1 if the text was cut, else 0.
int str_StrncpyCutOff(char* t, const char* s, std::size_t n, int cutleft);

/// Copies `in` without the white space around it into `out`, which must have room and may be `in`.
void str_trim(char* out, const char* in);
