#include "base/str.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/text.h"

using namespace orv;

namespace {

constexpr char kCaseBit = 0x20;

char* map_text(char* dst, const char* src, char (*map)(char)) {
  if (dst == nullptr) return nullptr;
  if (src == nullptr) src = dst;

  std::transform(src, src + std::strlen(src) + 1, dst, map);
  return dst;
}

/// What a character counts as in the order of texts. Only ASCII letters change.
int rank(char c) { return static_cast<signed char>(c >= 'a' && c <= 'z' ? to_upper(c) : c); }

}  // namespace

char* str_ToLower(char* dst, const char* src) { return map_text(dst, src, to_lower); }

char* str_ToUpper(char* dst, const char* src) { return map_text(dst, src, to_upper); }

char* cdh_Low(const char* s) {
  thread_local char text[500];
  copy_text(text, s);
  return str_ToLower(text, nullptr);
}

int str_NoCaseStrcmp(const char* s, const char* t) { return str_NoCaseStrncmp(s, t, SIZE_MAX); }

int str_NoCaseStrncmp(const char* s, const char* t, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const bool alike = s[i] != '\0' && t[i] != '\0' && (s[i] | kCaseBit) == (t[i] | kCaseBit);
    if (!alike) return rank(s[i]) - rank(t[i]);
  }
  return 0;
}

char* str_Strcpy(char* dest, const char* src) {
  std::memmove(dest, src, std::strlen(src) + 1);
  return dest;
}

char* str_Strncpy(char* dest, const char* src, std::size_t n) {
  std::memmove(dest, src, std::min(strnlen(src, n) + 1, n));
  return dest;
}

int str_StrncpyCutOff(char* t, const char* s, std::size_t n, int cutleft) {
  constexpr std::string_view kEllipsis = "...";
  constexpr std::size_t kLeastSizeWithEllipsis = 6;

  const std::string_view text(s);
  const bool cut = text.size() >= n;
  copy_text({t, n}, cut && cutleft && n > 0 ? text.substr(text.size() - (n - 1)) : text);

  if (cut && n >= kLeastSizeWithEllipsis) std::ranges::copy(kEllipsis, cutleft ? t : t + n - 1 - kEllipsis.size());
  return cut ? 1 : 0;
}

void str_trim(char* out, const char* in) {
  std::string_view text(in);
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  copy_text({out, text.size() + 1}, text);
}
