/*
 * Drives an Arduino card through init and scans against a fake board on a serial line, and
 * compares the messages byte by byte. A test adds its points first, since init sends their pins to
 * the board; scans then poll inputs and write outputs, and a firmware function answers what
 * arrives. The board keeps the requests in order until a test takes them. Clock, card and board
 * are shared through the fixture.
 */
#include <termios.h>

#include <cmath>

#include "tests/drivers/devices/device_test.h"
#include "tests/drivers/devices/fake_arduino.h"
#include "tests/support/fake_clock.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// These are the values of the third byte of a message, after its size and its id.
enum Type { kDoWrite = 1, kDiRead, kAiRead, kAoWrite, kConfigure, kWriteAll = 8, kReadAll, kConnectReq };

// The long timeout keeps a slow machine from failing tests that expect an answer; the short one is
// for those in which silence is the point.
constexpr float kPatient = 10;
constexpr float kImpatient = 0.02F;

Bytes operator+(Bytes first, const Bytes& second) {
  for (const std::uint8_t byte : second) first.push_back(byte);
  return first;
}

/// Accepts the configuration, and answers polls with these inputs and output messages with a status.
FakeArduino::Firmware firmware(Bytes digital = {}, Bytes analog = {}) {
  return [=](const Bytes& request) {
    switch (request[2]) {
      case kConnectReq: return Bytes{26, request[1], 11, 1, 2, 3} + Bytes(20, 'v');
      case kDiRead: return answer_to(request, digital);
      case kAiRead: return answer_to(request, analog);
      case kReadAll: return answer_to(request, digital + analog);
      default: return answer_to(request, {1});
    }
  };
}

class Arduino : public DeviceTest {
 protected:
  Arduino() {
    card->Timeout = kPatient;
    plug_in();
  }

  void plug_in() {
    board.emplace().run(firmware());
    orv::copy_text(card->Device, board->device());
  }

  /// Init, with its requests forgotten.
  void connect(float scan_time = kScanTime) {
    // A failed ASSERT leaves just this helper, and the test that called it runs on.
    ASSERT_EQ(init_io(scan_time), IO__SUCCESS);
    board->take_requests(1);
  }

  Bytes take_types(std::size_t count) {
    Bytes types;
    for (const Bytes& request : board->take_requests(count)) types.push_back(request[2]);
    return types;
  }

  // Call it after connect(), since init needs an answer. A test that lets the board speak again
  // should first set the timeout back to kPatient.
  void fall_silent() {
    board->run(nullptr);
    card->Timeout = kImpatient;
  }

  FakeClock clock;
  standin::Object<orv_sClass_Arduino_Uno> card = add_card_in_plain_rack<orv_sClass_Arduino_Uno>();
  std::optional<FakeArduino> board;
};

TEST_F(Arduino, InitGreetsTheBoardAndTellsItItsPins) {
  for (const int pin : {0, 1, 13}) add<DiPoint>(pin);
  add<DoPoint>(2);
  add<AiPoint>(31);
  card->Options = orv_mArduino_OptionsMask_ConnectionRequest;
  card->WatchdogTime = 2;
  card->BaudRate = 57600;

  testing::internal::CaptureStdout();
  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Config (size=12, id= 2): 20 2 3 32 1 4 4 0 0 0 128 0 \n");

  // The configuration has 3 bytes of header and 12 of data. Watchdog time 2 is sent as 20. Each
  // group of pins then has a byte count and one bit per pin: inputs 0, 1 and 13 give 0x03 and
  // 0x20, output 2 gives 0x04, and analog input 31 gives 0x80 in its fourth byte. The final 0 is
  // the count for the missing analog outputs.
  EXPECT_THAT(board->take_requests(2),
              ElementsAre(Bytes{3, 1, 10}, Bytes{15, 2, 5, 20, 2, 0x03, 0x20, 1, 0x04, 4, 0, 0, 0, 0x80, 0}));
  EXPECT_EQ(card->FirmwareVersion, std::string(20, 'v'));
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_Success);
  EXPECT_EQ(clock.elapsed(), 5s);

  termios settings{};
  tcgetattr(orv::Descriptor(open(card->Device, O_RDWR | O_NOCTTY)).get(), &settings);
  EXPECT_EQ(cfgetospeed(&settings), B57600);
}

TEST_F(Arduino, TheWatchdogIsSentInTenthsAndOnlyZeroSwitchesItOff) {
  // A time of 0.05 is half a tenth and is sent as 1, since 0 would switch the watchdog off. A time
  // of 30 would be 300 tenths and is held at 255, the most that a byte can take.
  const std::pair<float, int> cases[] = {{0, 0}, {0.05F, 1}, {0.7F, 7}, {30, 255}, {1e30F, 255}, {-2, 1}};
  for (const auto& [time, byte] : cases) {
    card->WatchdogTime = time;
    ASSERT_EQ(init_io(), IO__SUCCESS);
    EXPECT_EQ(board->take_requests(1).at(0).at(3), byte) << time;
  }
}

// Digital inputs and outputs share one set of pin numbers, in which a number may occur once.
// Analog channels do not collide with them, so 5 serves pump, level and valve together. Digital
// numbers end at 79, and 32 is too high for analog ones.
TEST_F(Arduino, BadPinNumbersFailInit) {
  add<DoPoint>(4);
  const auto button = add<DiPoint>(79);
  const auto pump = add<DoPoint>(5);
  const auto level = add<AiPoint>(5);
  const auto valve = add<AoPoint>(5);
  start();

  const struct {
    orv_tUInt16& number;
    orv_tUInt16 pin;
    orv_eArduino_StatusEnum status;
    const char* text;
  } cases[] = {
      {button.channel->Number, 80, orv_eArduino_StatusEnum_DiConfigureError, "max number exceeded"},
      {button.channel->Number, 4, orv_eArduino_StatusEnum_DiConfigureError, "number already configured"},
      {pump.channel->Number, 79, orv_eArduino_StatusEnum_DoConfigureError, "number already configured"},
      {pump.channel->Number, 4, orv_eArduino_StatusEnum_DoConfigureError, "number already configured"},
      {level.channel->Number, 32, orv_eArduino_StatusEnum_AiConfigureError, "max number exceeded"},
      {valve.channel->Number, 32, orv_eArduino_StatusEnum_AoConfigureError, "max number exceeded"},
  };
  for (const auto& c : cases) {
    log.clear();
    // Each case spoils one number and puts the good one back, so no case fails because of an
    // earlier one.
    const orv_tUInt16 good_pin = std::exchange(c.number, c.pin);
    EXPECT_EQ(init_io(), IO__INITFAIL);
    EXPECT_EQ(card->Status, c.status);
    EXPECT_TRUE(log.contains(c.text)) << c.pin;
    c.number = good_pin;
  }
  EXPECT_EQ(init_io(), IO__SUCCESS);
}

TEST_F(Arduino, InitFailsWithoutABoardButNotForWhatOneAnswers) {
  board->run([](const Bytes& request) { return answer_to(request, {6}); });
  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_AiConfigureError);
  // The first poll's result takes its place in `Status`, so only the log keeps the board's complaint.
  EXPECT_TRUE(log.contains("W IO Init Card 'Plant:Node-Rack-Card', the board answers its configuration with 6"));
  board->run(firmware());
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_FALSE(log.contains("answers its configuration with 1"));

  fall_silent();
  // The first case opens the line and waits for an answer in vain. The second fails on opening,
  // and /dev/null can be opened but is no terminal, so its baud rate cannot be set.
  const struct {
    std::string device;
    orv_eArduino_StatusEnum status;
    const char* text;
  } cases[] = {
      {board->device(), orv_eArduino_StatusEnum_ConnectionTimeout, "config error: 14"},
      {"/no/such/line", orv_eArduino_StatusEnum_NoSuchDevice, "unable to open device /no/such/line"},
      {"/dev/null", orv_eArduino_StatusEnum_DeviceSetupError, "unable to set baud rate on device /dev/null"},
  };
  for (const auto& c : cases) {
    orv::copy_text(card->Device, c.device);
    EXPECT_EQ(init_io(), IO__INITFAIL);
    EXPECT_EQ(card->Status, c.status);
    EXPECT_TRUE(log.contains(c.text)) << c.text;
  }
}

TEST_F(Arduino, EveryByteValuePassesAsDataAndAsId) {
  const auto button = add<DiPoint>(9);
  const auto later_level = add<AiPoint>(7);
  const auto level = add<AiPoint>(2);
  const auto pump = add<DoPoint>(8);
  const auto valve = add<AoPoint>(3);
  connect();

  // The rounds take the data byte through all 256 values and the id past its end: with two
  // messages a scan, i = 127 gives 2 + 2 * 127 = 256, which is sent as 0.
  for (int i = 0; i < 300; ++i) {
    const std::uint8_t byte = i;
    const std::uint8_t id = 2 + 2 * i;
    board->run(firmware({0, byte}, {1, byte, 0, 7}));
    pump.value() = i % 2;
    valve.value() = byte;
    ASSERT_EQ(scan(), IO__SUCCESS);

    ASSERT_THAT(board->take_requests(2),
                ElementsAre(Bytes{3, id, 9}, Bytes{6, std::uint8_t(id + 1), 8, 0, std::uint8_t(i % 2), byte}));
    // Pin 9 is bit 1 of the second digital byte, hence i >> 1 & 1. Analog values come in the order
    // of their pins, not of their creation, with the high byte first: pin 2 has 1 * 256 + byte,
    // and pin 7 has 7.
    ASSERT_EQ(button.value(), i >> 1 & 1);
    ASSERT_EQ(level.value(), 256 + byte);
    ASSERT_EQ(later_level.value(), 7);
  }
  EXPECT_EQ(card->ErrorCount, 0);
}

TEST_F(Arduino, ChannelSwitchesHoldInputsAndForceOutputs) {
  const auto button = add<DiPoint>(0);
  const auto held = add<AiPoint>(0);
  const auto level = add<AiPoint>(1);
  const auto pump = add<DoPoint>(1);
  const auto valve = add<AoPoint>(0);
  button.channel->ConversionOn = held.channel->ConversionOn = 0;
  pump.channel->TestOn = pump.channel->TestValue = valve.channel->TestOn = 1;
  valve.channel->TestValue = 9;
  connect();

  // The scale is set after init, so the scan has to work out the new coefficients: raw value 6
  // times 1000 / 100 gives 60.
  scale(*level.channel, 100, 1000);
  level.channel->CalculateNewCoef = 1;
  valve.value() = 4;
  board->run(firmware({1}, {0, 5, 0, 6}));
  ASSERT_EQ(scan(), IO__SUCCESS);

  EXPECT_EQ(button.value(), 0);
  EXPECT_EQ(held.value(), 0);
  EXPECT_EQ(level.value(), 60);
  EXPECT_EQ(board->take_requests(2).at(1), (Bytes{5, 3, 8, 0x02, 9}));
  EXPECT_EQ(valve.signal->SigValue, 4);
}

TEST_F(Arduino, AnalogOutputsAreRoundedAndLimited) {
  const auto valve = add<AoPoint>(0);
  connect();

  // 2.5 goes down to 2, but 2.52 goes up to 3. Values outside the range stop at its ends, and NAN
  // is sent as 0. With 16 bits the high byte comes first: 1000 is 0x03E8.
  const struct {
    orv_mArduino_OptionsMask options;
    float value;
    Bytes data;
    int raw;
  } cases[] = {
      {0, 2.5F, {2}, 2},
      {0, 2.52F, {3}, 3},
      {0, 1000, {255}, 255},
      {0, -7, {0}, 0},
      {0, NAN, {0}, 0},
      {orv_mArduino_OptionsMask_Ao16Bit, 1000, {0x03, 0xE8}, 1000},
      {orv_mArduino_OptionsMask_Ao16Bit, 1e20F, {0xFF, 0xFF}, 65535},
  };
  for (const auto& c : cases) {
    card->Options = c.options;
    valve.value() = c.value;
    ASSERT_EQ(scan(), IO__SUCCESS);

    const Bytes request = board->take_requests(1).at(0);
    EXPECT_EQ(Bytes(request.begin() + 2, request.end()), Bytes{kAoWrite} + c.data) << c.value;
    EXPECT_EQ(valve.signal->RawValue, c.raw);
  }
}

TEST_F(Arduino, AnalogValuesHaveTheirOwnIntervalsAlsoWhenPolledAhead) {
  add<DiPoint>(0);
  add<DoPoint>(1);
  add<AiPoint>(0);
  add<AoPoint>(0);
  card->AiScanInterval = 3;
  card->AoScanInterval = 2;
  board->run(firmware({0}, {0, 0}));
  // Analog inputs are due in scans 1 and 4, analog outputs in scans 1 and 3. They travel in the
  // combined messages; the other scans use the digital ones.
  const Bytes four_scans{kReadAll, kWriteAll, kDiRead, kDoWrite, kDiRead, kWriteAll, kReadAll, kDoWrite};

  connect();
  ASSERT_EQ(scan(4), IO__SUCCESS);
  EXPECT_EQ(take_types(8), four_scans);

  card->Options = orv_mArduino_OptionsMask_OptimizedDiPoll;
  connect();
  ASSERT_EQ(scan(4), IO__SUCCESS);
  // When polling ahead, the fourth scan also sends the poll for the fifth, which makes the ninth
  // request.
  EXPECT_EQ(take_types(9), four_scans + Bytes{kDiRead});
  EXPECT_EQ(card->ErrorCount, 0);
}

TEST_F(Arduino, WhatIsNotTheAnswerIsSkipped) {
  const auto button = add<DiPoint>(0);
  connect();

  const Bytes noises[] = {
      {5, 0, 7, 65, 66}, {4, 99, 2, 0}, Bytes(103, 103), Bytes(104, 104), Bytes(255, 255), {0}, {1}, {2, 9},
  };
  testing::internal::CaptureStdout();
  for (const Bytes& noise : noises) {
    // After the noise comes an answer with the right id but two data bytes instead of one, and
    // then the true answer, which alone may set the button.
    board->run([noise](const Bytes& poll) { return noise + answer_to(poll, {0, 0}) + answer_to(poll, {1}); });
    button.value() = 0;
    EXPECT_EQ(scan(), IO__SUCCESS);
    EXPECT_EQ(button.value(), 1) << noise.size();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debug (id 0, size 2, type 7): 65 66 \n");
  EXPECT_EQ(card->ErrorCount, 0);
}

TEST_F(Arduino, ATalkativeBoardDoesNotHoldTheScan) {
  add<DiPoint>(0);
  connect();
  fall_silent();

  // These messages are well formed but answer nothing. If each one started the timeout anew, the
  // scan would not end. The thread is stopped and joined when the test body ends, before the
  // fixture destroys the board.
  const std::jthread chatter([&](std::stop_token stop) {
    while (!stop.stop_requested()) board->send({3, 3, 3});
  });
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_NoMessage);
}

TEST_F(Arduino, ChecksumsGuardBothDirections) {
  const auto button = add<DiPoint>(0);
  card->Options = orv_mArduino_OptionsMask_Checksum | orv_mArduino_OptionsMask_SerialPort;
  // The last byte is the exclusive or of the others: 5 ^ 1 ^ 5 ^ 1 = 0. The answer to the first
  // poll would need 5 ^ 2 ^ 2 ^ 1 = 4, so its 0xFF is refused.
  board->run([](const Bytes&) { return Bytes{5, 1, 5, 1, 0}; });
  connect();

  board->run([](const Bytes&) { return Bytes{5, 2, 2, 1, 0xFF}; });
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_ChecksumError);
  EXPECT_EQ(button.value(), 0);

  board->run([](const Bytes&) { return Bytes{5, 3, 2, 1, 5}; });
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(button.value(), 1);
  EXPECT_EQ(card->ErrorCount, 1);
  EXPECT_THAT(board->take_requests(2), ElementsAre(Bytes{4, 2, 2, 4}, Bytes{4, 3, 2, 5}));
}

TEST_F(Arduino, UnansweredPollsCountTowardsTheLimits) {
  const auto button = add<DiPoint>(0);
  set_limits(*card, 1, 3);
  connect();
  fall_silent();

  button.value() = 1;
  // Two failures give one warning for the soft limit of 1, and the third reaches the hard limit of
  // 3. The button meanwhile keeps its value.
  EXPECT_EQ(scan(2), IO__SUCCESS);
  EXPECT_EQ(button.value(), 1);
  EXPECT_EQ(soft_limit_warnings(), 1);

  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_TRUE(stopped_at_hard_limit());
  EXPECT_EQ(io_handler->ErrorHardLimitObject.Objid, card.oid());
}

TEST_F(Arduino, AnUnansweredAnalogPollShowsButDoesNotCount) {
  const auto level = add<AiPoint>(0);
  board->run(firmware({}, {1, 0}));
  connect();
  ASSERT_EQ(scan(), IO__SUCCESS);

  fall_silent();
  // Unlike a digital poll, this failure leaves the error count alone, and the level keeps the 256
  // read from the bytes 1 and 0.
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(level.value(), 256);
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_NoMessage);
  EXPECT_EQ(card->ErrorCount, 0);
}

TEST_F(Arduino, OnASerialPortSilenceLeadsToAReconnectEveryFiveSeconds) {
  add<DiPoint>(0);
  add<DoPoint>(1);
  card->Options = orv_mArduino_OptionsMask_SerialPort | orv_mArduino_OptionsMask_ConnectionRequest;
  connect(1);

  fall_silent();
  // At one second a scan, eleven scans hold the failed poll and a single attempt to reconnect. The
  // twelfth, which the board answers, makes the next attempt.
  ASSERT_EQ(scan(6 + 5), IO__SUCCESS);
  EXPECT_EQ(take_types(2), (Bytes{kDiRead, kConnectReq}));

  card->Timeout = kPatient;
  board->run(firmware({0}));
  ASSERT_EQ(scan(2), IO__SUCCESS);
  EXPECT_EQ(take_types(4), (Bytes{kConnectReq, kDoWrite, kDiRead, kDoWrite}));
  EXPECT_EQ(card->ErrorCount, 1);
}

TEST_F(Arduino, AfterAHangUpTheDeviceIsOpenedAgainUntilItIsBack) {
  add<DoPoint>(1);
  add<AiPoint>(0);
  card->AiScanInterval = 2;
  board->run(firmware({}, {0, 0}));
  connect(1);
  ASSERT_EQ(scan(), IO__SUCCESS);
  ASSERT_EQ(card->Status, orv_eArduino_StatusEnum_Success);

  // The next scan polls nothing, and while the card rests no poll tells of the line.
  board.reset();
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_CommError);

  orv::copy_text(card->Device, "/no/such/line");
  // These eleven scans hold one attempt to open the device. The scan after plug_in() makes the
  // next one, and the new board gets its configuration before the outputs.
  ASSERT_EQ(scan(6 + 5), IO__SUCCESS);
  EXPECT_EQ(log.count("unable to open device"), 1);

  plug_in();
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(take_types(2), (Bytes{kConfigure, kDoWrite}));
  EXPECT_EQ(card->Status, orv_eArduino_StatusEnum_Success);
}

}  // namespace
}  // namespace test
