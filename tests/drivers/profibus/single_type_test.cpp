/*
 * Sends numbers and bits through the PROFIBUS cards of one slave whose master is idle, so the
 * tests themselves play the bus: they fill the slave's Inputs, scan, and look at its Outputs.
 * Cards take their bytes one behind the other in the order they are added, inputs and outputs
 * separately. Settings that decide this layout are changed before init_io(), which therefore runs
 * again for each case. Points and channel settings can change between scans.
 */
#include "drivers/profibus/single_type.h"

#include <cmath>

#include "tests/drivers/profibus/profibus_test.h"

namespace test {
namespace {

constexpr auto kLittle = orv_eByteOrderingEnum_LittleEndian;
constexpr auto kBig = orv_eByteOrderingEnum_BigEndian;
constexpr auto kSigned = orv_ePbNumberRep_Signed;
constexpr auto kUnsigned = orv_ePbNumberRep_Unsigned;

using SingleType = IdleBusTest;

TEST_F(SingleType, NumbersTravelInEveryWidthSignAndByteOrder) {
  const auto ai = add_numbers<orv_sClass_Pb_Ai>("Node-Bus-S-Ai", 1, 1);
  const auto analog_in = add_point<AiPoint>("Node-Bus-S-Ai-0");
  const auto ii = add_numbers<orv_sClass_Pb_Ii>("Node-Bus-S-Ii", 1, 1);
  const auto integer_in = add_point<IiPoint>("Node-Bus-S-Ii-0");
  const auto ao = add_numbers<orv_sClass_Pb_Ao>("Node-Bus-S-Ao", 1, 1);
  const auto analog_out = add_point<AoPoint>("Node-Bus-S-Ao-0");
  const auto io = add_numbers<orv_sClass_Pb_Io>("Node-Bus-S-Io", 1, 1);
  const auto integer_out = add_point<IoPoint>("Node-Bus-S-Io-0");
  // Equal ends give a factor of 1, and the range is wide enough that the channel itself limits
  // none of the values below.
  scale(*analog_out.channel, 0x1p32F, 0x1p32F);

  const struct {
    Bytes bytes;
    orv_eByteOrderingEnum order;
    orv_ePbNumberRep representation;
    std::int64_t value;
    // The raw value has 16 bits and is expected only for cards of one or two bytes; wider ones
    // leave it at 0.
    orv_tUInt16 shown;
  } cases[] = {
      {{0xFE}, kBig, kSigned, -2, 0xFE},
      {{0xFE}, kLittle, kUnsigned, 254, 0xFE},
      {{0xFF, 0xFE}, kBig, kSigned, -2, 0xFFFE},
      {{0xFE, 0xFF}, kLittle, kUnsigned, 0xFFFE, 0xFFFE},
      {{0xFF, 0xFF, 0xFE}, kBig, kSigned, -2, 0},
      {{0xFE, 0xFF, 0xFF}, kLittle, kSigned, -2, 0},
      {{0x81, 0x02, 0x03}, kBig, kUnsigned, 0x810203, 0},
      {{0xFE, 0xFF, 0xFF, 0xFF}, kLittle, kSigned, -2, 0},
      {{0x81, 0x02, 0x03, 0x00}, kBig, kUnsigned, 0x81020300, 0},
      {{0x7F, 0xFF, 0xFF, 0xFF}, kBig, kSigned, INT32_MAX, 0},  // The analog output is sent the float 2^31.
      {{0xFF, 0xFF, 0xFF, 0xFF}, kLittle, kUnsigned, UINT32_MAX, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    slave->ByteOrdering = c.order;
    ai->BytesPerChannel = ii->BytesPerChannel = ao->BytesPerChannel = io->BytesPerChannel = c.bytes.size();
    // The integer output gets no representation of its own here, since its low bytes are the same
    // for both.
    ai->NumberRepresentation = ii->NumberRepresentation = ao->NumberRepresentation = c.representation;
    ASSERT_EQ(init_io(), IO__SUCCESS);

    // The analog card's bytes come first and the integer card's behind them, hence the pattern
    // twice.
    put(slave->Inputs, joined({c.bytes, c.bytes}));
    analog_out.value() = c.value;
    integer_out.value() = c.value;
    scan();

    // Compared as float, so INT32_MAX matches the 2^31 that a float makes of it.
    EXPECT_EQ(analog_in.value(), c.value);
    EXPECT_EQ(analog_in.signal->SigValue, c.value);
    EXPECT_EQ(analog_in.signal->RawValue, c.shown);
    // An integer point has 32 bits with sign: UINT32_MAX arrives as -1.
    EXPECT_EQ(integer_in.value(), static_cast<orv_tInt32>(c.value));
    // The extra 0 shows that nothing is written behind the two cards.
    EXPECT_EQ(part(slave->Outputs, 0, 2 * c.bytes.size() + 1), joined({c.bytes, c.bytes, {0}}));
  }
}

TEST_F(SingleType, AnalogInputsFollowTheirChannelsSettings) {
  // Six channels for seven points: the last one has no channel on the card and must stay at 0.
  add_numbers<orv_sClass_Pb_Ai>("Node-Bus-S-Ai", 6, 1);
  const auto scaled = add_point<AiPoint>("Node-Bus-S-Ai-Scaled");
  const auto unknown = add_point<AiPoint>("Node-Bus-S-Ai-Unknown");
  const auto slow = add_point<AiPoint>("Node-Bus-S-Ai-Slow");
  const auto filtered = add_point<AiPoint>("Node-Bus-S-Ai-Filtered");
  const auto off = add_point<AiPoint>("Node-Bus-S-Ai-Off");
  const auto tabled = add_point<Point<orv_sClass_Ai, orv_sClass_ChanAit>>("Node-Bus-S-Ai-Tabled");
  const auto surplus = add_point<AiPoint>("Node-Bus-S-Ai-Surplus");
  unknown.channel->SensorPolyType = 5;
  slow.channel->ScanInterval = 3;
  filtered.signal->FilterType = 1;
  // Each scan goes half of the way to the new value, starting from 0: 8, 20, 34 and 49 for the
  // inputs 16, 32, 48 and 64.
  filtered.signal->FilterAttribute[0] = 2 * kScanTime;
  off.channel->ConversionOn = 0;
  // The count is far larger than the table. The result has to come from entry 29: 64 * 2 + 1 =
  // 129.
  tabled.channel->NoOfCoordinates = 60000;
  tabled.channel->Slope[29] = 2;
  tabled.channel->Intercept[29] = 1;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Set after Init, so it takes CalculateNewCoef to make the running card adopt the scale: raw 64
  // becomes 32.
  scale(*scaled.channel, 64, 32);
  scaled.channel->CalculateNewCoef = 1;
  // A channel with an unknown polynomial type must leave its point alone, and 77 shows that it
  // does.
  unknown.value() = 77;

  std::vector<float> slow_values;
  for (const std::uint8_t raw : {16, 32, 48, 64}) {
    put(slave->Inputs, Bytes(7, raw));
    scan();
    slow_values.push_back(slow.value());
  }
  // With an interval of 3 the channel converts in the first and the fourth scan and keeps 16 in
  // between.
  EXPECT_THAT(slow_values, testing::ElementsAre(16, 16, 16, 64));
  EXPECT_FLOAT_EQ(filtered.value(), 49);
  EXPECT_EQ(std::tuple(scaled.value(), unknown.value(), off.value(), tabled.value(), surplus.value()),
            std::tuple(32, 77, 0, 129, 0));
}

TEST_F(SingleType, ConvertsTheRawValueOfTheStatedWidth) {
  // The result is 1 + 2 * raw, so it tells which of the three raw arguments was used: 0xFF gives
  // -1 with sign and 511 without, 0xFFFE gives -3. For 24 bits none is used, and the constant 1
  // remains.
  const orv_sClass_ChanAi channel{.SigValPolyCoef0 = 1, .SigValPolyCoef1 = 2};
  for (const auto& [bits, representation, expected] :
       {std::tuple{8, kSigned, -1}, {8, kUnsigned, 511}, {16, kSigned, -3}, {32, kSigned, -5}, {24, kSigned, 1}}) {
    float actual = 0;
    orv::profibus::ConvertAi(&channel, bits, 0xFF, 0xFFFE, 0xFFFFFFFD, &actual, representation);
    EXPECT_EQ(actual, expected) << bits;
  }
}

TEST_F(SingleType, AnalogOutputIsChosenClampedAndRounded) {
  const auto card = add_numbers<orv_sClass_Pb_Ao>("Node-Bus-S-Ao", 1, 1);
  const auto valve = add_point<AoPoint>("Node-Bus-S-Ao-0");
  const auto surplus = add_point<AoPoint>("Node-Bus-S-Ao-1");
  // Signal 32 is raw 64, a factor of 2.
  scale(*valve.channel, 64, 32);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  surplus.value() = 1;

  const auto sent = [&](float value) {
    valve.value() = value;
    write_card(card.oid());
    return static_cast<std::int8_t>(slave->Outputs[0]);
  };
  // -1.25 becomes -2.5 and is rounded to -3. A NaN is sent as 0, and the channel's range ends at
  // 64 on both sides.
  EXPECT_EQ(sent(-1.25F), -3);
  EXPECT_EQ(sent(NAN), 0);
  EXPECT_EQ(sent(-1000), -64);
  EXPECT_EQ(sent(1000), 64);
  // The signal shows the limited number, not the 2000 that was asked for.
  EXPECT_EQ(valve.signal->SigValue, 64);

  valve.channel->TestOn = 1;
  valve.channel->TestValue = 5;
  valve.channel->FixedOutValue = 6;
  // The test value 5 replaces the point's 1 and is scaled like it. Once outputs are fixed, the
  // fixed value 6 wins over the test value.
  EXPECT_EQ(sent(1), 10);
  fix_outputs();
  EXPECT_EQ(sent(1), 12);
  // The second point lies beyond the card's single channel, so its byte is never written.
  EXPECT_EQ(slave->Outputs[1], 0);
}

TEST_F(SingleType, AnalogOutputStopsAtTheEndsOfWhatItsBytesHold) {
  const auto card = add_numbers<orv_sClass_Pb_Ao>("Node-Bus-S-Ao", 1, 1);
  const auto valve = add_point<AoPoint>("Node-Bus-S-Ao-0");
  // The channel's own range must not cut in first, so that only the width and sign of the bytes
  // set the limit.
  scale(*valve.channel, 0x1p32F, 0x1p32F);

  const struct {
    int width;
    orv_ePbNumberRep representation;
    orv_eByteOrderingEnum order;
    float raw;
    Bytes sent;
  } cases[] = {
      {1, kUnsigned, kLittle, -3, {0x00}},
      {1, kUnsigned, kLittle, 300, {0xFF}},
      {1, kSigned, kLittle, -3, {0xFD}},
      {1, kSigned, kLittle, 200, {0x7F}},
      {1, kSigned, kLittle, -200, {0x80}},
      {2, kUnsigned, kBig, 70000, {0xFF, 0xFF}},
      {2, kSigned, kBig, -40000, {0x80, 0x00}},
      {2, kSigned, kLittle, 1234, {0xD2, 0x04}},
      {3, kUnsigned, kBig, -1, {0x00, 0x00, 0x00}},
      {3, kSigned, kLittle, 0x1p23F, {0xFF, 0xFF, 0x7F}},
      {3, kSigned, kBig, -0x1p24F, {0x80, 0x00, 0x00}},
      {4, kUnsigned, kLittle, -3, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " bytes, " << c.raw);
    slave->ByteOrdering = c.order;
    card->BytesPerChannel = c.width;
    card->NumberRepresentation = c.representation;
    ASSERT_EQ(init_io(), IO__SUCCESS);

    valve.value() = c.raw;
    write_card(card.oid());
    EXPECT_EQ(part(slave->Outputs, 0, c.sent.size()), c.sent);
  }
}

TEST_F(SingleType, IntegerOutputKeepsItsBytesUnderTestAndWhileTheSlaveIsDisabled) {
  add_numbers<orv_sClass_Pb_Io>("Node-Bus-S-Io", 2, 1);
  const auto tested = add_point<IoPoint>("Node-Bus-S-Io-0");
  const auto plain = add_point<IoPoint>("Node-Bus-S-Io-1");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  tested.value() = plain.value() = 1;
  scan();

  // A channel under test keeps the byte last sent, 1, while its neighbour goes on to 2. The
  // disabled slave then takes no output, so the 3 never arrives.
  tested.channel->TestOn = 1;
  tested.value() = plain.value() = 2;
  scan();
  slave->DisableSlave = 1;
  plain.value() = 3;
  scan();
  EXPECT_EQ(part(slave->Outputs, 0, 2), (Bytes{1, 2}));
}

TEST_F(SingleType, BitsFollowTheOrientationOfABigEndianSlave) {
  const auto di = add_bits<orv_sClass_Pb_Di>("Node-Bus-S-Di", 32);
  const auto d_o = add_bits<orv_sClass_Pb_Do>("Node-Bus-S-Do", 32);
  std::vector<DiPoint> inputs;
  std::vector<DoPoint> outputs;
  for (int bit = 0; bit < 32; ++bit) {
    inputs.push_back(add_point<DiPoint>("Node-Bus-S-Di-" + std::to_string(bit), orv_eDataRepEnum_Bit8, bit));
    outputs.push_back(add_point<DoPoint>("Node-Bus-S-Do-" + std::to_string(bit), orv_eDataRepEnum_Bit8, bit));
  }
  // The first mask covers channels 0 to 15 and the second 16 to 31, together 0x80000100.
  di->InvMask1 = 0x0100;
  di->InvMask2 = 0x8000;

  const struct {
    orv_eByteOrderingEnum order;
    int orientation;
    Bytes bytes;
    orv_tUInt32 word;
  } cases[] = {
      {kLittle, 32, {1, 2, 3, 4}, 0x04030201}, {kBig, 8, {1, 2, 3, 4}, 0x04030201},
      {kBig, 16, {1, 2, 3, 4}, 0x03040102},    {kBig, 32, {1, 2, 3, 4}, 0x01020304},
      {kBig, 16, {0x01, 0x80}, 0x0180},
  };
  for (const auto& c : cases) {
    slave->ByteOrdering = c.order;
    di->Orientation = d_o->Orientation = c.orientation;
    di->NumberOfChannels = d_o->NumberOfChannels = 8 * c.bytes.size();
    ASSERT_EQ(init_io(), IO__SUCCESS);

    // The byte behind the card is 0xFF on the input side and 0xEE on the output side, to show a
    // card that reads or writes too far.
    put(slave->Inputs, joined({c.bytes, {0xFF}}));
    put(slave->Outputs, Bytes(5, 0xEE));
    for (int bit = 0; bit < 32; ++bit) outputs[bit].value() = c.word >> bit & 1;
    scan();

    orv_tUInt32 read = 0;
    for (int bit = 0; bit < 32; ++bit) read |= inputs[bit].value() << bit;
    // Channels beyond a 16-bit card count as 0 before the mask is applied, so bit 31 still reads 1
    // there.
    EXPECT_EQ(read, c.word ^ 0x80000100);
    EXPECT_EQ(part(slave->Outputs, 0, c.bytes.size() + 1), joined({c.bytes, {0xEE}}));
  }
}

TEST_F(SingleType, UnusableCardsAreLoggedAndIdleButKeepTheirRoom) {
  // Each of the first four cards breaks one rule: 97 channels, 12 bits, 5 bytes per channel, and 8
  // bits in units of 16.
  add_numbers<orv_sClass_Pb_Ai>("Node-Bus-S-Many", 97, 1);
  const auto analog = add_point<AiPoint>("Node-Bus-S-Many-0");
  add_bits<orv_sClass_Pb_Di>("Node-Bus-S-Odd", 12);
  const auto digital = add_point<DiPoint>("Node-Bus-S-Odd-0");
  add_numbers<orv_sClass_Pb_Ii>("Node-Bus-S-Wide", 1, 5);
  const auto wide = add_point<IiPoint>("Node-Bus-S-Wide-0");
  add_bits<orv_sClass_Pb_Do>("Node-Bus-S-Short", 8, 16);
  add_numbers<orv_sClass_Pb_Ii>("Node-Bus-S-Good", 2, 1);
  // An analog point on an integer card is not served, but it still takes up channel 0, which
  // leaves channel 1 to the next point.
  const auto foreign = add_point<AiPoint>("Node-Bus-S-Good-0");
  const auto good = add_point<IiPoint>("Node-Bus-S-Good-1");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("I Error initializing Pb module Ai Plant:Node-Bus-S-Many"));
  EXPECT_TRUE(log.contains("I Error initializing Pb module Di Plant:Node-Bus-S-Odd"));
  EXPECT_TRUE(log.contains("I Error initializing Pb module Do Plant:Node-Bus-S-Short"));

  std::ranges::fill(slave->Inputs, 1);
  // The idle cards keep 97, 1 (12 bits, cut to whole bytes) and 5 bytes, and the first good
  // channel has 1, so the second lies at 104. The ones elsewhere would show in a point that should
  // be idle.
  slave->Inputs[97 + 1 + 5 + 1] = 9;
  scan();
  EXPECT_EQ(std::tuple(analog.value(), digital.value(), wide.value(), foreign.value(), good.value()),
            std::tuple(0, 0, 0, 0, 9));
}

TEST_F(SingleType, RunsBelowARepeaterButComputesNoCoefficients) {
  const auto repeater = add_unit<orv_sClass_Siemens_DiagRepeater>("Node-Bus-R");
  add_numbers<orv_sClass_Pb_Ai>("Node-Bus-R-Ai", 1, 1);
  const auto level = add_point<AiPoint>("Node-Bus-R-Ai-0");
  // The coefficient is set directly and used as it stands: an input of 5 gives 15.
  level.channel->SensorPolyCoef1 = 3;
  add_numbers<orv_sClass_Pb_Ai>("Node-Bus-R-Many", 97, 1);
  const auto surplus = add_point<AiPoint>("Node-Bus-R-Many-0");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("I Illegal object type Plant:Node-Bus-R-Ai"));
  EXPECT_TRUE(log.contains("I Illegal object type Plant:Node-Bus-R-Many"));
  // Below a repeater the wrong parent is what gets logged, even for the card with too many
  // channels, which stays idle all the same.
  EXPECT_FALSE(log.contains("Error initializing Pb module Ai"));

  std::ranges::fill(repeater->Super.Inputs, 5);
  scan();
  EXPECT_EQ(std::tuple(level.value(), surplus.value()), std::tuple(15, 0));
}

}  // namespace
}  // namespace test
