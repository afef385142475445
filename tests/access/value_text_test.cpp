/*
 * Checks the conversion of attribute values to text and back, including names that have to be
 * looked up in the loaded database. Two helpers carry the tests: written() turns bytes into text
 * and read() turns text into bytes, and both fold a refusal into their result. Values are held as
 * raw bytes, so one table can mix types of different sizes. The time zone is pinned for the life
 * of the fixture, because the expected times are written out as text.
 */
#include <cfloat>
#include <cstring>

#include "base/time.h"
#include "tests/access/access_test.h"
#include "tests/support/bytes.h"

namespace test {
namespace {

// Copies the bytes in the order of the machine. Expected values listed byte by byte, such as 0xFE,
// 0xFF for -2, assume that the lowest byte comes first.
template <class Value>
Bytes raw(const Value& value) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
  return {first, first + sizeof value};
}

class ValueText : public AccessTest {
 protected:
  // Members are constructed before this body runs, so TZ is already UTC when tzset() reads it.
  ValueText() { tzset(); }

  static std::string written(orv_eType type, const Bytes& value, const char* format = nullptr, int size = 100) {
    std::vector<char> text(size);
    int length = -1;
    // A refusal becomes a text of its own, which keeps it apart from a successful conversion to an
    // empty text.
    if (gdh_AttrValueToString(type, 0, value.data(), text.data(), size, &length, format) != GDH__SUCCESS)
      return "(refused)";
    EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(text.data()));
    return text.data();
  }

  /// Reads into exactly `size` bytes. Empty if the text is refused with `refusal`.
  static Bytes read(orv_eType type, const char* text, std::size_t size, orv_tStatus refusal = GDH__CONVERT) {
    // The filler shows which bytes were written: a refused text must leave all of them, and a
    // short string leaves those behind its terminator.
    Bytes value(size, 0xEE);
    const orv_tStatus sts = gdh_AttrStringToValue(type, text, value.data(), size, 8);
    if (sts == GDH__SUCCESS) return value;

    EXPECT_EQ(sts, refusal) << text;
    EXPECT_EQ(value, Bytes(size, 0xEE)) << text;
    return {};
  }

  // In UTC this is 5 March 2021, 14:07:09, with 250 ms that show up as .25 in text.
  static constexpr orv_tTime kTime{1614953229, 250'000'000};

 private:
  standin::ScopedVariable zone_{"TZ", "UTC"};
};

TEST_F(ValueText, EveryTypeGoesBothWays) {
  load();
  // Lays out a pointer followed by an attribute reference, the form in which a DataRef value is
  // passed below. The pointer is null, so the text comes from the reference.
  const struct {
    void* pointer;
    orv_sAttrRef aref;
  } data_ref{nullptr, aref("Line-Drive.Speed")};

  // Each row must hold in both directions. Limits of Float32 and Int32 have names, while Int64 and
  // Status write the digits. The bytes 00 00 80 00 form 0x00800000, the smallest normal float. The
  // time difference of 93784 s is 86400 + 7200 + 180 + 4, hence 1 2:03:04.
  const struct {
    orv_eType type;
    Bytes value;
    const char* text;
  } cases[] = {
      {orv_eType_Boolean, raw(1), "1"},
      {orv_eType_Float32, raw(-2.5F), "-2.5"},
      {orv_eType_Float32, {0x00, 0x00, 0x80, 0x00}, "FltMin"},
      {orv_eType_Float32, {0x00, 0x00, 0x80, 0x80}, "FltNMin"},
      {orv_eType_Float32, {0xff, 0xff, 0x7f, 0x7f}, "FltMax"},
      {orv_eType_Float32, {0xff, 0xff, 0x7f, 0xff}, "FltNMax"},
      {orv_eType_Float64, raw(1e300), "1e+300"},
      {orv_eType_Char, {'x'}, "x"},
      {orv_eType_Int8, {0xC8}, "-56"},
      {orv_eType_Int16, {0xFE, 0xFF}, "-2"},
      {orv_eType_Int32, raw(INT32_MIN), "IntMin"},
      {orv_eType_Int32, raw(INT32_MAX), "IntMax"},
      {orv_eType_Int64, raw(INT64_MIN), "-9223372036854775808"},
      {orv_eType_UInt8, {0xC8}, "200"},
      {orv_eType_UInt16, {0xFE, 0xFF}, "65534"},
      {orv_eType_Mask, raw(UINT32_MAX), "4294967295"},
      {orv_eType_UInt64, raw(UINT64_MAX), "18446744073709551615"},
      {orv_eType_Status, raw(INT32_MAX), "2147483647"},
      {orv_eType_String, raw("a b\0\0\0\0"), "a b"},
      {orv_eType_Time, raw(kTime), "05-MAR-2021 14:07:09.25"},
      {orv_eType_Time, raw(orv_tTime{}), "AtZero"},
      {orv_eType_Time, raw(orv_cAtMax), "AtMax"},
      {orv_eType_DeltaTime, raw(orv_tDeltaTime{93784, 500'000'000}), "1 2:03:04.50"},
      {orv_eType_DeltaTime, raw(orv_cDtMin), "DtMin"},
      {orv_eType_Objid, raw(motor.oid()), "Line-Motor"},
      {orv_eType_Objid, raw(orv_tOid{0, kDynamic}), "Dyn:"},
      {orv_eType_AttrRef, raw(aref("Line-Drive.Gears[1]")), "Line-Drive.Gears[1]"},
      {orv_eType_DataRef, raw(data_ref), "Line-Drive.Speed"},
      {orv_eType_ClassId, raw(kMotor), "Classes_9_1:Class-Motor"},
      {orv_eType_TypeId, raw(orv_eType_Int8), "orvs:Type-Int8"},
      {orv_eType_CastId, raw(kDrive), "Classes_9_1:Class-Drive"},
      {orv_eType_VolumeId, raw(kDynamic), "_V0.1.2.3"},
      {orv_eType_ObjectIx, raw(45), "_X45"},
      {orv_eType_RefId, raw(orv_tRefId{3, 0x80000001}), "_S128.0.0.1:3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.type, c.value), c.text);
    EXPECT_EQ(read(c.type, c.text, c.value.size()), c.value) << c.text;
    // One byte too few must be refused instead of giving a cut value. Strings are left out because
    // "a b" still fits in one byte less, and one-byte types because nothing would remain.
    if (c.type != orv_eType_String && c.value.size() > 1) {
      EXPECT_EQ(read(c.type, c.text, c.value.size() - 1), Bytes{});
    }
  }
}

TEST_F(ValueText, WritingHonoursFormatsAndCuts) {
  load();
  EXPECT_EQ(written(orv_eType_Float32, raw(2.5F), "%6.2f"), "  2.50");
  // The name of the limit wins over the format.
  EXPECT_EQ(written(orv_eType_Float32, raw(FLT_MAX), "%6.2f"), "FltMax");
  // Four bytes of room hold three characters and the terminator.
  EXPECT_EQ(written(orv_eType_Int32, raw(123456), nullptr, 4), "123");
  // The value has no terminator, so the room for text is what ends the copy.
  EXPECT_EQ(written(orv_eType_String, {'a', 'b', 'c'}, nullptr, 4), "abc");
  // Text ends at the first line break.
  EXPECT_EQ(written(orv_eType_Text, raw("one\ntwo")), "one");
  // An object that does not exist gives an empty text and still counts as success.
  EXPECT_EQ(written(orv_eType_Objid, raw(kMissing)), "");
  EXPECT_EQ(written(orv_eType_Time, raw(orv_cNotATime)), "-");
  EXPECT_EQ(written(orv_eType_DeltaTime, raw(orv_cNotADeltaTime)), "Undefined time");
  EXPECT_EQ(written(orv_eType_ProString, raw("secret")), "(refused)");

  const std::pair<const char*, const char*> cuts[] = {
      {"%1t", "14:07:09"}, {"%2t", "14:07:09.25"},       {"%3t", "21-03-05 14:07:09"},       {"%4t", "05-MAR-2021"},
      {"%5t", "21-03-05"}, {"%6t", "14:07:09 05/03/21"}, {"%9t", "05-MAR-2021 14:07:09.25"},
  };
  for (const auto& [format, text] : cuts) EXPECT_EQ(written(orv_eType_Time, raw(kTime), format), text);
}

TEST_F(ValueText, ReadingWrapsIntegersAndRefusesWhatDoesNotFit) {
  load();
  // 300 does not fit in a byte and wraps to 300 - 256 = 44.
  EXPECT_EQ(read(orv_eType_UInt8, "300", 1), Bytes{44});
  // Leading blanks and whatever follows the number are ignored.
  EXPECT_EQ(read(orv_eType_Int32, " 12 rpm", 4), raw(12));
  // Status writes its limits as digits but also accepts the names when reading.
  EXPECT_EQ(read(orv_eType_Status, "IntMin", 4), raw(INT32_MIN));
  EXPECT_EQ(read(orv_eType_Float64, "0.1", 8), raw(0.1));
  EXPECT_EQ(read(orv_eType_Objid, "0", 8), Bytes(8, 0));
  // Seven characters and the terminator take 8 bytes, so the ninth keeps its filler.
  EXPECT_EQ(read(orv_eType_String, "1234567", 9), (Bytes{'1', '2', '3', '4', '5', '6', '7', 0, 0xEE}));

  // Eight characters would need 9 bytes. The buffer has them, but the 8 that read() passes as its
  // last argument is the limit.
  EXPECT_EQ(read(orv_eType_String, "12345678", 9), Bytes{});
  // Here the buffer is the limit: four characters leave no room for the terminator.
  EXPECT_EQ(read(orv_eType_String, "1234", 4), Bytes{});
  EXPECT_EQ(read(orv_eType_Boolean, "2", 4), Bytes{});
  // Names of limits must match in case, and this text is no number either.
  EXPECT_EQ(read(orv_eType_Int32, "intmax", 4), Bytes{});
  EXPECT_EQ(read(orv_eType_Time, "05-MAR-2021", 16), Bytes{});
  EXPECT_EQ(read(orv_eType_Buffer, "1", 4), Bytes{});
  // A name that cannot be found reports the status of the lookup, not the general conversion
  // error.
  EXPECT_EQ(read(orv_eType_Objid, "Nothing", 8, HASH__NOTFOUND), Bytes{});
}

}  // namespace
}  // namespace test
