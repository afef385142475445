// The text forms of identities and attribute references.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>

#include "base/bugcheck.h"
#include "base/cdh.h"
#include "base/codes.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

namespace {

constexpr Module kModule{"identity_text"};

constexpr orv_tUInt32 kMaxWord = std::numeric_limits<orv_tUInt32>::max();
constexpr orv_tUInt32 kMaxByte = 255;
constexpr orv_tUInt32 kMaxReadableTypeGroup = 1;

// Room for the longest text of each form.
using VolumeText = char[19];
using ObjectText = char[29];
using FileNameText = char[40];
using ArefText = char[200];

constexpr unsigned byte_of(orv_tVid vid, int index) { return vid >> (8 * index) & kMaxByte; }

constexpr const char* text_if(int wanted, const char* text) { return wanted != 0 ? text : ""; }

void write_volume(std::span<char> out, const char* prefix, orv_tVid vid, const char* suffix) {
  format_text(out, "%s%u.%u.%u.%u%s", prefix, byte_of(vid, 3), byte_of(vid, 2), byte_of(vid, 1), byte_of(vid, 0),
              suffix);
}

void write_indexed(std::span<char> out, const char* prefix, orv_tVid vid, orv_tUInt32 index) {
  format_text(out, "%s%u.%u.%u.%u:%u", prefix, byte_of(vid, 3), byte_of(vid, 2), byte_of(vid, 1), byte_of(vid, 0),
              index);
}

/// Appends `text` to `s`, in which the caller has left room for it, and gives `s`; without an `s`, gives `text`.
char* appended_to(char* s, char* text) {
  if (s == nullptr) return text;

  str_Strcpy(s + std::strlen(s), text);
  return s;
}

/// Reads an identity from left to right. A mismatch turns `ok` false for good, so a parser asks once, at its end.
class Scanner {
 public:
  /// Starts behind the prefix: an underscore and then the capitals `letters`, each optional and in either case.
  Scanner(std::string_view text, std::string_view letters) : rest_(text) {
    skip('_');
    for (const char letter : letters) {
      if (!skip(letter)) skip(to_lower(letter));
    }
  }
  explicit Scanner(std::string_view text) : rest_(text) {}

  orv_tUInt32 number(orv_tUInt32 max) {
    skip_blanks();
    skip('+');
    return digits(max);
  }

  orv_tUInt32 number_after(char separator, orv_tUInt32 max) {
    expect(skip(separator));
    return number(max);
  }

  /// An offset or a size. Those with the top bit set are written as negative numbers.
  orv_tUInt32 word() {
    skip_blanks();
    return skip('-') ? -digits(kMaxWord) : number(kMaxWord);
  }

  /// A volume identity of which the low `bytes` bytes are written.
  orv_tVid volume(int bytes = 4) {
    orv_tVid vid = number(kMaxByte);
    for (int i = 1; i < bytes; ++i) vid = vid << 8 | number_after('.', kMaxByte);
    return vid;
  }

  void expect(bool condition) { ok_ = ok_ && condition; }
  bool ok() const { return ok_; }

  /// Stores `value` if all went well, else gives `error`.
  template <class Identity>
  orv_tStatus deliver(const Identity& value, Identity* result, orv_tStatus error) const {
    if (!ok_) return error;
    *result = value;
    return CDH__SUCCESS;
  }

 private:
  bool skip(char character) {
    if (!rest_.starts_with(character)) return false;
    rest_.remove_prefix(1);
    return true;
  }

  void skip_blanks() {
    while (!rest_.empty() && is_space(rest_.front())) rest_.remove_prefix(1);
  }

  orv_tUInt32 digits(orv_tUInt32 max) {
    orv_tUInt32 value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    expect(error == std::errc{} && value <= max);
    rest_.remove_prefix(end - rest_.data());
    return value;
  }

  std::string_view rest_;
  bool ok_ = true;
};

orv_tStatus read_object(std::string_view text, orv_tOid* oid) {
  Scanner scanner(text, "OA");
  const orv_tVid vid = scanner.volume();
  const orv_tOix oix = scanner.number_after(':', kMaxWord);
  return scanner.deliver({oix, vid}, oid, CDH__INVCID);
}

orv_tStatus read_type(std::string_view text, orv_tTid* tid) {
  Scanner scanner(text, "T");
  const orv_tVid volume = scanner.volume(2);

  if (scanner.number_after(':', 1) == 1) {
    const orv_tUInt32 tyg = scanner.number_after('.', kMaxReadableTypeGroup);
    const orv_tUInt32 tix = scanner.number_after('.', kMaxTypeIndex);
    return scanner.deliver(make_tid(volume, tyg, tix), tid, CDH__INVTID);
  }

  const orv_tUInt32 cix = scanner.number_after('.', kMaxClassIndex);
  const orv_tUInt32 bix = scanner.number_after('.', kMaxBodyIndex);
  return scanner.deliver(make_cid(volume, cix, bix), tid, CDH__INVTID);
}

orv_tStatus read_reference(Scanner scanner, cdh_eVid3 kind, orv_tRid* rid, orv_tStatus error) {
  const orv_tNid nid = scanner.volume();
  const orv_tUInt32 rix = scanner.number_after(':', kMaxWord);
  scanner.expect(byte_of(nid, 3) == kind);
  return scanner.deliver({rix, nid}, rid, error);
}

/// The parts of object(body)[offset.size]. The text may end within any of them.
struct ArefParts {
  std::string_view object;
  std::optional<std::string_view> body;
  std::optional<std::string_view> offset;
  std::string_view size;
};

/// Moves what precedes `closer` from `rest` to `part` and drops the closer. Without one, moves all and gives false.
bool take_part(std::string_view& rest, char closer, std::string_view& part) {
  part = rest.substr(0, rest.find(closer));
  const bool closed = part.size() < rest.size();
  rest.remove_prefix(part.size() + (closed ? 1 : 0));
  return closed;
}

bool split_aref(std::string_view rest, ArefParts& parts) {
  if (!take_part(rest, '(', parts.object)) return true;
  if (!take_part(rest, ')', parts.body.emplace())) return true;
  if (!rest.starts_with('[')) return false;

  rest.remove_prefix(1);
  take_part(rest, '.', parts.offset.emplace());
  take_part(rest, ']', parts.size);
  return rest.empty();
}

bool has_overlong_part(const ArefParts& parts) {
  constexpr std::size_t kMaxPartLength = 47;
  return std::max({parts.object.size(), parts.body.value_or("").size(), parts.offset.value_or("").size(),
                   parts.size.size()}) > kMaxPartLength;
}

}  // namespace

void cdh_ObjectIxToString(char* s, std::size_t size, orv_tOix oix, int prefix) {
  format_text({s, size}, "%s%u", text_if(prefix, "_X"), oix);
}

void cdh_OidToString(char* s, std::size_t size, orv_tOid oid, int prefix) {
  write_indexed({s, size}, text_if(prefix, "_O"), oid.vid, oid.oix);
}

char* cdh_ObjidToString(orv_tOid oid, int prefix) {
  thread_local ObjectText text;
  cdh_OidToString(text, sizeof text, oid, prefix);
  return text;
}

void cdh_ClassIdToString(char* s, std::size_t size, orv_tCid cid, int prefix) {
  const orv_tVid volume = class_volume(cid);
  const bool is_class = !is_type(cid) && body_index(cid) == 0;
  format_text({s, size}, is_class ? "%s%u.%u:%u" : "%s%u.%u:?%u?", text_if(prefix, "_C"), byte_of(volume, 1),
              byte_of(volume, 0), class_index(cid));
}

void cdh_TypeIdToString(char* s, std::size_t size, orv_tTid tid, int prefix) {
  const char* const start = text_if(prefix, "_T");
  const unsigned vid_1 = byte_of(class_volume(tid), 1);
  const unsigned vid_0 = byte_of(class_volume(tid), 0);

  if (is_type(tid)) {
    format_text({s, size}, "%s%u.%u:1.%u.%u", start, vid_1, vid_0, type_group(tid), tid & kMaxTypeIndex);
  } else {
    format_text({s, size}, "%s%u.%u:0.%u.%u", start, vid_1, vid_0, class_index(tid), body_index(tid));
  }
}

void cdh_SubidToString(char* s, std::size_t size, orv_tSubid sid, int prefix) {
  write_indexed({s, size}, text_if(prefix, "_S"), sid.nid, sid.rix);
}

void cdh_DlidToString(char* s, std::size_t size, orv_tDlid did, int prefix) {
  write_indexed({s, size}, text_if(prefix, "_D"), did.nid, did.rix);
}

void cdh_ArefToString(char* s, std::size_t size, const orv_sAttrRef* aref, int prefix) {
  ObjectText object;
  write_indexed(object, text_if(prefix, "_A"), aref->Objid.vid, aref->Objid.oix);
  if (aref->Body == orv_cNCid) {
    copy_text({s, size}, object);
    return;
  }

  orv_tString32 body;
  cdh_TypeIdToString(body, sizeof body, aref->Body, true);

  orv_tString32 range = "";
  if (aref->Offset != 0 || aref->Size != 0) {
    format_text(range, "[%d.%d]", static_cast<int>(aref->Offset), static_cast<int>(aref->Size));
  }
  format_text({s, size}, "%s(%s)%s", object, body, range);
}

char* cdh_AttrRefToString(const orv_sAttrRef* aref, int prefix) {
  thread_local ArefText text;
  cdh_ArefToString(text, sizeof text, aref, prefix);
  return text;
}

char* cdh_VolumeIdToString(char* s, std::size_t size, orv_tVid vid, int prefix, int suffix) {
  thread_local VolumeText text;
  const std::span<char> out = s != nullptr ? std::span(s, size) : text;
  write_volume(out, text_if(prefix, "_V"), vid, text_if(suffix, ":"));
  return out.data();
}

char* cdh_VolumeIdToFnString(char* s, std::size_t size, orv_tVid vid) {
  format_text({s, size}, "%3.3u_%3.3u_%3.3u_%3.3u", byte_of(vid, 3), byte_of(vid, 2), byte_of(vid, 1), byte_of(vid, 0));
  return s;
}

char* cdh_NodeIdToString(char* s, orv_tNid nid, int prefix, int suffix) {
  thread_local VolumeText text;
  write_volume(text, text_if(prefix, "_N"), nid, text_if(suffix, ":"));
  return appended_to(s, text);
}

char* cdh_ObjidToFnString(char* s, orv_tOid oid) {
  thread_local FileNameText text;
  VolumeText volume;
  format_text(text, "%s_%8.8x", cdh_VolumeIdToFnString(volume, sizeof volume, oid.vid), oid.oix);
  return appended_to(s, text);
}

orv_tStatus cdh_StringToObjid(const char* s, orv_tOid* oid) {
  kModule.require(oid != nullptr, "oid != NULL");
  return read_object(s, oid);
}

orv_tStatus cdh_StringToVolumeId(const char* s, orv_tVid* vid) {
  kModule.require(vid != nullptr, "vid != NULL");

  Scanner scanner(s, "VOA");
  const orv_tVid volume = scanner.volume();
  return scanner.deliver(volume, vid, CDH__INVVID);
}

orv_tStatus cdh_StringToClassId(const char* s, orv_tCid* cid) {
  kModule.require(cid != nullptr, "cid != NULL");

  Scanner scanner(s, "C");
  const orv_tVid volume = scanner.volume(2);
  const orv_tUInt32 cix = scanner.number_after(':', kMaxClassIndex);
  return scanner.deliver(make_cid(volume, cix), cid, CDH__INVCID);
}

orv_tStatus cdh_StringToTypeId(const char* s, orv_tTid* tid) {
  kModule.require(tid != nullptr, "tid != NULL");
  return read_type(s, tid);
}

orv_tStatus cdh_StringToSubid(const char* s, orv_tSubid* sid) {
  kModule.require(sid != nullptr, "sid != NULL");
  return read_reference(Scanner(s, "S"), cdh_eVid3_subid, sid, CDH__INVSID);
}

orv_tStatus cdh_StringToDlid(const char* s, orv_tDlid* did) {
  kModule.require(did != nullptr, "did != NULL");
  return read_reference(Scanner(s, "D"), cdh_eVid3_dlid, did, CDH__INVDID);
}

orv_tStatus cdh_StringToObjectIx(const char* s, orv_tOix* oix) {
  kModule.require(oix != nullptr, "oix != NULL");

  if (*s == '_') ++s;
  if (*s == 'X' || *s == 'x') ++s;

  errno = 0;
  const unsigned long long number = std::strtoull(s, nullptr, 0);
  if (errno == ERANGE) return CDH__INVOIX;

  *oix = static_cast<orv_tOix>(number);
  return CDH__SUCCESS;
}

orv_tStatus cdh_StringToAref(const char* s, orv_sAttrRef* aref) {
  kModule.require(aref != nullptr, "aref != NULL");

  ArefParts parts;
  if (!split_aref(s, parts) || has_overlong_part(parts)) return CDH__INVCID;

  orv_sAttrRef result = cdh_ObjidToAref(orv_cNOid);
  orv_tStatus sts = read_object(parts.object, &result.Objid);
  if (ok(sts) && parts.body) sts = read_type(*parts.body, &result.Body);
  if (failed(sts)) return sts;

  if (parts.offset) {
    Scanner offset(*parts.offset);
    Scanner size(parts.size);
    result = {result.Objid, result.Body, offset.word(), size.word(), 0};
    if (!offset.ok() || !size.ok()) return CDH__INVCID;
  }

  *aref = result;
  return CDH__SUCCESS;
}
