// The lookup forms of an object's name, and names derived from other names.
#include <string>

#include "base/cdh.h"
#include "base/codes.h"
#include "base/name_characters.h"
#include "base/name_parser.h"
#include "base/str.h"
#include "base/text.h"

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

orv_tUInt32 cdh_PackName(const char* name) {
  cdh_uPackName pack{.c = {.first = static_cast<orv_tUInt8>(*name)}};
  for (; *name != '\0'; ++name) {
    ++pack.c.len;
    pack.c.last = static_cast<orv_tUInt8>(*name);
    pack.c.hash = static_cast<orv_tUInt8>(pack.c.last ^ (pack.c.hash * 3));
  }
  return pack.key;
}

cdh_sObjName* cdh_ObjName(cdh_sObjName* on, const char* name) {
  cdh_sObjName result{};
  copy_text(result.orig, {name, strnlen(name, sizeof result.orig - 1)});
  str_ToUpper(result.norm, result.orig);
  result.pack.key = cdh_PackName(result.norm);

  *on = result;
  return on;
}

cdh_sFamily* cdh_Family(cdh_sFamily* f, const char* name, orv_tOid poid) {
  cdh_ObjName(&f->name, name);
  f->poid = poid;
  return f;
}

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
