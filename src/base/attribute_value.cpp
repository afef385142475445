#include "base/attribute_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "base/bugcheck.h"
#include "base/bytes.h"
#include "base/cdh.h"
#include "base/codes.h"
#include "base/status.h"
#include "base/str.h"
#include "base/text.h"
#include "base/time.h"

using namespace orv;

namespace {

constexpr Module kModule{"attribute_value"};

constexpr int kMaxTimeText = 23;
constexpr int kMaxDeltaTimeText = 40;
constexpr int kBaseFromText = 0;
constexpr int kDecimal = 10;

struct TypeSizes {
  orv_eType type;
  int value;
  int text;
};

/// Of every type that is not listed.
constexpr TypeSizes kOtherSizes{orv_eType__, 0, 80};

constexpr TypeSizes kTypeSizes[] = {
    {orv_eType_Boolean, 4, 1},
    {orv_eType_Float32, 4, 40},
    {orv_eType_Float64, 8, 40},
    {orv_eType_Char, 1, 1},
    {orv_eType_Int8, 1, 4},
    {orv_eType_Int16, 2, 6},
    {orv_eType_Int32, 4, 11},
    {orv_eType_UInt8, 1, 3},
    {orv_eType_UInt16, 2, 5},
    {orv_eType_UInt32, 4, 10},
    {orv_eType_Objid, 8, 199},
    {orv_eType_Enum, 4, 11},
    {orv_eType_Mask, 4, 11},
    {orv_eType_Time, 16, kMaxTimeText},
    {orv_eType_AttrRef, 24, 399},
    {orv_eType_UInt64, 8, 20},
    {orv_eType_Int64, 8, 20},
    {orv_eType_ClassId, 4, 199},
    {orv_eType_TypeId, 4, 199},
    {orv_eType_VolumeId, 4, 31},
    {orv_eType_ObjectIx, 4, 80},
    {orv_eType_RefId, 8, 80},
    {orv_eType_DeltaTime, 16, kMaxDeltaTimeText},
    {orv_eType_Status, 4, 11},
    {orv_eType_NetStatus, 4, 11},
    {orv_eType_CastId, 4, 80},
    {orv_eType_DisableAttr, 4, 80},
};

const TypeSizes& sizes_of(orv_eType type) {
  const auto* const row = std::ranges::find(kTypeSizes, type, &TypeSizes::type);
  return row != std::end(kTypeSizes) ? *row : kOtherSizes;
}

template <class Time>
Time load_time(const void* value) {
  Time time;
  std::memcpy(&time, value, sizeof time);
  return time;
}

orv_tStatus write_time(std::span<char> out, const orv_tTime& time) {
  char text[kMaxTimeText + 1];
  const bool valid = ok(time_AtoAscii(&time, time_eFormat_DateAndTime, text, sizeof text));
  copy_text(out, valid ? text : "*** Bad time value ***");
  return valid ? CDH__SUCCESS : CDH__INVTIME;
}

orv_tStatus write_delta_time(std::span<char> out, const orv_tDeltaTime& time) {
  char text[kMaxDeltaTimeText + 1];
  const bool valid = ok(time_DtoAscii(&time, true, text, sizeof text));
  copy_text(out, valid ? text : "*** Bad delta time value ***");
  return valid ? CDH__SUCCESS : CDH__INVDELTATIME;
}

const char* skip_blanks(const char* text) {
  while (is_space(*text)) ++text;
  return text;
}

/// What follows a number.
enum class Tail { kRefused, kIgnored };

/// The number that `convert`, a function of the `strtol` family, finds in `text`. An empty text is 0.
template <class Convert, class... Base>
auto number_in(const char* text, Tail tail, Convert convert, Base... base) {
  char* end = nullptr;
  errno = 0;
  const auto number = convert(text, &end, base...);

  const bool is_complete = *end == '\0' || (tail == Tail::kIgnored && end != text);
  return errno != ERANGE && is_complete ? std::optional(number) : std::nullopt;
}

template <std::integral Integer>
auto integer_in(const char* text, Tail tail, int base) {
  if constexpr (std::is_signed_v<Integer>) {
    return number_in(text, tail, std::strtol, base);
  } else {
    text = skip_blanks(text);
    return *text == '-' ? std::nullopt : number_in(text, tail, std::strtoul, base);
  }
}

template <std::integral Integer>
orv_tStatus read_integer(const char* text, void* value, orv_tStatus error) {
  const auto number = sizeof(Integer) == sizeof(orv_tInt64) ? integer_in<Integer>(text, Tail::kIgnored, kDecimal)
                                                            : integer_in<Integer>(text, Tail::kRefused, kBaseFromText);
  // A word takes the low bits of a larger number, so that a status or an enumerator can be given as 0x80000001.
  if (!number || (sizeof(Integer) < sizeof(orv_tInt32) && !std::in_range<Integer>(*number))) return error;

  store<Integer>(value, static_cast<Integer>(*number));
  return CDH__SUCCESS;
}

orv_tStatus read_boolean(const char* text, void* value) {
  const auto number = integer_in<long>(text, Tail::kRefused, kBaseFromText);
  if (number != 0 && number != 1) return CDH__INVBOOL;

  store<orv_tBoolean>(value, number == 1);
  return CDH__SUCCESS;
}

template <std::floating_point Float>
orv_tStatus read_float(const char* text, void* value, orv_tStatus error) {
  const auto number = number_in(text, Tail::kRefused, std::strtod);
  if (!number || std::isnan(*number) || std::fabs(*number) > std::numeric_limits<Float>::max()) return error;

  store<Float>(value, static_cast<Float>(*number));
  return CDH__SUCCESS;
}

orv_tStatus read_identity(const char* text, void* value, orv_tStatus (*from_text)(const char*, orv_tUInt32*)) {
  text = skip_blanks(text);
  orv_tUInt32 identity = 0;
  const orv_tStatus sts = *text == '\0' ? CDH__SUCCESS : from_text(text, &identity);
  if (ok(sts)) store<orv_tUInt32>(value, identity);
  return sts;
}

template <class Time>
orv_tStatus read_time(const char* text, void* value, orv_tStatus (*from_text)(const char*, Time*), orv_tStatus error) {
  Time time{};
  if (*text == '\0' || std::strlen(text) > kMaxTimeText || failed(from_text(text, &time))) return error;

  std::memcpy(value, &time, sizeof time);
  return CDH__SUCCESS;
}

}  // namespace

orv_tStatus cdh_AttrValueToString(orv_eType Type, const void* Value, char* String, int MaxSize) {
  const std::span<char> out = field_of(String, MaxSize);
  const std::size_t room = out.empty() ? 0 : out.size() - 1;
  if (!out.empty()) out.back() = '\0';

  const auto* const characters = static_cast<const char*>(Value);
  switch (Type) {
    case orv_eType_Boolean: copy_text(out, load<orv_tBoolean>(Value) != 0 ? "1" : "0"); break;
    case orv_eType_Float32: format_text(out, "%g", load<orv_tFloat32>(Value)); break;
    case orv_eType_Float64: format_text(out, "%g", load<orv_tFloat64>(Value)); break;
    case orv_eType_Char: copy_text(out, text_of({characters, 1})); break;
    case orv_eType_Int8: format_text(out, "%d", load<orv_tInt8>(Value)); break;
    case orv_eType_Int16: format_text(out, "%hd", load<orv_tInt16>(Value)); break;
    case orv_eType_Int32:
    case orv_eType_Enum:
    case orv_eType_Status:
    case orv_eType_NetStatus: format_text(out, "%d", load<orv_tInt32>(Value)); break;
    case orv_eType_Int64: format_text(out, "%ld", load<orv_tInt64>(Value)); break;
    case orv_eType_UInt8: format_text(out, "%u", load<orv_tUInt8>(Value)); break;
    case orv_eType_UInt16: format_text(out, "%hu", load<orv_tUInt16>(Value)); break;
    case orv_eType_UInt32:
    case orv_eType_Mask: format_text(out, "%u", load<orv_tUInt32>(Value)); break;
    case orv_eType_UInt64: format_text(out, "%lu", load<orv_tUInt64>(Value)); break;
    case orv_eType_String:
    case orv_eType_Text: copy_text(out, text_of({characters, room})); break;
    case orv_eType_ProString: std::ranges::fill(out.first(room), '*'); break;
    case orv_eType_Time: return write_time(out, load_time<orv_tTime>(Value));
    case orv_eType_DeltaTime: return write_delta_time(out, load_time<orv_tDeltaTime>(Value));
    default: return CDH__INVTYPE;
  }
  return CDH__SUCCESS;
}

orv_tStatus cdh_StringToAttrValue(orv_eType Type, const char* String, void* Value) {
  kModule.require(String != nullptr, "String != NULL");
  kModule.require(Value != nullptr, "Value != NULL");

  switch (Type) {
    case orv_eType_Boolean: return read_boolean(String, Value);
    case orv_eType_Float32: return read_float<orv_tFloat32>(String, Value, CDH__INVFLOAT32);
    case orv_eType_Float64: return read_float<orv_tFloat64>(String, Value, CDH__INVFLOAT64);
    case orv_eType_Int8: return read_integer<orv_tInt8>(String, Value, CDH__INVINT8);
    case orv_eType_Int16: return read_integer<orv_tInt16>(String, Value, CDH__INVINT16);
    case orv_eType_Int32:
    case orv_eType_Enum:
    case orv_eType_Status:
    case orv_eType_NetStatus: return read_integer<orv_tInt32>(String, Value, CDH__INVINT32);
    case orv_eType_Int64: return read_integer<orv_tInt64>(String, Value, CDH__INVINT32);
    case orv_eType_UInt8: return read_integer<orv_tUInt8>(String, Value, CDH__INVUINT8);
    case orv_eType_UInt16: return read_integer<orv_tUInt16>(String, Value, CDH__INVUINT16);
    case orv_eType_UInt32:
    case orv_eType_Mask: return read_integer<orv_tUInt32>(String, Value, CDH__INVUINT32);
    case orv_eType_UInt64: return read_integer<orv_tUInt64>(String, Value, CDH__INVUINT32);
    case orv_eType_ClassId: return read_identity(String, Value, cdh_StringToClassId);
    case orv_eType_TypeId: return read_identity(String, Value, cdh_StringToTypeId);
    case orv_eType_VolumeId: return read_identity(String, Value, cdh_StringToVolumeId);
    case orv_eType_ObjectIx: return read_identity(String, Value, cdh_StringToObjectIx);
    case orv_eType_Time: return read_time(String, Value, time_AsciiToA, CDH__INVTIME);
    case orv_eType_DeltaTime: return read_time(String, Value, time_AsciiToD, CDH__INVDELTATIME);
    case orv_eType_Char: store<orv_tChar>(Value, String[0]); break;
    case orv_eType_String:
    case orv_eType_Text:
    case orv_eType_ProString: str_Strcpy(static_cast<char*>(Value), String); break;
    default: return CDH__INVTYPE;
  }
  return CDH__SUCCESS;
}

int cdh_TypeToSize(orv_eType type) { return sizes_of(type).value; }

int cdh_TypeToMaxStrSize(orv_eType type, int attr_size, int attr_elements) {
  if (type == orv_eType_String || type == orv_eType_Text) return attr_size / std::max(attr_elements, 1) - 1;
  return sizes_of(type).text;
}

orv_tUInt32 cdh_AttrSize(const orv_sParInfo* info) {
  constexpr orv_tUInt32 kPointerSize = 8;
  const bool holds_pointers = (info->Flags & orv_mAdef_pointer) && !(info->Flags & orv_mAdef_privatepointer);
  return holds_pointers ? info->Elements * kPointerSize : info->Size;
}

orv_tUInt32 cdh_AttrElemSize(const orv_sParInfo* info) { return cdh_AttrSize(info) / std::max(info->Elements, 1U); }

void cdh_MaskToBinaryString(orv_tMask mask, int noofbits, char* str) {
  for (int bit = std::clamp(noofbits, 0, std::numeric_limits<orv_tMask>::digits) - 1; bit >= 0; --bit) {
    *str++ = (mask >> bit & 1) != 0 ? '1' : '0';
  }
  *str = '\0';
}
