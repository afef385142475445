/*
 * Checks the conversion of attribute values to and from text where no database is involved, and
 * the size calculations that go with it. Most tests run a table through one conversion and compare
 * whole buffers against guard bytes, so a write past the value or after a refusal is noticed.
 * text_of() wraps the writing direction and checks the terminator on the way.
 */
#include "base/attribute_value.h"

#include <string>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/codes.h"
#include "tests/support/bytes.h"

namespace {

using test::Bytes;

// Filler for bytes that a conversion must not touch.
constexpr std::uint8_t kGuard = 0xAA;
constexpr std::size_t kRoom = 40;

template <class Value>
Bytes stored(const Value& value) {
  const orv::ByteView bytes = orv::bytes_of(value);
  return {bytes.begin(), bytes.end()};
}

// The size must be at least 1, as the last byte is examined. The buffer starts full of question
// marks, so a zero at its end was written by the call, even when the text is much shorter.
std::pair<orv_tStatus, std::string> text_of(orv_eType type, const Bytes& value, int size = kRoom) {
  std::vector<char> text(size, '?');
  const orv_tStatus sts = cdh_AttrValueToString(type, value.data(), text.data(), size);
  EXPECT_EQ(text.back(), '\0');
  return {sts, text.data()};
}

// The rows also fix how lenient reading is. Int32 keeps the low 32 bits, so 0x1ffffffff becomes
// -1. A leading zero means octal for Enum, where 010 is 8, but not for UInt64. Empty text gives
// zero for several types. The class _C0.1:5 is volume 1 in the upper half and 5 shifted left by
// three, 0x10028. The type _T0.1:1.0.7 is 0x10000 + 0x8000 + 7.
TEST(AttributeValue, ReadsExactlyItsBytesAndWritesThemBack) {
  const struct {
    orv_eType type;
    const char* text;
    Bytes value;
    const char* written;  ///< Null for a type that is only read.
  } cases[] = {
      {orv_eType_Boolean, "1", stored(1), "1"},
      {orv_eType_Boolean, "", stored(0), "0"},
      {orv_eType_Float32, "-3.4028234663852886e38", stored(-3.4028234663852886e38F), "-3.40282e+38"},
      {orv_eType_Float64, "1e39", stored(1e39), "1e+39"},
      {orv_eType_Float64, "", stored(0.0), "0"},
      {orv_eType_Char, "xy", {'x'}, "x"},
      {orv_eType_Char, "", {0}, ""},
      {orv_eType_Int8, "-128", {0x80}, "-128"},
      {orv_eType_Int16, "-32768", {0, 0x80}, "-32768"},
      {orv_eType_Int32, "0x1ffffffff", stored(-1), "-1"},
      {orv_eType_Enum, "010", stored(8), "8"},
      {orv_eType_Int64, "-9223372036854775808x", stored(INT64_MIN), "-9223372036854775808"},
      {orv_eType_UInt8, " 255", {255}, "255"},
      {orv_eType_UInt16, "0xffff", {255, 255}, "65535"},
      {orv_eType_Mask, "4294967295", stored(-1), "4294967295"},
      {orv_eType_UInt64, "018446744073709551615", stored(UINT64_MAX), "18446744073709551615"},
      {orv_eType_UInt64, "", stored(0L), "0"},
      {orv_eType_String, "a b", stored("a b"), "a b"},
      {orv_eType_DeltaTime, "1 2:03:04.50", stored(orv_tDeltaTime{93784, 500000000}), "1 2:03:04.50"},
      {orv_eType_ClassId, " _C0.1:5", stored(0x10028), nullptr},
      {orv_eType_TypeId, "_T0.1:1.0.7", stored(0x18007), nullptr},
      {orv_eType_VolumeId, "", stored(0), nullptr},
      {orv_eType_ObjectIx, "_X5", stored(5), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Bytes value(kRoom, kGuard);
    Bytes expected = c.value;
    // Extends the expected bytes with guards to the full room, so one comparison checks both the
    // value and that nothing behind it was written.
    expected.resize(kRoom, kGuard);

    EXPECT_EQ(cdh_StringToAttrValue(c.type, c.text, value.data()), CDH__SUCCESS);
    EXPECT_EQ(value, expected);
    // A string has no size that follows from its type alone, so 0 is reported.
    EXPECT_EQ(cdh_TypeToSize(c.type), c.type == orv_eType_String ? 0 : std::ssize(c.value));
    if (c.written == nullptr) continue;
    EXPECT_EQ(text_of(c.type, c.value), std::pair(CDH__SUCCESS, std::string(c.written)));
  }
}

TEST(AttributeValue, ATimeReadsBackFromItsText) {
  // The comparison goes from text to text and not to a count of seconds, so the result does not
  // depend on the local time zone.
  const std::string text = "21-DEC-2021 04:47:26.13";
  orv_tTime time{};
  ASSERT_EQ(cdh_StringToAttrValue(orv_eType_Time, text.c_str(), &time), CDH__SUCCESS);
  EXPECT_EQ(text_of(orv_eType_Time, stored(time)), std::pair(CDH__SUCCESS, text));
}

// Several bounds are missed by one, such as 128 for Int8 and 65536 for UInt16. Int32 and Status
// wrap wide numbers but still refuse 9223372036854775808, which exceeds 64 signed bits. Int64 and
// UInt64 report the codes of the 32-bit types. A time takes two decimals, so .130 is refused where
// .13 is read.
TEST(AttributeValue, BadTextLeavesTheValueAlone) {
  const struct {
    orv_eType type;
    const char* text;
    orv_tStatus sts;
  } cases[] = {
      {orv_eType_Boolean, "2", CDH__INVBOOL},
      {orv_eType_Boolean, "1x", CDH__INVBOOL},
      {orv_eType_Float32, "1e39", CDH__INVFLOAT32},
      {orv_eType_Float32, "nan", CDH__INVFLOAT32},
      {orv_eType_Float64, "1e309", CDH__INVFLOAT64},
      {orv_eType_Int8, "128", CDH__INVINT8},
      {orv_eType_Int16, "-32769", CDH__INVINT16},
      {orv_eType_Status, "9223372036854775808", CDH__INVINT32},
      {orv_eType_Int64, "x", CDH__INVINT32},
      {orv_eType_UInt8, "256", CDH__INVUINT8},
      {orv_eType_UInt16, "65536", CDH__INVUINT16},
      {orv_eType_UInt32, " -1", CDH__INVUINT32},
      {orv_eType_UInt64, "18446744073709551616", CDH__INVUINT32},
      {orv_eType_Time, "", CDH__INVTIME},
      {orv_eType_Time, "21-DEC-2021 04:47:26.130", CDH__INVTIME},
      {orv_eType_DeltaTime, "x", CDH__INVDELTATIME},
      {orv_eType_VolumeId, "1.2.3", CDH__INVVID},
      {orv_eType_Objid, "_O1.2.3.4:5", CDH__INVTYPE},
  };
  for (const auto& c : cases) {
    Bytes value(kRoom, kGuard);
    EXPECT_EQ(cdh_StringToAttrValue(c.type, c.text, value.data()), c.sts) << c.text;
    // Compares the whole room, so a value written in part before the error was found would show.
    EXPECT_EQ(value, Bytes(kRoom, kGuard)) << c.text;
  }
}

TEST(AttributeValue, TextIsCutHiddenOrRefused) {
  // A second has at most 999999999 ns, so this value is just out of range for both a time and a
  // time difference.
  const Bytes bad_time = stored(orv_tTime{0, 1000000000});
  // Any value but zero is written as 1 for Boolean. A ProString fills the room with asterisks,
  // nine of them in 10 bytes for "abc", so the length stays hidden too. Error texts are also cut:
  // "*** Bad time" takes 12 characters and the terminator. The status reports the bad value, not
  // the cut.
  const struct {
    orv_eType type;
    Bytes value;
    int size;
    orv_tStatus sts;
    std::string text;
  } cases[] = {
      {orv_eType_Boolean, stored(5), 2, CDH__SUCCESS, "1"},
      {orv_eType_Text, {'a', 'b', 'c'}, 4, CDH__SUCCESS, "abc"},
      {orv_eType_Int32, stored(123456), 4, CDH__SUCCESS, "123"},
      {orv_eType_ProString, stored("abc"), 10, CDH__SUCCESS, "*********"},
      {orv_eType_Time, bad_time, 13, CDH__INVTIME, "*** Bad time"},
      {orv_eType_DeltaTime, bad_time, 40, CDH__INVDELTATIME, "*** Bad delta time value ***"},
      {orv_eType_ClassId, stored(0x10028), 3, CDH__INVTYPE, "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.type, c.value, c.size), std::pair(c.sts, c.text));
}

TEST(AttributeValue, ABufferWithoutRoomIsLeftAlone) {
  const Bytes value = stored(orv_tUInt32{5});
  for (const orv_eType type : {orv_eType_UInt32, orv_eType_Boolean, orv_eType_ClassId}) {
    for (const int size : {0, -1}) {
      Bytes text(8, kGuard);
      // The text starts in the middle of the buffer, because a terminator placed at size - 1 would
      // land in front of it. For size 0 that is the byte at index 3.
      cdh_AttrValueToString(type, value.data(), reinterpret_cast<char*>(&text[4]), size);
      EXPECT_EQ(text, Bytes(8, kGuard)) << size;
    }
  }
}

TEST(AttributeValue, SizesFollowTheAttribute) {
  // The size covers all elements: 80 / 4 leaves 20 bytes each, less one for the terminator.
  EXPECT_EQ(cdh_TypeToMaxStrSize(orv_eType_String, 80, 4), 19);
  // No elements counts as one, so the whole 80 bytes less the terminator remain.
  EXPECT_EQ(cdh_TypeToMaxStrSize(orv_eType_Text, 80, 0), 79);
  EXPECT_EQ(cdh_TypeToMaxStrSize(orv_eType_ProString, 40, 1), 80);

  const orv_sParInfo pointers{.Size = 12, .Flags = orv_mAdef_pointer, .Elements = 3};
  const orv_sParInfo own_pointers{.Size = 12, .Flags = orv_mAdef_pointer | orv_mAdef_privatepointer, .Elements = 3};
  const orv_sParInfo uncounted{.Size = 12};
  // Pointers are counted as 8 bytes for each element, 3 * 8 = 24, whatever Size says.
  EXPECT_EQ(cdh_AttrSize(&pointers), 24U);
  // For private pointers the declared size does count: 12 / 3 = 4.
  EXPECT_EQ(cdh_AttrElemSize(&own_pointers), 4U);
  // With an element count of 0 the whole size is returned and nothing is divided by zero.
  EXPECT_EQ(cdh_AttrElemSize(&uncounted), 12U);
}

TEST(AttributeValue, AMaskIsWrittenHighestBitFirst) {
  // Room for 32 digits and the terminator.
  char text[33];
  // 0x15 is 10101 in binary. Only the lowest four digits are asked for, so the leading one is
  // dropped.
  cdh_MaskToBinaryString(0x15, 4, text);
  EXPECT_STREQ(text, "0101");
  cdh_MaskToBinaryString(0x80000000, 32, text);
  EXPECT_EQ(text, "1" + std::string(31, '0'));
}

}  // namespace
