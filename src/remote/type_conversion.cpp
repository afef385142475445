// The table of type conversions, and its routines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "remote/conv.h"

namespace {

/// `orv_tBoolean` as a type of its own: it converts unlike the unsigned integer that it is.
struct Boolean {
  // The only member, so that an element can be copied to and from raw bytes like a bare
  // `orv_tBoolean`.
  orv_tBoolean word;
};

/// Toward zero. What 32 bits cannot hold, or is not a number, gives their most negative value.
orv_tInt32 truncated(double value) {
  // This is 2 to the power 31, the first value too large. The test comes before the cast because
  // casting a value out of range is undefined, and NaN fails both comparisons. So 2147483647.9
  // gives 2147483647, while 3e9 gives -2147483648.
  constexpr double kLimit = 2147483648.0;
  return value >= -kLimit && value < kLimit ? static_cast<orv_tInt32>(value) : std::numeric_limits<orv_tInt32>::min();
}

// Converts one value. The branches on the source come first, since an object id, a reference and a
// Boolean each have a rule of their own whatever the target is. A Boolean source gives exactly 0
// or 1, but an integer made into a Boolean keeps its value, so 7 stays 7.
template <class Target, class Source>
Target converted(Source value) {
  // A float becomes true from the epsilon of its own type upward, or if it is NaN: 1e-8 is false
  // as a Float32 but true as a Float64. To a narrow integer it goes by way of 32 bits and then
  // keeps the low bits, so 300.7 becomes 300 and, as an Int8, 44.
  constexpr bool kFromFloat = std::is_floating_point_v<Source>;
  // An object id becomes a reference to the whole object. In the other direction, a reference
  // without the object flag gives the null id.
  if constexpr (std::is_same_v<Source, orv_tOid>)
    return {.Objid = value, .Flags = orv_mAttrRef_Object};
  else if constexpr (std::is_same_v<Source, orv_sAttrRef>)
    return (value.Flags & orv_mAttrRef_Object) ? value.Objid : orv_cNOid;
  else if constexpr (std::is_same_v<Source, Boolean>)
    return value.word != 0 ? 1 : 0;
  else if constexpr (std::is_same_v<Target, Boolean> && kFromFloat)
    return {std::isnan(value) || std::abs(value) >= std::numeric_limits<Source>::epsilon()};
  else if constexpr (std::is_same_v<Target, Boolean>)
    return {static_cast<orv_tBoolean>(value)};
  else if constexpr (std::is_integral_v<Target> && kFromFloat)
    return static_cast<Target>(truncated(value));
  else
    return static_cast<Target>(value);
}

// Writes whole elements until the count is reached or the room in `*tsize` is too small for
// another, and leaves there what remains. Elements beyond the source are zero. With four Int16
// targets, two source elements and 6 bytes of room, it writes two converted values and one zero,
// and `*tsize` ends at 0. The element sizes passed in are ignored, as the types fix them.
template <class Source, class Target>
orv_tBoolean elements(int tcount, int, char* tp, int* tsize, int scount, int, const char* sp, orv_mAdef sadef) {
  constexpr int kWidth = sizeof(Target);
  // A private pointer means nothing outside its process, so for floats and other sources that are
  // neither integers nor Booleans the flag empties the source, and the target is filled with
  // zeros.
  constexpr bool kHeedsPrivatePointer = !std::is_integral_v<Source> && !std::is_same_v<Source, Boolean>;
  if (kHeedsPrivatePointer && (sadef & orv_mAdef_privatepointer)) scount = 0;

  for (int i = 0; i < tcount && *tsize >= kWidth; ++i, tp += kWidth, *tsize -= kWidth) {
    Target result{};
    if (i < scount) {
      Source value;
      // Copied bytewise because neither buffer need be aligned for its type.
      std::memcpy(&value, sp + i * sizeof value, sizeof value);
      result = converted<Target>(value);
    }
    std::memcpy(tp, &result, sizeof result);
  }
  return true;
}

/// The bytes of `count` elements, but no more than `limit`. What is negative counts as 0.
int bytes_of(int count, int size, int limit) {
  // The product is formed in 64 bits, so large counts cannot overflow: 70000 elements of 70000
  // bytes make 4900000000, which is then cut to the limit.
  return std::min<std::int64_t>(std::int64_t{std::max(count, 0)} * std::max(size, 0), std::max(limit, 0));
}

// Leaves the target and `*tsize` untouched; only the result tells the caller that nothing was
// converted.
orv_tBoolean convIllegal(int, int, char*, int*, int, int, const char*, orv_mAdef) { return false; }

// Copies one run of bytes and zeroes the rest of the target. With four targets of 2 bytes, 6 bytes
// of room and one source element of 2 bytes, 6 bytes are written: 2 copied and 4 zero. Elements
// keep their places only if both sizes agree, and unlike `elements` this may end inside one.
orv_tBoolean convCopy(int tcount, int tasize, char* tp, int* tsize, int scount, int sasize, const char* sp, orv_mAdef) {
  const int written = bytes_of(tcount, tasize, *tsize);
  const int copied = bytes_of(scount, sasize, written);
  std::copy_n(sp, copied, tp);
  std::fill(tp + copied, tp + written, '\0');
  *tsize -= written;
  return true;
}

orv_tBoolean convZero(int tcount, int tasize, char* tp, int* tsize, int, int, const char*, orv_mAdef) {
  // With a source count of 0 no byte is read, so the null source is never followed.
  return convCopy(tcount, tasize, tp, tsize, 0, 0, nullptr, 0);
}

// Needs a `target_size` of at least 1, since the last byte is always made a terminator. "abcdef"
// in a cell of 4 becomes "abc".
void copy_cell(char* target, int target_size, const char* source, int source_size) {
  const int copied = std::clamp(source_size, 0, target_size);
  std::copy_n(source, copied, target);
  // If the source cell is shorter and was full to its end, the text is closed right after it: 3
  // bytes without a terminator, put in a cell of 8, get one at index 3. Bytes behind the
  // terminator keep their old contents.
  if (copied < target_size && std::count(target, target + copied, '\0') == 0) target[copied] = '\0';
  target[target_size - 1] = '\0';
}

// Goes cell by cell, as the two sides may have strings of different sizes, and stops before a cell
// that does not fit whole. Target cells beyond the source become empty strings by their first byte
// alone.
orv_tBoolean stringToString(int tcount, int tasize, char* tp, int* tsize, int scount, int sasize, const char* sp,
                            orv_mAdef) {
  for (int i = 0; i < tcount && tasize > 0 && tasize <= *tsize; ++i, tp += tasize, *tsize -= tasize) {
    if (i < scount)
      copy_cell(tp, tasize, sp + std::ptrdiff_t{i} * std::max(sasize, 0), sasize);
    else
      *tp = '\0';
  }
  return true;
}

/// The types that all convert into each other, in the order of the rows and columns of `kBetweenNumbers`.
constexpr orv_eType kNumbers[] = {orv_eType_Boolean, orv_eType_Float32, orv_eType_Float64,
                                  orv_eType_Int8,    orv_eType_Int16,   orv_eType_Int32,
                                  orv_eType_UInt8,   orv_eType_UInt16,  orv_eType_UInt32};

/// By source and target.
constexpr conv_eIdx kBetweenNumbers[std::size(kNumbers)][std::size(kNumbers)] = {
    {conv_eIdx_copy, conv_eIdx_boolToFloat32, conv_eIdx_boolToFloat64, conv_eIdx_boolToInt8, conv_eIdx_boolToInt16,
     conv_eIdx_boolToInt32, conv_eIdx_boolToInt8, conv_eIdx_boolToInt16, conv_eIdx_boolToInt32},
    {conv_eIdx_float32ToBoolean, conv_eIdx_copy, conv_eIdx_float32ToFloat64, conv_eIdx_float32ToInt8,
     conv_eIdx_float32ToInt16, conv_eIdx_float32ToInt32, conv_eIdx_float32ToInt8, conv_eIdx_float32ToInt16,
     conv_eIdx_float32ToInt32},
    {conv_eIdx_float64ToBoolean, conv_eIdx_float64ToFloat32, conv_eIdx_copy, conv_eIdx_float64ToInt8,
     conv_eIdx_float64ToInt16, conv_eIdx_float64ToInt32, conv_eIdx_float64ToInt8, conv_eIdx_float64ToInt16,
     conv_eIdx_float64ToInt32},
    {conv_eIdx_int8ToBoolean, conv_eIdx_int8ToFloat32, conv_eIdx_int8ToFloat64, conv_eIdx_copy, conv_eIdx_int8ToInt16,
     conv_eIdx_int8ToInt32, conv_eIdx_copy, conv_eIdx_int8ToUInt16, conv_eIdx_int8ToUInt32},
    {conv_eIdx_int16ToBoolean, conv_eIdx_int16ToFloat32, conv_eIdx_int16ToFloat64, conv_eIdx_int16ToInt8,
     conv_eIdx_copy, conv_eIdx_int16ToInt32, conv_eIdx_int16ToUInt8, conv_eIdx_copy, conv_eIdx_int16ToUInt32},
    {conv_eIdx_int32ToBoolean, conv_eIdx_int32ToFloat32, conv_eIdx_int32ToFloat64, conv_eIdx_int32ToInt8,
     conv_eIdx_int32ToInt16, conv_eIdx_copy, conv_eIdx_int32ToUInt8, conv_eIdx_int32ToUInt16, conv_eIdx_copy},
    {conv_eIdx_uint8ToBoolean, conv_eIdx_uint8ToFloat32, conv_eIdx_uint8ToFloat64, conv_eIdx_copy,
     conv_eIdx_uint8ToInt16, conv_eIdx_uint8ToInt32, conv_eIdx_copy, conv_eIdx_uint8ToUInt16, conv_eIdx_uint8ToUInt32},
    {conv_eIdx_uint16ToBoolean, conv_eIdx_uint16ToFloat32, conv_eIdx_uint16ToFloat64, conv_eIdx_uint16ToInt8,
     conv_eIdx_copy, conv_eIdx_uint16ToInt32, conv_eIdx_uint16ToUInt8, conv_eIdx_copy, conv_eIdx_uint16ToUInt32},
    {conv_eIdx_uint32ToBoolean, conv_eIdx_uint32ToFloat32, conv_eIdx_uint32ToFloat64, conv_eIdx_uint32ToInt8,
     conv_eIdx_uint32ToInt16, conv_eIdx_copy, conv_eIdx_uint32ToUInt8, conv_eIdx_uint32ToUInt16, conv_eIdx_copy},
};

// Gives the row or column in `kBetweenNumbers`, with Char treated as Int8. Enum and Mask have no
// place there, so they convert only among the plain words.
std::optional<std::size_t> place_among_numbers(orv_eType type) {
  const auto* found = std::ranges::find(kNumbers, type == orv_eType_Char ? orv_eType_Int8 : type);
  if (found == std::end(kNumbers)) return std::nullopt;
  return found - kNumbers;
}

// These four share one 32-bit form, so any of them can be copied to any other.
bool is_plain_word(orv_eType type) {
  return type == orv_eType_Int32 || type == orv_eType_UInt32 || type == orv_eType_Enum || type == orv_eType_Mask;
}

}  // namespace

// Built at compile time and filled by index name, so the order of the enumeration does not matter
// here. An index without a row would hold a null pointer, so a new one must be added here too.
constexpr std::array<convFunction, conv_eIdx_ + 1> conv_Fctn = [] {
  std::array<convFunction, conv_eIdx_ + 1> rows{};
  rows[conv_eIdx_invalid] = convIllegal;
  rows[conv_eIdx_copy] = convCopy;
  rows[conv_eIdx_zero] = convZero;
  rows[conv_eIdx_boolToFloat32] = elements<Boolean, orv_tFloat32>;
  rows[conv_eIdx_boolToFloat64] = elements<Boolean, orv_tFloat64>;
  rows[conv_eIdx_boolToInt8] = elements<Boolean, orv_tInt8>;
  rows[conv_eIdx_boolToInt16] = elements<Boolean, orv_tInt16>;
  rows[conv_eIdx_boolToInt32] = elements<Boolean, orv_tInt32>;
  rows[conv_eIdx_float32ToBoolean] = elements<orv_tFloat32, Boolean>;
  rows[conv_eIdx_float32ToFloat64] = elements<orv_tFloat32, orv_tFloat64>;
  rows[conv_eIdx_float32ToInt8] = elements<orv_tFloat32, orv_tInt8>;
  rows[conv_eIdx_float32ToInt16] = elements<orv_tFloat32, orv_tInt16>;
  // Serves UInt32 targets as well, by the table above: -1.0 becomes -1, which is read there as
  // 4294967295, and 3e9 becomes 2147483648.
  rows[conv_eIdx_float32ToInt32] = elements<orv_tFloat32, orv_tInt32>;
  rows[conv_eIdx_float64ToBoolean] = elements<orv_tFloat64, Boolean>;
  rows[conv_eIdx_float64ToFloat32] = elements<orv_tFloat64, orv_tFloat32>;
  rows[conv_eIdx_float64ToInt8] = elements<orv_tFloat64, orv_tInt8>;
  rows[conv_eIdx_float64ToInt16] = elements<orv_tFloat64, orv_tInt16>;
  rows[conv_eIdx_float64ToInt32] = elements<orv_tFloat64, orv_tInt32>;
  rows[conv_eIdx_int8ToBoolean] = elements<orv_tInt8, Boolean>;
  rows[conv_eIdx_int8ToFloat32] = elements<orv_tInt8, orv_tFloat32>;
  rows[conv_eIdx_int8ToFloat64] = elements<orv_tInt8, orv_tFloat64>;
  rows[conv_eIdx_int8ToInt16] = elements<orv_tInt8, orv_tInt16>;
  rows[conv_eIdx_int8ToInt32] = elements<orv_tInt8, orv_tInt32>;
  // Widening keeps the sign before the value is taken as unsigned, so -1 becomes 65535.
  rows[conv_eIdx_int8ToUInt16] = elements<orv_tInt8, orv_tUInt16>;
  rows[conv_eIdx_int8ToUInt32] = elements<orv_tInt8, orv_tUInt32>;
  rows[conv_eIdx_int16ToBoolean] = elements<orv_tInt16, Boolean>;
  rows[conv_eIdx_int16ToFloat32] = elements<orv_tInt16, orv_tFloat32>;
  rows[conv_eIdx_int16ToFloat64] = elements<orv_tInt16, orv_tFloat64>;
  // Narrowing keeps the low bits and does not saturate: 300 becomes 44.
  rows[conv_eIdx_int16ToInt8] = elements<orv_tInt16, orv_tInt8>;
  rows[conv_eIdx_int16ToInt32] = elements<orv_tInt16, orv_tInt32>;
  rows[conv_eIdx_int16ToUInt8] = elements<orv_tInt16, orv_tUInt8>;
  rows[conv_eIdx_int16ToUInt32] = elements<orv_tInt16, orv_tUInt32>;
  rows[conv_eIdx_int32ToBoolean] = elements<orv_tInt32, Boolean>;
  // A Float32 holds integers exactly only up to 16777216, so 16777217 loses its last digit and
  // becomes 16777216.
  rows[conv_eIdx_int32ToFloat32] = elements<orv_tInt32, orv_tFloat32>;
  rows[conv_eIdx_int32ToFloat64] = elements<orv_tInt32, orv_tFloat64>;
  rows[conv_eIdx_int32ToInt8] = elements<orv_tInt32, orv_tInt8>;
  rows[conv_eIdx_int32ToInt16] = elements<orv_tInt32, orv_tInt16>;
  rows[conv_eIdx_int32ToUInt8] = elements<orv_tInt32, orv_tUInt8>;
  rows[conv_eIdx_int32ToUInt16] = elements<orv_tInt32, orv_tUInt16>;
  rows[conv_eIdx_uint8ToBoolean] = elements<orv_tUInt8, Boolean>;
  rows[conv_eIdx_uint8ToFloat32] = elements<orv_tUInt8, orv_tFloat32>;
  rows[conv_eIdx_uint8ToFloat64] = elements<orv_tUInt8, orv_tFloat64>;
  // Not shared with the Int8 row, because the same byte widens differently: 200 stays 200 here,
  // but would be -56 there.
  rows[conv_eIdx_uint8ToInt16] = elements<orv_tUInt8, orv_tInt16>;
  rows[conv_eIdx_uint8ToInt32] = elements<orv_tUInt8, orv_tInt32>;
  rows[conv_eIdx_uint8ToUInt16] = elements<orv_tUInt8, orv_tUInt16>;
  rows[conv_eIdx_uint8ToUInt32] = elements<orv_tUInt8, orv_tUInt32>;
  rows[conv_eIdx_uint16ToBoolean] = elements<orv_tUInt16, Boolean>;
  rows[conv_eIdx_uint16ToFloat32] = elements<orv_tUInt16, orv_tFloat32>;
  rows[conv_eIdx_uint16ToFloat64] = elements<orv_tUInt16, orv_tFloat64>;
  rows[conv_eIdx_uint16ToInt8] = elements<orv_tUInt16, orv_tInt8>;
  rows[conv_eIdx_uint16ToInt32] = elements<orv_tUInt16, orv_tInt32>;
  rows[conv_eIdx_uint16ToUInt8] = elements<orv_tUInt16, orv_tUInt8>;
  rows[conv_eIdx_uint16ToUInt32] = elements<orv_tUInt16, orv_tUInt32>;
  rows[conv_eIdx_uint32ToBoolean] = elements<orv_tUInt32, Boolean>;
  rows[conv_eIdx_uint32ToFloat32] = elements<orv_tUInt32, orv_tFloat32>;
  rows[conv_eIdx_uint32ToFloat64] = elements<orv_tUInt32, orv_tFloat64>;
  rows[conv_eIdx_uint32ToInt8] = elements<orv_tUInt32, orv_tInt8>;
  rows[conv_eIdx_uint32ToInt16] = elements<orv_tUInt32, orv_tInt16>;
  rows[conv_eIdx_uint32ToUInt8] = elements<orv_tUInt32, orv_tUInt8>;
  rows[conv_eIdx_uint32ToUInt16] = elements<orv_tUInt32, orv_tUInt16>;
  rows[conv_eIdx_stringToString] = stringToString;
  rows[conv_eIdx_objidToAttrRef] = elements<orv_tOid, orv_sAttrRef>;
  rows[conv_eIdx_attrRefToObjid] = elements<orv_sAttrRef, orv_tOid>;
  return rows;
}();

// Equal types come first, and of these only strings and texts need more than a copy, because their
// cells may differ in length. String to Text is not a pair of equal types and ends up invalid, as
// does Enum to Int16.
conv_eIdx conv_GetIdx(orv_eType src, orv_eType trg) {
  if (src == trg) return src == orv_eType_String || src == orv_eType_Text ? conv_eIdx_stringToString : conv_eIdx_copy;
  if (is_plain_word(src) && is_plain_word(trg)) return conv_eIdx_copy;
  if (src == orv_eType_Objid && trg == orv_eType_AttrRef) return conv_eIdx_objidToAttrRef;
  if (src == orv_eType_AttrRef && trg == orv_eType_Objid) return conv_eIdx_attrRefToObjid;

  const std::optional<std::size_t> row = place_among_numbers(src);
  const std::optional<std::size_t> column = place_among_numbers(trg);
  // From Float32 to UInt16, row 1 and column 7 give the routine for Int16, whose low 16 bits are
  // the same. Integers of equal width are copied whatever their sign.
  return row && column ? kBetweenNumbers[*row][*column] : conv_eIdx_invalid;
}

namespace orv::remote {

// Must agree with the size of the element that the routines above write for the type. 0 stands for
// a type with no such fixed width, such as a string.
orv_tUInt32 converted_width(orv_eType type) {
  switch (type) {
    case orv_eType_Char:
    case orv_eType_Int8:
    case orv_eType_UInt8: return 1;
    case orv_eType_Int16:
    case orv_eType_UInt16: return 2;
    case orv_eType_Boolean:
    case orv_eType_Float32: return 4;
    case orv_eType_Float64: return 8;
    case orv_eType_Objid: return sizeof(orv_tOid);
    case orv_eType_AttrRef: return sizeof(orv_sAttrRef);
    // Covers Int32, UInt32, Enum and Mask, which have no case of their own.
    default: return is_plain_word(type) ? 4 : 0;
  }
}

}  // namespace orv::remote
