#include "drivers/serial_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/bytes.h"

namespace orv::drivers {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

/// The line is one end of a pseudo-terminal, which starts with a terminal's usual settings and marks damaged bytes.
class Serial : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(unlockpt(device.get()), 0);
    ASSERT_TRUE(line.open(ptsname(device.get())));

    termios settings = line.settings();
    settings.c_iflag |= PARMRK;  // As another program may have left it.
    make_binary(settings);
    ASSERT_TRUE(line.apply(settings));
  }

  void device_sends(const Bytes& bytes) { ASSERT_EQ(write(device.get(), bytes.data(), bytes.size()), bytes.size()); }

  Descriptor device{posix_openpt(O_RDWR | O_NOCTTY)};
  SerialLine line;
  Bytes buffer = Bytes(256);
};

TEST_F(Serial, EveryByteValuePassesUnchanged) {
  Bytes all(256);
  std::iota(all.begin(), all.end(), 0);

  device_sends(all);
  const Frame frame = line.read_frame(buffer, 10s, 100ms);
  EXPECT_EQ(frame.end, Frame::kSilence);
  EXPECT_EQ(buffer, all);

  ASSERT_TRUE(line.write(all, 10s));
  Bytes sent(all.size());
  for (std::size_t got = 0; got < sent.size();) got += read(device.get(), &sent[got], sent.size() - got);
  EXPECT_EQ(sent, all);
}

TEST_F(Serial, AFrameEndsInEveryWayThatALineCanFail) {
  EXPECT_EQ(line.read_frame(buffer, 1ms, 10s).end, Frame::kNothing);

  StopSignal stop;
  const std::jthread stopper([&] { stop.raise(); });
  EXPECT_EQ(line.read_frame(buffer, kForever, 10s, &stop).end, Frame::kStopped);
  EXPECT_FALSE(stop.pause(kForever));

  device_sends(Bytes(257));
  EXPECT_EQ(line.read_frame(buffer, 10s, 10s).end, Frame::kOverflow);

  EXPECT_FALSE(line.write(Bytes(1 << 20), 10ms)) << "nobody reads";

  device.reset();
  EXPECT_EQ(line.read_frame(buffer, 10s, 10s).end, Frame::kLineLost);
  line.close();
  EXPECT_EQ(line.read_frame(buffer, 10s, 10s).end, Frame::kLineLost);
}

// A pseudo-terminal refuses most framings, so these are checked on the record.
TEST(SerialSettings, UnsupportedValuesFallBack) {
  termios settings{.c_cflag = CMSPAR};  // Mark or space parity, as another program may have left it.
  EXPECT_TRUE(set_speed(settings, 115200) && set_data_bits(settings, 7));
  set_parity(settings, Parity::kOdd);
  set_two_stop_bits(settings, true);
  EXPECT_EQ(settings.c_cflag, B115200 | CS7 | PARENB | PARODD | CSTOPB);

  EXPECT_FALSE(set_speed(settings, 600) || set_data_bits(settings, 4));
  set_parity(settings, Parity::kEven);
  set_two_stop_bits(settings, false);
  EXPECT_EQ(settings.c_cflag, B9600 | CS8 | PARENB);
}

}  // namespace
}  // namespace orv::drivers
