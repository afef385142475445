/*
 * Tests the SPI slave card against a fake device that records settings and written bytes and hands
 * out prepared ones. FakeSlave overrides the control, read and write calls, so init_io and scan
 * run without hardware. A test fills to_send or picks a result to fail with, scans, and then looks
 * at received, the signals, the log and the error limits. The device exchanges single bytes, so
 * each byte of an area passes through the fake as a call of its own.
 */
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

#include "tests/drivers/devices/device_test.h"

namespace test {
namespace {

using orv::drivers::Transfer;
using testing::ElementsAre;
using testing::Pair;

// Takes the place of the device file's calls. With the defaults it accepts every setting and every
// byte, and a read finds nothing once to_send is used up.
class FakeSlave : public RootedFiles {
 public:
  using RootedFiles::RootedFiles;

  bool control(const orv::Descriptor&, unsigned long request, void* argument) override {
    // The size encoded in the request tells how wide the argument is. Reading four bytes where the
    // caller passed one would take in foreign memory. The entry is made before the refusal, so a
    // refused setting is the last one in the list.
    settings.emplace_back(
        request, _IOC_SIZE(request) == 1 ? orv::load<std::uint8_t>(argument) : orv::load<std::uint32_t>(argument));
    // This is the errno 22 that the init error messages are compared with.
    errno = EINVAL;
    return request != refused_request;
  }

  Transfer read(const orv::Descriptor&, orv::ByteSpan buffer) override {
    EXPECT_EQ(buffer.size(), 1);
    // With nothing left to send, when_dry decides whether the caller sees a read of 0 bytes or an
    // error.
    if (to_send.empty()) return when_dry;

    buffer[0] = to_send.front();
    to_send.erase(to_send.begin());
    return {.size = 1};
  }

  Transfer write(const orv::Descriptor&, orv::ByteView bytes) override {
    EXPECT_EQ(bytes.size(), 1);
    // The byte is recorded even when write_result reports a failure, so received counts attempts.
    received.push_back(bytes[0]);
    return write_result;
  }

  std::vector<std::pair<unsigned long, std::uint32_t>> settings;
  unsigned long refused_request = 0;
  Bytes to_send;
  Bytes received;
  Transfer when_dry{.size = 0};
  Transfer write_result{.size = 1};
};

class Spi : public DeviceTest {
 protected:
  Spi() {
    orv::copy_text(card->Device, "/dev/spidev0.0");
    // The device has to exist under the test directory, or init_io cannot open it.
    slave.put(card->Device);
  }

  FakeSlave slave{directory()};
  standin::Object<orv_sClass_SPI_Slave> card = add_card_in_plain_rack<orv_sClass_SPI_Slave>();
};

// The input area is 2 bytes for level plus 4 for flow, the output area 2 for speed plus 1 for
// pump. Integers travel low byte first, so 0x34 0x12 is 0x1234, while the bytes of the float come
// high byte first: 3F C0 00 00 is 1.5.
TEST_F(Spi, ConfiguresTheDeviceAndExchangesItsAreas) {
  const auto level = add<AiPoint>();
  const auto flow = add<AiPoint>(0, orv_eDataRepEnum_Float32);
  const auto speed = add<IoPoint>();
  const auto pump = add<DoPoint>(0, orv_eDataRepEnum_Bit8);
  card->Mode = orv_eSPI_ModeEnum_Mode3;
  // Cut to a byte, 256 would become 0. The setting has to arrive as 1, as for other values that
  // are not 0.
  card->LSB_First = 256;
  card->BitsPerWord = 8;
  card->MaxSpeed = 500'000;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_THAT(slave.settings, ElementsAre(Pair(SPI_IOC_WR_MODE, 3), Pair(SPI_IOC_WR_LSB_FIRST, 1),
                                          Pair(SPI_IOC_WR_BITS_PER_WORD, 8), Pair(SPI_IOC_WR_MAX_SPEED_HZ, 500'000)));
  EXPECT_EQ(card->InputAreaSize, 6);
  EXPECT_EQ(card->OutputAreaSize, 3);

  slave.to_send = {0x34, 0x12, 0x3F, 0xC0, 0, 0};
  speed.value() = 0x0102;
  pump.value() = 1;
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(level.value(), 0x1234);
  EXPECT_EQ(flow.value(), 1.5F);
  EXPECT_EQ(slave.received, (Bytes{2, 1, 1}));
  EXPECT_EQ(card->Status, IOM__SPI_NORMAL);
}

// The 32-bit word reaches past the output area, yet the single byte of the Int8 channel is all
// that is sent. With an empty input area no read may be counted as failed either.
TEST_F(Spi, AWordWiderThanItsPlaceStaysInsideTheBuffer) {
  add<IoPoint>(0, orv_eDataRepEnum_Int8);
  add<DoPoint>(31, orv_eDataRepEnum_Bit32);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(slave.received, Bytes{0});
  EXPECT_EQ(card->ErrorCount, 0) << "there is nothing to read";
}

TEST_F(Spi, InitFailsAtTheFirstRefusal) {
  // Refusing this request does no harm yet, because MaxSpeed is 0 and the request is not made.
  slave.refused_request = SPI_IOC_WR_MAX_SPEED_HZ;
  EXPECT_EQ(init_io(), IO__SUCCESS) << "a speed of 0 is not set";

  card->MaxSpeed = 1;
  const std::pair<unsigned long, std::string> cases[] = {{SPI_IOC_WR_MODE, "mode"},
                                                         {SPI_IOC_WR_LSB_FIRST, "LSB first"},
                                                         {SPI_IOC_WR_BITS_PER_WORD, "Bits per word"},
                                                         {SPI_IOC_WR_MAX_SPEED_HZ, "Max speed"}};
  for (const auto& [request, setting] : cases) {
    slave.refused_request = request;
    EXPECT_EQ(init_io(), IO__INITFAIL);
    // Nothing is sent after the refused setting; otherwise a later request would stand last.
    EXPECT_EQ(slave.settings.back().first, request);
    EXPECT_EQ(card->Status, IOM__SPI_INIT);
    EXPECT_TRUE(log.contains("SPI Slave, unable to set " + setting + ", init error errno 22, "));
  }

  // SPI has the modes 0 to 3, so 4 is turned down by the card itself.
  card->Mode = orv_eSPI_ModeEnum{4};
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_TRUE(log.contains("SPI Slave, invalid mode, 'Plant:Node-Rack-Card'"));

  // The mode is still 4 here, so the device status shows that opening comes before the check of
  // the mode.
  orv::copy_text(card->Device, "/dev/none");
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(card->Status, IOM__SPI_DEVICE);
}

TEST_F(Spi, AFailedReadChangesNoSignalAndIsLoggedOncePerSpell) {
  const auto level = add<AiPoint>();
  set_limits(*card, 0, 0);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // One byte is not enough for the two of level. The value must stay 0 and not take up the 9, and
  // the second dry scan adds no second log line.
  slave.to_send = {9};
  EXPECT_EQ(scan(2), IO__SUCCESS) << "a limit of 0 is none";
  EXPECT_EQ(level.value(), 0);
  EXPECT_EQ(log.count("SPI read buffer smaller than expected: 0, "), 1);

  // Two errors stand from the scans above. Now one scan reads 5 and two fail, which makes 4: past
  // the soft limit of 3, below the hard limit of 5. The good read in between does not clear the
  // count, but it does start a new spell for the log.
  slave.to_send = {5, 0};
  slave.when_dry = {.error = EIO};
  set_limits(*card, 3, 5);
  EXPECT_EQ(scan(3), IO__SUCCESS);
  EXPECT_EQ(level.value(), 5);
  EXPECT_EQ(log.count("SPI read error errno 5, "), 1);
  EXPECT_EQ(soft_limit_warnings(), 1);

  // The fifth error reaches the hard limit.
  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_EQ(card->Status, IOM__SPI_READERROR);
  EXPECT_TRUE(stopped_at_hard_limit());
  EXPECT_TRUE(io_handler->CardErrorSoftLimit && io_handler->CardErrorHardLimit);
}

TEST_F(Spi, FailedWritesReachTheLimitsWithoutMarkingTheHandler) {
  add<IoPoint>();
  set_limits(*card, 1, 2);
  slave.write_result = {.error = EIO};
  ASSERT_EQ(init_io(), IO__SUCCESS);

  EXPECT_EQ(scan(2), IO__ERRDEVICE);
  // Each scan gives up at its first failed byte. Had it gone on with the second byte of the area,
  // there would be 4 attempts.
  EXPECT_EQ(slave.received.size(), 2);
  EXPECT_EQ(card->Status, IOM__SPI_WRITEERROR);
  EXPECT_EQ(log.count("SPI write error errno 5, "), 1);
  EXPECT_EQ(soft_limit_warnings(), 1);
  EXPECT_TRUE(stopped_at_hard_limit());
  // Failed reads do set these two flags, as the test above shows; failed writes stop IO without
  // them.
  EXPECT_FALSE(io_handler->CardErrorSoftLimit || io_handler->CardErrorHardLimit);
}

}  // namespace
}  // namespace test
