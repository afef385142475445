/*
 * Checks how the settings of a serial line become terminal attributes, how opening a line fails,
 * and how times in seconds become durations. The attributes are computed by configure() on a plain
 * termios structure, without a device. Opening is tried only with paths that cannot work, and the
 * log tells at which step each one failed.
 */
#include "drivers/modbus/rtu_line.h"

#include <cmath>

#include "tests/drivers/modbus/modbus_test.h"

namespace orv::modbus::rtu {
namespace {

using namespace test;

// Pseudo-terminals refuse parity and short characters, so the attributes are checked as they are computed.
TEST(RtuLine, AttributesFollowTheSettings) {
  // Three stop bits set CSTOPB like two, without a complaint. In the last case the unsupported
  // speed falls back to B9600 and the size to CS8, without parity.
  const struct {
    LineSettings settings;
    speed_t speed;
    tcflag_t framing;
    int complaints;
  } cases[] = {
      {{{}, 19200, orv_eParityEnum_Even, 1, 7}, B19200, CS7 | PARENB, 0},
      {{{}, 115200, orv_eParityEnum_Odd, 2, 8}, B115200, CS8 | PARENB | PARODD | CSTOPB, 0},
      {{{}, 300, orv_eParityEnum_None, 3, 5}, B300, CS5 | CSTOPB, 0},
      {{{}, 600, static_cast<orv_tParityEnum>(7), 0, 0}, B9600, CS8, 3},
  };
  for (const auto& c : cases) {
    const LogCapture log;
    // Starts with flags that no case wants to keep as they are, so configure() has to clear and
    // not only add.
    termios attributes{.c_iflag = ISTRIP | IGNCR | IXOFF, .c_cflag = CS6 | CSTOPB | PARENB};
    configure(attributes, c.settings, "Line");

    EXPECT_EQ(cfgetospeed(&attributes), c.speed);
    EXPECT_EQ(attributes.c_cflag & ~CBAUD, c.framing | CREAD | CLOCAL);
    EXPECT_EQ(attributes.c_iflag & (ISTRIP | IGNCR | IXOFF), 0);
    EXPECT_EQ(log.count("E Modbus RTU Master, unsupported "), c.complaints);
  }
}

TEST(RtuLine, ThatCannotBeSetUpIsClosed) {
  const LogCapture log;
  EXPECT_FALSE(open_line({"/dev/no-such-line", 9600, orv_eParityEnum_None, 1, 8}, "Line"));
  // The null device opens but is no terminal, so it fails one step later, at its attributes.
  EXPECT_FALSE(open_line({"/dev/null", 9600, orv_eParityEnum_None, 1, 8}, "Line"));
  EXPECT_THAT(log.lines(), testing::ElementsAre("E Modbus RTU Master, open device error, Line",
                                                "E Modbus RTU Master, set device attributes error, Line"));
}

TEST(RtuLine, TimesAreCutAndNeverNegative) {
  EXPECT_EQ(wait_time(0.05F), 50ms);
  EXPECT_EQ(wait_time(2.5F), 2500ms);
  EXPECT_EQ(pause_time(2.5F), 2500ms);
  EXPECT_EQ(pause_time(-0.5F), 0ms);
  // Not a number becomes no wait at all, while infinity must stay a long pause and not overflow.
  EXPECT_EQ(wait_time(NAN), 0ms);
  EXPECT_GT(pause_time(INFINITY), 24h);
}

}  // namespace
}  // namespace orv::modbus::rtu
