/*
 * Checks the conversion of attribute values between types, as needed when two nodes define a class
 * differently. conv_GetIdx turns a pair of types into a number, and conv_Fctn holds the routine
 * under that number. A routine takes a count and size for the target and for the source, and
 * lowers the room left by what it writes. `convert` runs one routine on unaligned buffers, and the
 * tests compare its results with C++ casts, with special cases, and with the bytes that may be
 * touched.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "remote/conv.h"
#include "standin/class_definition.h"

namespace {

using testing::ElementsAre;

TEST(Conv, EachPairOfTypesHasItsNumber) {
  // Rows are source types and columns target types, both in this order. A row that stops early is
  // filled with 0, the number for pairs without a conversion. For example, Float32 to Boolean is
  // row 1, column 0, which is 8, and the way back is 3.
  const orv_eType types[] = {
      orv_eType_Boolean, orv_eType_Float32, orv_eType_Float64, orv_eType_Char,   orv_eType_Int8, orv_eType_Int16,
      orv_eType_Int32,   orv_eType_UInt8,   orv_eType_UInt16,  orv_eType_UInt32, orv_eType_Enum, orv_eType_Mask,
      orv_eType_Objid,   orv_eType_AttrRef, orv_eType_String,  orv_eType_Text,   orv_eType_Int64};
  // clang-format off
  const unsigned expected[][std::size(types)] = {
      { 1,  3,  4,  5,  5,  6,  7,  5,  6,  7},
      { 8,  1,  9, 10, 10, 11, 12, 10, 11, 12},
      {13, 14,  1, 15, 15, 16, 17, 15, 16, 17},
      {18, 19, 20,  1,  1, 21, 22,  1, 23, 24},
      {18, 19, 20,  1,  1, 21, 22,  1, 23, 24},
      {25, 26, 27, 28, 28,  1, 29, 30,  1, 31},
      {32, 33, 34, 35, 35, 36,  1, 37, 38,  1,  1,  1},
      {39, 40, 41,  1,  1, 42, 43,  1, 44, 45},
      {46, 47, 48, 49, 49,  1, 50, 51,  1, 52},
      {53, 54, 55, 56, 56, 57,  1, 58, 59,  1,  1,  1},
      { 0,  0,  0,  0,  0,  0,  1,  0,  0,  1,  1,  1},
      { 0,  0,  0,  0,  0,  0,  1,  0,  0,  1,  1,  1},
      { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1, 61},
      { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 62,  1},
      { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 60},
      { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 60},
      { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1},
  };
  // clang-format on
  for (std::size_t from = 0; from < std::size(types); ++from) {
    for (std::size_t to = 0; to < std::size(types); ++to)
      EXPECT_EQ(conv_GetIdx(types[from], types[to]), expected[from][to]) << from << " to " << to;
  }
}

/// Converts into `count` elements that start out as all ones, between buffers that are not aligned.
template <class Target, class Source>
std::vector<Target> convert(conv_eIdx index, const std::vector<Source>& values, int count, orv_mAdef flags = 0) {
  std::vector<char> source(1 + values.size() * sizeof(Source));
  std::copy_n(reinterpret_cast<const char*>(values.data()), source.size() - 1, source.begin() + 1);
  // Starting from all ones, an element that reads as zero must have been written by the routine.
  std::vector<char> target(1 + count * sizeof(Target), -1);

  int room = count * sizeof(Target);
  EXPECT_TRUE(conv_Fctn[index](count, sizeof(Target), &target[1], &room, values.size(), sizeof(Source),
                               source.data() + 1, flags));
  // No room is left even when `values` is shorter than `count`, since the missing elements are
  // written as well.
  EXPECT_EQ(room, 0);

  // The target starts at an odd offset, so its bytes are copied out before they are read as
  // `Target`.
  std::vector<Target> result(count);
  std::memcpy(result.data(), &target[1], count * sizeof(Target));
  return result;
}

template <class Target, class Source>
Target one(conv_eIdx index, Source value, orv_mAdef flags = 0) {
  return convert<Target, Source>(index, {value}, 1, flags).front();
}

template <class Source, class... Target>
void expect_casts_from() {
  const auto expect_cast = []<class To>(To) {
    // -29923 is cut to fit the source: int8_t gets 29, uint16_t gets 35613, and int32_t keeps the
    // negative value. This tests signs and lost high bits. The 100.75 for floating types fits
    // every target, so the cast is defined and must drop the fraction.
    const auto value = static_cast<Source>(std::is_integral_v<Source> ? -30000 + 77 : 100.75);
    const conv_eIdx index =
        conv_GetIdx(static_cast<orv_eType>(standin::kTypeOf<Source>), static_cast<orv_eType>(standin::kTypeOf<To>));
    EXPECT_THAT((convert<To, Source>(index, {value, 1}, 3)), ElementsAre(static_cast<To>(value), 1, 0)) << index;
  };
  (expect_cast(Target{}), ...);
}

// The inner pack is expanded in full for each source type, so eight types give 64 pairs, those of
// a type with itself included.
template <class... Number>
void expect_casts_between() {
  (expect_casts_from<Number, Number...>(), ...);
}

TEST(Conv, NumbersConvertAsCastsDoAndMissingOnesAreZero) {
  expect_casts_between<float, double, int8_t, int16_t, int32_t, uint8_t, uint16_t, uint32_t>();
}

TEST(Conv, TruthValuesAndFloatsOutOfRange) {
  EXPECT_EQ(one<float>(conv_eIdx_boolToFloat32, 5U), 1.0F);
  // A truth value is tested as a whole: a cast would keep the low byte of 256, which is 0. In the
  // other direction integers keep their value and are not reduced to 1.
  EXPECT_EQ(one<int8_t>(conv_eIdx_boolToInt8, 256U), 1);
  EXPECT_EQ(one<int32_t>(conv_eIdx_int8ToBoolean, int8_t{-3}), -3);
  EXPECT_EQ(one<uint32_t>(conv_eIdx_uint16ToBoolean, uint16_t{0xFFFF}), 0xFFFFU);
  // A float nearer to zero than 2^-23, about 1.2e-7, is false, so 1e-8 gives 0 and -2^-23 gives 1.
  // NaN counts as true. For a double the limit is much lower: 1e-8 is true and 2^-53 false.
  EXPECT_THAT((convert<uint32_t, float>(conv_eIdx_float32ToBoolean, {1e-8F, -0x1p-23F, NAN}, 3)), ElementsAre(0, 1, 1));
  EXPECT_THAT((convert<uint32_t, double>(conv_eIdx_float64ToBoolean, {1e-8, 0x1p-53}, 2)), ElementsAre(1, 0));
  // For 3e9 and NaN a C++ cast is undefined, so the expected INT32_MIN is written out.
  EXPECT_THAT((convert<int32_t, float>(conv_eIdx_float32ToInt32, {-1.7F, 3e9F, NAN}, 3)),
              ElementsAre(-1, INT32_MIN, INT32_MIN));
  // 300.9 becomes 300, or 0x12C, whose low byte is 0x2C, or 44.
  EXPECT_EQ(one<int8_t>(conv_eIdx_float64ToInt8, 300.9), 44);

  // Under this flag the float routine writes zero instead of the value, while the integer routine
  // takes no notice of it.
  EXPECT_EQ(one<double>(conv_eIdx_float32ToFloat64, 2.0F, orv_mAdef_privatepointer), 0.0);
  EXPECT_EQ(one<int32_t>(conv_eIdx_int16ToInt32, int16_t{2}, orv_mAdef_privatepointer), 2);
}

TEST(Conv, OnlyAReferenceToAWholeObjectIsAnIdentity) {
  const auto whole = one<orv_sAttrRef>(conv_eIdx_objidToAttrRef, orv_tOid{5, 6});
  EXPECT_EQ(whole.Flags, orv_mAttrRef_Object);
  EXPECT_EQ(whole.Body | whole.Offset | whole.Size, 0U);
  // The first reference lacks the object flag and becomes orv_cNOid although it has an Objid; the
  // second has the flag and gives its identity back.
  EXPECT_THAT((convert<orv_tOid, orv_sAttrRef>(conv_eIdx_attrRefToObjid, {{.Objid = {1, 2}}, whole}, 2)),
              ElementsAre(orv_cNOid, orv_tOid{5, 6}));
}

TEST(Conv, NoRoutineWritesMoreThanItHasRoomFor) {
  using namespace std::string_literals;
  // Copying two elements of 4 into room for 10 writes 8 bytes and two zeros. A number is written
  // whole or not at all: with room for 7, one int32 fits and 3 bytes stay. A negative count or
  // room writes nothing. Strings are cut to keep a terminator, so 8 characters in a size of 4 give
  // "abc". A shorter string gets a zero behind it and one in the last byte of its element, with
  // the bytes between untouched, and a missing string just a zero in its first byte.
  const struct {
    conv_eIdx index;
    int count, size, room, source_count, source_size;
    std::string written;
    int left;
  } cases[] = {
      {conv_eIdx_copy, 3, 4, 10, 2, 4, "abcdefgh\0\0.."s, 0},
      {conv_eIdx_copy, 1, 4, 12, 2, 4, "abcd........", 8},
      {conv_eIdx_copy, -1, 4, 12, 2, 4, "............", 12},
      {conv_eIdx_zero, 3, 4, 5, 0, 0, "\0\0\0\0\0......."s, 0},
      {conv_eIdx_int8ToInt32, 3, 4, 7, 3, 1, "a\0\0\0........"s, 3},
      {conv_eIdx_int8ToInt32, 3, 4, -1, 3, 1, "............", -1},
      {conv_eIdx_stringToString, 1, 4, 12, 1, 8, "abc\0........"s, 8},
      {conv_eIdx_stringToString, 2, 6, 12, 1, 3, "abc\0.\0\0....."s, 0},
      {conv_eIdx_stringToString, 2, 6, 11, 2, 4, "abcd\0\0......"s, 5},
  };
  for (const auto& c : cases) {
    // The dots show which bytes a routine left alone, also beyond the room it was given.
    std::string target(12, '.');
    int room = c.room;
    // Running out of room is no failure: the result is still true, and the room left tells how far
    // it got.
    EXPECT_TRUE(
        conv_Fctn[c.index](c.count, c.size, target.data(), &room, c.source_count, c.source_size, "abcdefgh", 0));
    EXPECT_EQ(target, c.written) << &c - cases;
    EXPECT_EQ(room, c.left) << &c - cases;
  }
  // The invalid entry is a callable routine that returns false, and it must not touch the null
  // pointers.
  EXPECT_FALSE(conv_Fctn[conv_eIdx_invalid](1, 1, nullptr, nullptr, 1, 1, nullptr, 0));
}

}  // namespace
