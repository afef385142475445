// Attribute values to and from text. Values may lie at any alignment.
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "access/gdh.h"
#include "base/text.h"
#include "base/time.h"

using namespace orv;

namespace {

/// A value of type DataRef.
struct DataRef {
  void* pointer;
  orv_sAttrRef aref;
};
static_assert(sizeof(DataRef) == 32);

/// A limit of a type, which is written as a word.
template <class Value>
struct Token {
  Value value;
  std::string_view text;
};

template <class Value>
using Tokens = std::span<const Token<Value>>;

constexpr Token<orv_tFloat32> kFloatTokens[] = {
    {FLT_MIN, "FltMin"}, {-FLT_MIN, "FltNMin"}, {FLT_MAX, "FltMax"}, {-FLT_MAX, "FltNMax"}};
constexpr Token<orv_tInt32> kIntTokens[] = {{INT32_MIN, "IntMin"}, {INT32_MAX, "IntMax"}};
constexpr Token<orv_tTime> kTimeTokens[] = {{orv_cAtMin, "AtZero"}, {orv_cAtMax, "AtMax"}};
constexpr Token<orv_tDeltaTime> kDeltaTimeTokens[] = {{orv_cDtMin, "DtMin"}, {orv_cDtMax, "DtMax"}};

/// The beginning of one of the time's text forms.
struct TimeCut {
  std::string_view format;
  time_eFormat form;
  std::size_t length;
};

constexpr std::size_t kUncut = std::string_view::npos;
constexpr TimeCut kFullTime{"", time_eFormat_DateAndTime, kUncut};
constexpr TimeCut kTimeCuts[] = {
    {"%1t", time_eFormat_Time, 8},
    {"%2t", time_eFormat_Time, kUncut},
    {"%3t", time_eFormat_ComprDateAndTime, 17},
    {"%4t", time_eFormat_DateAndTime, 11},
    {"%5t", time_eFormat_ComprDateAndTime, 8},
    {"%6t", time_eFormat_TimeAndDate, 17},
};

const TimeCut& time_cut(std::string_view format) {
  for (const TimeCut& cut : kTimeCuts)
    if (format.starts_with(cut.format)) return cut;
  return kFullTime;
}

class TextWriter {
 public:
  TextWriter(const void* value, std::span<char> text, const char* format)
      : value_(value), text_(text), format_(format) {}

  /// False for a type without text form.
  bool write(orv_eType type) {
    switch (type) {
      case orv_eType_Boolean: return number<orv_tInt32>("%d");
      case orv_eType_Float32: return token<orv_tFloat32>(kFloatTokens) || number<orv_tFloat32>("%g");
      case orv_eType_Float64: return number<orv_tFloat64>("%g");
      case orv_eType_Char: return number<orv_tInt8>("%c");
      case orv_eType_Int8: return number<orv_tInt8>("%d");
      case orv_eType_Int16: return number<orv_tInt16>("%hd");
      case orv_eType_Int32: return token<orv_tInt32>(kIntTokens) || number<orv_tInt32>("%d");
      case orv_eType_Int64: return number<orv_tInt64>("%ld");
      case orv_eType_UInt8: return number<orv_tUInt8>("%u");
      case orv_eType_UInt16: return number<orv_tUInt16>("%hu");
      case orv_eType_UInt32:
      case orv_eType_Mask:
      case orv_eType_Enum:
      case orv_eType_DisableAttr:
      case orv_eType_Status:
      case orv_eType_NetStatus: return number<orv_tUInt32>("%u");
      case orv_eType_UInt64: return number<orv_tUInt64>("%lu");
      case orv_eType_String: return put(string());
      case orv_eType_Text: return put(string().substr(0, string().find('\n')));
      case orv_eType_Time: return token<orv_tTime>(kTimeTokens) || time();
      case orv_eType_DeltaTime: return token<orv_tDeltaTime>(kDeltaTimeTokens) || delta_time();
      case orv_eType_Objid: return object_name();
      case orv_eType_ClassId: return name_of(cdh_ClassIdToObjid(value<orv_tCid>()), access::kFullName);
      case orv_eType_TypeId:
      case orv_eType_CastId: return name_of(cdh_TypeIdToObjid(value<orv_tTid>()), access::kFullName);
      case orv_eType_AttrRef: return name_of(value<orv_sAttrRef>());
      case orv_eType_DataRef: return name_of(value<DataRef>().aref);
      case orv_eType_VolumeId: return volume_id();
      case orv_eType_ObjectIx: return identity(cdh_ObjectIxToString);
      case orv_eType_RefId: return identity(cdh_SubidToString);
      default: return false;
    }
  }

 private:
  template <class Value>
  Value value() const {
    Value value;
    std::memcpy(&value, value_, sizeof value);
    return value;
  }

  /// Only as much as can be written is read.
  std::string_view string() const { return text_of({static_cast<const char*>(value_), text_.size() - 1}); }

  bool put(std::string_view text) {
    copy_text(text_, text);
    return true;
  }

  template <class Value>
  bool token(Tokens<Value> tokens) {
    const auto found = std::ranges::find(tokens, value<Value>(), &Token<Value>::value);
    return found != tokens.end() && put(found->text);
  }

  template <class Value>
  bool number(const char* default_format) {
    format_text(text_, format_ != nullptr ? format_ : default_format, value<Value>());
    return true;
  }

  bool time() {
    const TimeCut& cut = time_cut(format_ != nullptr ? format_ : "");
    const auto time = value<orv_tTime>();
    orv_tString40 text;
    return put(ok(time_AtoAscii(&time, cut.form, text, sizeof text)) ? text_of(text).substr(0, cut.length) : "-");
  }

  bool delta_time() {
    const auto delta = value<orv_tDeltaTime>();
    orv_tString80 text;
    return put(ok(time_DtoAscii(&delta, true, text, sizeof text)) ? text : "Undefined time");
  }

  /// Without its volume, a volume object would have no name at all.
  bool object_name() {
    const auto oid = value<orv_tOid>();
    return name_of(oid, oid.oix == orv_cNOix ? access::kFullName : access::kPathName);
  }

  bool name_of(orv_tOid oid, cdh_mName type) {
    orv_tOName name;
    return put(ok(gdh_ObjidToName(oid, name, sizeof name, type)) ? name : "");
  }

  bool name_of(const orv_sAttrRef& aref) {
    orv_tAName name;
    return put(ok(gdh_AttrrefToName(&aref, name, sizeof name, access::kPathName)) ? name : "");
  }

  bool volume_id() {
    cdh_VolumeIdToString(text_.data(), text_.size(), value<orv_tVid>(), true, false);
    return true;
  }

  template <class Identity>
  bool identity(void (*to_string)(char*, std::size_t, Identity, int)) {
    to_string(text_.data(), text_.size(), value<Identity>(), true);
    return true;
  }

  const void* value_;
  std::span<char> text_;  ///< Not empty.
  const char* format_;
};

class TextReader {
 public:
  TextReader(const char* text, std::span<char> buffer, std::size_t attribute_size)
      : text_(text), buffer_(buffer), attribute_size_(attribute_size) {}

  orv_tStatus read(orv_eType type) {
    switch (type) {
      case orv_eType_Boolean: return boolean();
      case orv_eType_Float32: return token_or<orv_tFloat32>(kFloatTokens, real(std::strtof));
      case orv_eType_Float64: return store(real(std::strtod));
      case orv_eType_Char: return *text_ == '\0' ? GDH__CONVERT : store(*text_);
      case orv_eType_Int8: return store(integer<orv_tInt8>());
      case orv_eType_Int16: return store(integer<orv_tInt16>());
      case orv_eType_Int32:
      case orv_eType_Status:
      case orv_eType_NetStatus: return token_or<orv_tInt32>(kIntTokens, integer<orv_tInt32>());
      case orv_eType_Int64: return store(integer<orv_tInt64>());
      case orv_eType_UInt8: return store(integer<orv_tUInt8>());
      case orv_eType_UInt16: return store(integer<orv_tUInt16>());
      case orv_eType_UInt32:
      case orv_eType_Mask:
      case orv_eType_Enum:
      case orv_eType_DisableAttr: return store(integer<orv_tUInt32>());
      case orv_eType_UInt64: return store(integer<orv_tUInt64>());
      case orv_eType_String:
      case orv_eType_Text: return string();
      case orv_eType_Time: return token_or<orv_tTime>(kTimeTokens, time(time_AsciiToA));
      case orv_eType_DeltaTime: return token_or<orv_tDeltaTime>(kDeltaTimeTokens, time(time_AsciiToD));
      case orv_eType_Objid: return identity(name_to_object);
      case orv_eType_ClassId: return identity(gdh_NameToObjid, cdh_ClassObjidToId);
      case orv_eType_TypeId:
      case orv_eType_CastId: return identity(gdh_NameToObjid, cdh_TypeObjidToId);
      case orv_eType_AttrRef: return identity(name_to_attribute);
      case orv_eType_DataRef: return identity(name_to_attribute, to_data_ref);
      case orv_eType_VolumeId: return identity(cdh_StringToVolumeId);
      case orv_eType_ObjectIx: return identity(cdh_StringToObjectIx);
      case orv_eType_RefId: return identity(cdh_StringToSubid);
      default: return GDH__CONVERT;
    }
  }

 private:
  static constexpr std::string_view kNull = "0";

  static orv_tStatus name_to_object(const char* name, orv_tOid* oid) {
    *oid = orv_cNOid;
    return name == kNull ? GDH__SUCCESS : gdh_NameToObjid(name, oid);
  }

  static orv_tStatus name_to_attribute(const char* name, orv_sAttrRef* aref) {
    *aref = orv_cNAttrRef;
    return name == kNull ? GDH__SUCCESS : gdh_NameToAttrref(orv_cNOid, name, aref);
  }

  static DataRef to_data_ref(const orv_sAttrRef& aref) { return {nullptr, aref}; }

  template <class Value>
  orv_tStatus store(const Value& value) {
    if (sizeof value > buffer_.size()) return GDH__CONVERT;
    std::memcpy(buffer_.data(), &value, sizeof value);
    return GDH__SUCCESS;
  }

  template <class Value>
  orv_tStatus store(const std::optional<Value>& value) {
    return value ? store(*value) : GDH__CONVERT;
  }

  template <class Value>
  orv_tStatus token_or(Tokens<Value> tokens, const std::optional<Value>& parsed) {
    const auto found = std::ranges::find(tokens, text_, &Token<Value>::text);
    return found != tokens.end() ? store(found->value) : store(parsed);
  }

  template <class Integer>
  std::optional<Integer> integer() const {
    char* end = nullptr;
    const auto value = std::is_signed_v<Integer> ? static_cast<Integer>(std::strtoll(text_, &end, 10))
                                                 : static_cast<Integer>(std::strtoull(text_, &end, 10));
    return end != text_ ? std::optional(value) : std::nullopt;
  }

  template <class Real>
  std::optional<Real> real(Real (*convert)(const char*, char**)) const {
    char* end = nullptr;
    const Real value = convert(text_, &end);
    return end != text_ ? std::optional(value) : std::nullopt;
  }

  template <class Time>
  std::optional<Time> time(orv_tStatus (*convert)(const char*, Time*)) const {
    Time value;
    return ok(convert(text_, &value)) ? std::optional(value) : std::nullopt;
  }

  orv_tStatus boolean() {
    const std::optional<orv_tInt64> value = integer<orv_tInt64>();
    return value == 0 || value == 1 ? store(static_cast<orv_tBoolean>(*value)) : GDH__CONVERT;
  }

  orv_tStatus string() {
    const std::span field = buffer_.first(std::min(buffer_.size(), attribute_size_));
    const std::string_view text = text_;
    if (text.size() >= field.size()) return GDH__CONVERT;

    copy_text(field, text);
    std::ranges::fill(field.subspan(text.size()), '\0');
    return GDH__SUCCESS;
  }

  /// Stores `convert` of what `find` makes of the text; a failure keeps the status that `find` gives it.
  template <class Identity, class Convert = std::identity>
  orv_tStatus identity(orv_tStatus (*find)(const char*, Identity*), Convert convert = {}) {
    Identity found;
    const orv_tStatus sts = find(text_, &found);
    return ok(sts) ? store(convert(found)) : sts;
  }

  const char* text_;
  std::span<char> buffer_;
  std::size_t attribute_size_;
};

}  // namespace

orv_tStatus gdh_AttrValueToString(orv_eType type_id, orv_tTid, const void* value_ptr, char* str, int size, int* len,
                                  const char* format) {
  if (value_ptr == nullptr || str == nullptr || size <= 0 || len == nullptr) return GDH__BADARG;

  const std::span<char> text = field_of(str, size);
  if (!TextWriter(value_ptr, text, format).write(type_id)) return GDH__CONVERT;

  *len = static_cast<int>(text_of(text).size());
  return GDH__SUCCESS;
}

orv_tStatus gdh_AttrStringToValue(orv_eType type_id, const char* value_str, void* buffer_ptr, int buff_size,
                                  int attr_size) {
  if (value_str == nullptr || buffer_ptr == nullptr) return GDH__BADARG;

  const std::span<char> buffer = field_of(static_cast<char*>(buffer_ptr), buff_size);
  return TextReader(value_str, buffer, std::max(attr_size, 0)).read(type_id);
}
