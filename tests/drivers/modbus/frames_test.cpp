#include "tests/drivers/modbus/modbus_test.h"

namespace orv::modbus {
namespace {

using namespace test;

TEST(Checksum, IsTheStandardOneLowByteFirst) {
  EXPECT_EQ(with_crc({}), hex("ff ff"));
  EXPECT_EQ(with_crc(hex("31 32 33 34 35 36 37 38 39")), hex("31 32 33 34 35 36 37 38 39 37 4b"));
}

TEST(RtuFrame, OpensOnlyWithItsChecksum) {
  FrameBuffer buffer;
  const ByteView frame = rtu::make_frame(buffer, {1, hex("03 00 00 00 0a")});
  EXPECT_EQ(copy_of(frame), hex("01 03 00 00 00 0a c5 cd"));

  const std::optional<rtu::Message> message = rtu::open_frame(frame);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->unit_id, 1);
  EXPECT_EQ(copy_of(message->pdu), hex("03 00 00 00 0a"));

  for (const char* damaged : {"01 03 00 00 00 0a cd c5", "01 03 00 00 00 0b c5 cd", "ff", ""}) {
    EXPECT_FALSE(rtu::open_frame(hex(damaged))) << damaged;
  }
}

TEST(TcpFrames, ComeOutWholeHoweverTheStreamIsCut) {
  const Bytes stream = hex("00 01 00 00 00 03 01 aa bb  00 02 00 00 00 01 01  00 03 00 00 00 02 01 cc");

  for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
    tcp::rec_buf received;
    std::vector<Bytes> pdus;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      const std::size_t size = std::min(piece, stream.size() - at);
      std::copy_n(&stream[at], size, received.room().begin());
      received.add(size);
      while (const std::optional<ByteView> pdu = received.take_pdu()) pdus.push_back(copy_of(*pdu));
    }
    EXPECT_THAT(pdus, testing::ElementsAre(hex("aa bb"), hex(""), hex("cc"))) << piece;
  }
}

TEST(TcpPort, ZeroIsTheStandardOneAndNoneLiesAbove65535) {
  EXPECT_EQ(tcp::port_of(0), 502);
  EXPECT_EQ(tcp::port_of(1502), 1502);
  EXPECT_EQ(tcp::port_of(65535), 65535);
  EXPECT_EQ(tcp::port_of(65536 + 502), std::nullopt);
}

}  // namespace
}  // namespace orv::modbus
