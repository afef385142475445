/*
 * Pins down the bytes that the XDR routines put on the wire. expect_coding takes a value and its
 * expected bytes, encodes it into a buffer of just that size, decodes it again and then repeats
 * both with one byte less; words and name_and_words spell those bytes. The last two tests cover
 * coding a structure over its own memory and the question whether two platforms need XDR at all.
 */
#include "base/xdr.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/platform.h"
#include "tests/support/bytes.h"

namespace {

using test::Bytes;

XDR stream_over(void* buffer, std::size_t size, xdr_op operation) {
  XDR stream;
  xdrmem_create(&stream, static_cast<char*>(buffer), size, operation);
  return stream;
}

/// `text` padded to a name field, then big-endian words that are below 256.
Bytes name_and_words(std::string text, std::initializer_list<std::uint8_t> words) {
  // An empty text gives no name field at all, which lets words share this function; a shorter name
  // is padded with zero bytes.
  text.resize(text.empty() ? 0 : sizeof(orv_tObjName));
  Bytes bytes(text.begin(), text.end());
  for (const std::uint8_t word : words) bytes.insert(bytes.end(), {0, 0, 0, word});
  return bytes;
}

Bytes words(std::initializer_list<std::uint8_t> values) { return name_and_words("", values); }

/// Checks both directions, and that a stream one byte short fails for good.
template <class Value, class Coder>
void expect_coding(Coder code, Value value, Bytes wire) {
  SCOPED_TRACE(testing::PrintToString(wire));

  Bytes encoded(wire.size());
  XDR encoder = stream_over(encoded.data(), encoded.size(), XDR_ENCODE);
  EXPECT_TRUE(code(&encoder, &value));
  EXPECT_EQ(encoded, wire);
  EXPECT_EQ(xdr_getpos(&encoder), wire.size());

  Value decoded{};
  XDR decoder = stream_over(wire.data(), wire.size(), XDR_DECODE);
  EXPECT_TRUE(code(&decoder, &decoded));
  // This compares padding bytes too, so a value type with gaps could fail although its fields
  // match.
  EXPECT_EQ(std::memcmp(&decoded, &value, sizeof value), 0);

  for (const xdr_op operation : {XDR_ENCODE, XDR_DECODE}) {
    Bytes too_short(wire.size() - 1);
    XDR stream = stream_over(too_short.data(), too_short.size(), operation);
    int word = 0;
    EXPECT_FALSE(code(&stream, &decoded));
    // A failed call must leave the stream unusable: seven of eight bytes would still hold an int,
    // yet none may follow.
    EXPECT_FALSE(xdr_int(&stream, &word));
  }
}

TEST(Xdr, ExtendsScalarsToBigEndianWords) {
  expect_coding<orv_tUInt32>(xdr_orv_tUInt32, 258, {0, 0, 1, 2});
  // -2 is widened with its sign, to FF FF FF FE, but 65534 below with zeros, though both have the
  // same 16 bits.
  expect_coding<orv_tInt16>(xdr_orv_tInt16, -2, {0xFF, 0xFF, 0xFF, 0xFE});
  expect_coding<orv_tUInt16>(xdr_orv_tUInt16, 65534, {0, 0, 0xFF, 0xFE});
  expect_coding<orv_tChar>(xdr_orv_tChar, '\xE5', {0xFF, 0xFF, 0xFF, 0xE5});
  expect_coding<orv_tUInt8>(xdr_orv_tUInt8, 0xE5, {0, 0, 0, 0xE5});
  expect_coding(xdr_orv_eType, orv_eType_Int32, {0, 1, 0x80, 7});
}

TEST(Xdr, SendsTheLowHalfOfAWideValueFirst) {
  expect_coding<orv_tInt64>(xdr_orv_tInt64, 0x0102030405060708, {5, 6, 7, 8, 1, 2, 3, 4});
  // Both fields are wide, so 1 goes out as the words 1, 0 and 2 as 2, 0.
  expect_coding(xdr_orv_tTime, orv_tTime{1, 2}, words({1, 0, 2, 0}));
}

TEST(Xdr, SendsNamesWithTheBytesAfterTheirTerminator) {
  struct Name {
    orv_tString8 text;
  };
  const auto code = [](XDR* stream, Name* name) { return xdr_orv_tString8(stream, name->text); };
  // The field is sent as eight raw bytes; a routine for strings would lose what follows the first
  // zero.
  expect_coding(code, Name{"ab\0junk"}, {'a', 'b', 0, 'j', 'u', 'n', 'k', 0});
}

TEST(Xdr, SendsRecordsFieldByFieldWithoutFillers) {
  expect_coding(xdr_orv_tSubid, orv_tRid{1, 2}, words({1, 2}));
  expect_coding(xdr_orv_sAttrRef, orv_sAttrRef{{1, 2}, 3, 4, 5, 6}, words({1, 2, 3, 4, 5, 6}));
  expect_coding(xdr_co_sPlatform, co_sPlatform{co_eOS_Linux, co_eHW_x86_64, co_eBO_little, co_eFT_ieeeS},
                words({5, 4, 2, 1}));
  expect_coding(xdr_orv_sClassDef, orv_sClassDef{1, 2, 3, 4, 5}, words({1, 2, 3, 4, 5}));
  expect_coding(xdr_orv_sObjBodyDef, orv_sObjBodyDef{"Body", 1, 2, 3, 4}, name_and_words("Body", {1, 2, 3, 4}));
  expect_coding(xdr_orv_sParam, orv_sParam{{"Value", orv_eType{1}, 2, 3, 4, 5, 6}, 7},
                name_and_words("Value", {1, 2, 3, 4, 5, 6, 7}));
}

TEST(Xdr, CodesARecordInPlace) {
  // Source and target are the same memory, so a field must be read before its coded bytes replace
  // it. This works as the coded form is as long as the structure.
  cdh_sFamily family{{"a", "A", {3}}, {1, 2}};
  const cdh_sFamily original = family;
  Bytes wire = name_and_words("a", {});
  std::ranges::copy(name_and_words("A", {3, 1, 2}), std::back_inserter(wire));

  XDR encoder = stream_over(&family, sizeof family, XDR_ENCODE);
  ASSERT_TRUE(xdr_cdh_sFamily(&encoder, &family));
  EXPECT_TRUE(std::ranges::equal(orv::bytes_of(family), wire));

  XDR decoder = stream_over(&family, sizeof family, XDR_DECODE);
  ASSERT_TRUE(xdr_cdh_sFamily(&decoder, &family));
  EXPECT_EQ(std::memcmp(&family, &original, sizeof family), 0);
}

TEST(Xdr, IsNeededOnlyForAnotherByteOrderOrFloatFormat) {
  const co_sPlatform own{co_eOS_Linux, co_eHW_x86_64, co_eBO_little, co_eFT_ieeeS};
  const co_sPlatform other_system{co_eOS_MacOS, co_eHW_ARM, co_eBO_little, co_eFT_ieeeS};
  const co_sPlatform other_order{co_eOS_Linux, co_eHW_x86_64, co_eBO_big, co_eFT_ieeeS};
  const co_sPlatform other_floats{co_eOS_Linux, co_eHW_x86_64, co_eBO_little, co_eFT_ieeeT};

  EXPECT_FALSE(co_IsXdrNeeded(&own, &other_system));
  EXPECT_TRUE(co_IsXdrNeeded(&own, &other_order));
  EXPECT_TRUE(co_IsXdrNeeded(&own, &other_floats));
}

}  // namespace
