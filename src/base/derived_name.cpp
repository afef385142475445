// Names derived from other names: valid ones, the next of a series, and parts of a path.
#include <string>

#include "base/codes.h"
#include "base/name_characters.h"
#include "base/name_parser.h"
#include "base/str.h"

using namespace orv;

namespace {

constexpr std::string_view kSuperPrefix = "Super.";

/// Counts on the digits themselves, which keeps leading zeros and cannot overflow. `digits` ends the text, which has
/// room for one more character if they are all nines.
void increment(char* digits, std::size_t size) {
  for (std::size_t i = size; i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return;
    }
    digits[i - 1] = '0';
  }
  digits[0] = '1';
  digits[size] = '0';
  digits[size + 1] = '\0';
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

  const std::size_t count = name.size() - stem.size();
  const bool carries = name.find_first_not_of('9', stem.size()) == std::string_view::npos;
  if (name.size() + (carries ? 1 : 0) >= sizeof(orv_tObjName)) return CDH__NAMELEN;

  // The copy may be in place: `t` may be `s`.
  str_Strcpy(t, s);
  increment(t + stem.size(), count);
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
