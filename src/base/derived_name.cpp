// Names derived from other names: valid ones, the next of a series, and parts of a path.
#include <string>

#include "base/codes.h"
#include "base/name_characters.h"
#include "base/name_parser.h"
#include "base/str.h"

using namespace orv;

namespace {

constexpr std::string_view kSuperPrefix = "Super.";

/// Counts on the digits themselves, which keeps leading zeros and cannot overflow.
std::string incremented(std::string_view number) {
  std::string digits(number);
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return digits;
    }
    *digit = '0';
  }
  return '1' + digits;
}

}  // namespace

char* cdh_StringToObjectName(char* t, const char* s) {
  if (t == nullptr) return nullptr;
  if (s != nullptr) str_Strcpy(t, s);

  for (char* character = t; *character != '\0'; ++character) {
    if (!kNameCharacters.contains(*character)) *character = character == t ? 'O' : '_';
  }
  return t;
}

orv_tStatus cdh_NextObjectName(char* t, const char* s) {
  const std::string_view name = s;
  std::string_view stem = name;
  while (!stem.empty() && kDigits.contains(stem.back())) stem.remove_suffix(1);
  if (stem.size() == name.size()) return CDH__NONAME;

  const std::string next = std::string(stem) + incremented(name.substr(stem.size()));
  if (next.size() >= sizeof(orv_tObjName)) return CDH__NAMELEN;

  str_Strcpy(t, next.c_str());
  return CDH__SUCCESS;
}

void cdh_CutNameSegments(char* outname, const char* name, int segments) {
  const std::string_view path = name;
  std::size_t start = path.size();
  for (int separators = 0; start > 0; --start) {
    if (path[start - 1] == '-' && ++separators == segments) break;
  }
  str_Strcpy(outname, name + start);
}

void cdh_SuppressSuper(char* out, const char* in) {
  while (std::string_view(in).starts_with(kSuperPrefix)) in += kSuperPrefix.size();
  str_Strcpy(out, in);
}

void cdh_SuppressSuperAll(char* out, const char* in) {
  for (std::string_view rest = in; !rest.empty();) {
    if (rest.starts_with(kSuperPrefix)) {
      rest.remove_prefix(kSuperPrefix.size());
    } else {
      *out++ = rest.front();
      rest.remove_prefix(1);
    }
  }
  *out = '\0';
}
