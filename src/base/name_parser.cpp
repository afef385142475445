#include "base/name_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>

#include "base/codes.h"
#include "base/name_characters.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

namespace {

constexpr orv_tUInt32 kMaxNumber = 65535;
constexpr orv_tStatus kParsed = 1;
constexpr std::size_t kMaxSegmentLength = sizeof(orv_tObjName) - 1;

/// What the parser is reading. The line about an invalid character shows the number.
enum State : int {
  kStart = 0,
  kIdentity = 1,
  kBodyVolume = 2,
  kBodyPath = 3,
  kBodyAttribute = 4,
  kBodyAttributeIndex = 5,
  kAfterBodyAttribute = 6,
  kBodyIdentity = 7,
  kOffset = 8,
  kSize = 9,
  kAfterBodyIdentity = 10,
  kFirstSegment = 11,
  kObjectPath = 12,
  kAttributes = 13,
  kAttributeIndex = 14,
  kAfterAttributeIndex = 15,
  kDone,
};

constexpr CharacterSet kNothing{"", ""};

/// A state reads a run of its characters, which must be closed by one of its delimiters or, if it may, by the end.
struct Syntax {
  const CharacterSet& characters;
  std::string_view delimiters;
  bool may_end;
};

constexpr Syntax kSyntax[kDone] = {
    /* kStart */ {kLeadingCharacters, "", true},
    /* kIdentity */ {kIdentityCharacters, "(-", true},
    /* kBodyVolume */ {kBodyNameCharacters, ":", false},
    /* kBodyPath */ {kBodyNameCharacters, "-)", false},
    /* kBodyAttribute */ {kNameCharacters, "[", true},
    /* kBodyAttributeIndex */ {kDigits, "]", false},
    /* kAfterBodyAttribute */ {kNothing, "", true},
    /* kBodyIdentity */ {kBodyIdentityCharacters, ")", false},
    /* kOffset */ {kDigits, ".", false},
    /* kSize */ {kDigits, "]", false},
    /* kAfterBodyIdentity */ {kNothing, "", true},
    /* kFirstSegment */ {kNameCharacters, ":-.", true},
    /* kObjectPath */ {kNameCharacters, "-.", true},
    /* kAttributes */ {kNameCharacters, ".[", true},
    /* kAttributeIndex */ {kDigits, "]", false},
    /* kAfterAttributeIndex */ {kNothing, ".", true},
};

/// A character that a name may hold, without its accent.
constexpr char plain(char character) {
  constexpr unsigned kFirstAccented = 0xC0;
  constexpr std::string_view kPlain = "AAAAAAACEEEEIIII!NOOOOOOOUUUUY!!aaaaaaaceeeeiiii!nooooooouuuuy!!";

  const unsigned code = static_cast<unsigned char>(character);
  return code < kFirstAccented ? character : kPlain[code - kFirstAccented];
}

/// `to_upper` of every character, looked up: in a name that mixes the cases a test would be mispredicted.
constexpr std::array<char, 256> kUpperCase = [] {
  std::array<char, 256> upper{};
  for (unsigned code = 0; code < upper.size(); ++code) upper[code] = to_upper(static_cast<char>(code));
  return upper;
}();

/// Each `on_` function takes the run that its state has read and gives the next state, or ends the parse with `fail`.
class NameParser {
 public:
  NameParser(cdh_sParseName& result, const char* name) : result_(result), next_(name) {}

  orv_tStatus parse() {
    state_ = on_start();
    while (state_ != kDone) state_ = step();

    if (result_.nObject > 1) result_.flags |= cdh_mName_path;
    return sts_;
  }

 private:
  State step() {
    const Syntax& syntax = kSyntax[state_];
    read_and_pack_run(syntax.characters);
    if (state_ == kIdentity && has_attribute_after_object()) return refuse('.');

    delimiter_ = *next_;
    // A loop rather than a call of memchr: a state has at most three delimiters.
    const bool is_closed =
        at_end() ? syntax.may_end : std::ranges::find(syntax.delimiters, delimiter_) != syntax.delimiters.end();
    if (!is_closed) return refuse(delimiter_);
    if (!at_end()) ++next_;

    switch (state_) {
      case kIdentity: return on_identity();
      case kBodyVolume: return add_body() ? kBodyPath : kDone;
      case kBodyPath: return on_body_path();
      case kBodyAttribute: return on_body_attribute();
      case kBodyAttributeIndex: return add_index() ? kAfterBodyAttribute : kDone;
      case kBodyIdentity: return on_body_identity();
      case kOffset: return on_offset();
      case kSize: return on_size();
      case kFirstSegment: return delimiter_ == ':' ? on_volume() : on_object();
      case kObjectPath: return on_object();
      case kAttributes: return on_attribute();
      case kAttributeIndex: return add_index() ? kAfterAttributeIndex : kDone;
      case kAfterAttributeIndex: return at_end() ? kDone : kAttributes;
      default: return kDone;
    }
  }

  State on_start() {
    read_run(kSyntax[kStart].characters);
    if (*next_ == '\0') return fail(CDH__NONAME);
    if (*next_ == '_') return kIdentity;
    if (skip('.')) return kAttributes;
    return (result_.flags & cdh_mName_parent) != 0 ? kObjectPath : kFirstSegment;
  }

  State on_identity() {
    const char kind = identity_kind();
    if (delimiter_ == '-') {
      if (kind != 'A' && kind != 'O') return fail(CDH__INVIDCHAR);
      result_.flags |= cdh_mName_parent;
      return convert(cdh_StringToObjid, &result_.poid) ? kObjectPath : kDone;
    }

    if (delimiter_ == '(' && kind != 'A') return fail(CDH__INVIDCHAR);
    if (!set_identity(kind) || at_end()) return kDone;
    return *next_ == '_' ? kBodyIdentity : kBodyVolume;
  }

  State on_body_path() {
    if (!add_body()) return kDone;
    if (delimiter_ == '-') return kBodyPath;

    result_.flags |= cdh_mName_bodyName;
    return kBodyAttribute;
  }

  State on_body_attribute() {
    if (at_end() && run_.empty()) return kDone;
    return add_attribute() && !at_end() ? kBodyAttributeIndex : kDone;
  }

  State on_body_identity() {
    if (!convert(cdh_StringToTypeId, &result_.bid)) return kDone;

    result_.uId.aref.Body = result_.bid;
    result_.flags |= cdh_mName_bodyId;
    return skip('[') ? kOffset : kAfterBodyIdentity;
  }

  State on_offset() {
    if (!read_number(result_.offset)) return kDone;

    result_.uId.aref.Offset = result_.offset;
    return kSize;
  }

  State on_size() {
    if (!read_number(result_.size)) return kDone;

    result_.uId.aref.Size = result_.size;
    result_.flags |= cdh_mName_index;
    return kAfterBodyIdentity;
  }

  State on_volume() {
    if (run_.empty()) return refuse(delimiter_);

    result_.flags |= cdh_mName_volume;
    return store(result_.volume.name) ? kObjectPath : kDone;
  }

  State on_object() {
    if (run_.empty()) return at_end() ? kDone : refuse(delimiter_);

    result_.flags |= cdh_mName_object;
    if (!add(result_.object, result_.nObject) || at_end()) return kDone;
    return delimiter_ == '-' ? kObjectPath : kAttributes;
  }

  State on_attribute() {
    if (!add_attribute() || at_end()) return kDone;
    return delimiter_ == '.' ? kAttributes : kAttributeIndex;
  }

  bool set_identity(char kind) {
    cdh_uId& id = result_.uId;
    switch (kind) {
      case 'A': return set_identity(cdh_eId_aref, cdh_StringToObjid, &id.aref.Objid);
      case 'C': return set_identity(cdh_eId_classId, cdh_StringToClassId, &id.cid);
      case 'D': return set_identity(cdh_eId_dlid, cdh_StringToDlid, &id.did);
      case 'O': return set_identity(cdh_eId_objid, cdh_StringToObjid, &id.oid);
      case 'S': return set_identity(cdh_eId_subid, cdh_StringToSubid, &id.sid);
      case 'T': return set_identity(cdh_eId_typeId, cdh_StringToTypeId, &id.tid);
      case 'V': return set_identity(cdh_eId_volumeId, cdh_StringToVolumeId, &id.vid);
      case 'X': return set_identity(cdh_eId_objectIx, cdh_StringToObjectIx, &id.oix);
      default: return check(false, CDH__INVIDCHAR);
    }
  }

  template <class Identity>
  bool set_identity(cdh_eId kind, orv_tStatus (*from_text)(const char*, Identity*), Identity* identity) {
    result_.eId = kind;
    result_.flags |= cdh_mName_idString;
    return convert(from_text, identity);
  }

  template <class Identity>
  bool convert(orv_tStatus (*from_text)(const char*, Identity*), Identity* identity) {
    char text[kMaxNameLength + 1];
    copy_text(text, run_);
    sts_ = from_text(text, identity);
    return ok(sts_);
  }

  char identity_kind() const { return run_.size() > 1 ? to_upper(run_[1]) : '\0'; }

  /// An identity's parser ignores what follows the index, so _O0.1.2.3:45.Data, whose letters all are identity
  /// characters, would pass for the whole object.
  bool has_attribute_after_object() const {
    const char kind = identity_kind();
    return (kind == 'A' || kind == 'O') && run_.find('.', run_.find(':')) != std::string_view::npos;
  }

  bool add_body() { return check(!run_.empty(), CDH__INVTYPENAME) && add(result_.body, result_.nBody); }

  bool add_attribute() {
    result_.flags |= cdh_mName_attribute;
    return check(!run_.empty(), CDH__INVATTRNAME) && add(result_.attribute, result_.nAttribute);
  }

  bool add_index() {
    const orv_tUInt32 last = result_.nAttribute - 1;
    result_.hasIndex[last] = true;
    result_.flags |= cdh_mName_index;
    return read_number(result_.index[last]);
  }

  /// The segment is cleared here rather than with the record, whose segments take 4 kB.
  bool add(std::span<cdh_sFamily> segments, orv_tUInt32& count) {
    if (!check(count < segments.size(), CDH__INVSYNTAX)) return false;
    segments[count].poid = orv_cNOid;
    return store(segments[count++].name);
  }

  /// Stores the run as the name that reading it packed; one that is too long leaves the name empty.
  bool store(cdh_sObjName& name) {
    const bool fits = check(run_.size() < sizeof name.orig, CDH__SEGLEN);
    name = fits ? packed_ : cdh_sObjName{};
    return fits;
  }

  bool read_number(orv_tUInt32& number) {
    const std::errc error = std::from_chars(run_.data(), run_.data() + run_.size(), number).ec;
    return check(error == std::errc{} && number <= kMaxNumber, CDH__INVATTRINDEX);
  }

  void read_run(const CharacterSet& characters) {
    const char* end = next_;
    while (characters.contains(*end)) ++end;
    run_ = {next_, end};
    next_ = end;
  }

  /// `read_run`, packing the run meanwhile for `store`, as far as a segment has room: a second pass over each segment
  /// would cost a mispredicted branch more at its end.
  void read_and_pack_run(const CharacterSet& characters) {
    const bool folds = (result_.parseFlags & cdh_mParseName_ascii_7) != 0;
    packed_ = {};
    NamePacker packer;
    const char* end = next_;
    for (std::size_t i = 0; characters.contains(*end); ++end, ++i) {
      if (i >= kMaxSegmentLength) continue;

      const char character = folds ? plain(*end) : *end;
      const char upper = kUpperCase[static_cast<unsigned char>(character)];
      packed_.orig[i] = character;
      packed_.norm[i] = upper;
      packer.add(upper);
    }
    packed_.pack.key = packer.key();
    run_ = {next_, end};
    next_ = end;
  }

  bool skip(char character) {
    if (*next_ != character) return false;
    ++next_;
    return true;
  }

  bool at_end() const { return delimiter_ == '\0'; }

  bool check(bool condition, orv_tStatus error) {
    if (!condition) sts_ = error;
    return condition;
  }

  State fail(orv_tStatus error) {
    sts_ = error;
    return kDone;
  }

  State refuse(char character) {
    std::printf("State: %d, %c\n", state_, character);
    return fail(CDH__INVCHAR);
  }

  cdh_sParseName& result_;
  const char* next_;
  State state_ = kStart;
  std::string_view run_;
  cdh_sObjName packed_;    ///< The run, as `store` would store it, if it is short enough.
  char delimiter_ = '\0';  ///< What closed the run.
  orv_tStatus sts_ = kParsed;
};

/// The parser clears each segment that it stores. The volume, which has no count, is cleared apart from the head:
/// both are short enough to be cleared by a few stores, where the whole would take a slower string instruction.
void clear_all_but_segments(cdh_sParseName& pn) {
  std::memset(&pn, 0, offsetof(cdh_sParseName, volume));
  pn.volume = {};
  static_assert(offsetof(cdh_sParseName, object) == offsetof(cdh_sParseName, volume) + sizeof pn.volume);
  std::ranges::fill(pn.index, 0);
  std::ranges::fill(pn.hasIndex, false);
}

}  // namespace

cdh_sParseName* cdh_ParseName(orv_tStatus* sts, cdh_sParseName* pn, orv_tOid poid, const char* name,
                              cdh_mParseName flags) {
  if (strnlen(name, kMaxNameLength + 1) > kMaxNameLength) return report(sts, CDH__NAMELEN, nullptr);

  clear_all_but_segments(*pn);
  pn->parseFlags = flags;
  if (cdh_ObjidIsNotNull(poid)) {
    pn->poid = poid;
    pn->flags = cdh_mName_parent;
  }

  const orv_tStatus result = NameParser(*pn, name).parse();
  return report(sts, result, ok(result) ? pn : nullptr);
}
