/*
 * Checks reading and writing of numbers in a chosen byte order, and text fields of fixed size.
 */
#include "base/bytes.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "tests/support/bytes.h"

namespace {

using test::Bytes;
using testing::ElementsAre;

TEST(ByteReader, ReadsInTheStatedOrderAndFailsForGoodAtTheEnd) {
  const Bytes bytes = {0x12, 0x34, 0x3F, 0x80, 0x00, 0x00, 0xAA};
  EXPECT_EQ(orv::ByteReader(bytes, std::endian::little).u16(), 0x3412);

  orv::ByteReader in(bytes, std::endian::big);
  EXPECT_EQ(in.u16(), 0x1234);
  EXPECT_EQ(in.read<float>(), 1.0F);
  EXPECT_TRUE(in.ok());
  // One byte is left where two are needed. The next u8() would fit, but the failure sticks and it
  // gives 0 too.
  EXPECT_EQ(in.u16(), 0);
  EXPECT_EQ(in.u8(), 0);
  EXPECT_FALSE(in.ok());
}

TEST(ByteWriter, DropsWhatDoesNotFitAndAllThatFollows) {
  Bytes buffer(4, 0xEE);
  orv::ByteWriter out(buffer, std::endian::big);
  EXPECT_TRUE(out.u16(0x1234).u8(0x56).ok());
  // The last byte would have room for 0xFF, but nothing is written after the first miss.
  EXPECT_FALSE(out.u16(0xFFFF).u8(0xFF).ok());
  EXPECT_THAT(buffer, ElementsAre(0x12, 0x34, 0x56, 0xEE));
}

TEST(Text, IsCutToItsFieldAndAlwaysTerminated) {
  char field[6];
  EXPECT_TRUE(orv::copy_text(field, "pump"));
  // Six bytes hold "pump1" and the terminator, so the 2 is lost.
  EXPECT_FALSE(orv::append_text(field, "12"));
  EXPECT_STREQ(field, "pump1");

  const char unterminated[] = {'a', 'b'};
  EXPECT_EQ(orv::text_of(unterminated), "ab");
}

}  // namespace
