/*
 * Checks the arithmetic between raw device values, signal values and plant values, and the packing
 * of digital channels into words. Ranges are not used directly: a RangeToCoef function first turns
 * them into coefficients, which the conversions then apply. The tests work on ordinary memory,
 * through LooseCard or a bare channel, except for the log test, which needs a loaded database to
 * name the channel.
 */
#include "io/convert.h"

#include <gmock/gmock.h>

#include "tests/io/loose_card.h"
#include "tests/support/io_test.h"

namespace test {
namespace {

using testing::ElementsAre;

/// 0 to 32000 on the device is 0 to 20 mA, and the sensor's 4 to 20 mA are -50 to 150 in the plant.
void set_ranges(auto& channel) {
  channel.RawValRangeLow = channel.ChannelSigValRangeLow = 0;
  channel.RawValRangeHigh = 32000;
  channel.ChannelSigValRangeHigh = channel.SensorSigValRangeHigh = 20;
  channel.SensorSigValRangeLow = 4;
  channel.ActValRangeLow = -50;
  channel.ActValRangeHigh = 150;
  channel.CalculateNewCoef = 1;
  if constexpr (requires { channel.SensorPolyType; }) channel.SensorPolyType = 1;
}

TEST(Convert, RangeEndsMapToRangeEnds) {
  LooseCard loose;
  auto& in = loose.add_ai({});
  auto& out = loose.add_ao({});
  set_ranges(in.channel);
  set_ranges(out.channel);
  // The coefficients have to be computed before the first conversion, because set_ranges fills in
  // just the ranges.
  ASSERT_EQ(io_AiRangeToCoef(&loose.entry(0)), IO__SUCCESS);
  ASSERT_EQ(io_AoRangeToCoef(&loose.entry(1)), IO__SUCCESS);

  // Raw 6400 is 6400 / 32000 * 20 = 4 mA, the sensor's lower end, and so -50; raw 32000 is 20 mA
  // and 150. The output functions must give the same numbers backwards.
  const std::tuple<int, float, float> ends[] = {{6400, 4, -50}, {32000, 20, 150}};
  for (const auto& [raw, milliamperes, actual] : ends) {
    orv::io::convert_analog_input(loose.entry(0), 0.1F, raw);
    EXPECT_FLOAT_EQ(in.value, actual);
    EXPECT_FLOAT_EQ(in.signal.SigValue, milliamperes);
    EXPECT_FLOAT_EQ(orv::io::raw_output(out.channel, actual), raw);
    EXPECT_FLOAT_EQ(orv::io::signal_value(out.channel, actual), milliamperes);
  }
}

class EmptyRange : public IoTest {
 protected:
  // Raises one lower limit to its upper limit, where a slope would need a division by zero. The
  // function must return a status, log one line and still clear CalculateNewCoef. The value passed
  // as high has to be the upper limit that set_ranges sets, or the range is not empty.
  template <class Channel>
  void expect_report(orv_tStatus (*compute)(io_sChannel*), float Channel::*low, float high, const std::string& text) {
    Channel channel{};
    set_ranges(channel);
    channel.*low = high;
    // The channel is a local variable, so the entry borrows the node's reference, and the log says
    // Plant:Node.
    io_sChannel entry{.cop = &channel, .ChanAref = plant.node().aref()};

    log.clear();
    EXPECT_EQ(compute(&entry), IO__CHANRANGE);
    EXPECT_THAT(log.lines(), ElementsAre("E Invalid " + text + " channel Plant:Node"));
    EXPECT_EQ(channel.CalculateNewCoef, 0);
  }
};

TEST_F(EmptyRange, IsLoggedWithTheChannelsName) {
  load();
  expect_report(io_AiRangeToCoef, &orv_sClass_ChanAi::RawValRangeLow, 32000, "RawValueRange in Ai");
  expect_report(io_AiRangeToCoef, &orv_sClass_ChanAi::SensorSigValRangeLow, 20, "SensorSigValueRange in Ai");
  expect_report(io_BiRangeToCoef, &orv_sClass_ChanBi::RawValRangeLow, 32000, "RawValueRange in Bi");
  expect_report(io_BiRangeToCoef, &orv_sClass_ChanBi::SensorSigValRangeLow, 20, "SensorSigValueRange in Bi");
  expect_report(io_AoRangeToCoef, &orv_sClass_ChanAo::ActValRangeLow, 150, "ActValueRange in Ao");
  expect_report(io_AoRangeToCoef, &orv_sClass_ChanAo::ChannelSigValRangeLow, 20, "ChannelSigValueRange in Ao");
  expect_report(io_BoRangeToCoef, &orv_sClass_ChanBo::ActValRangeLow, 150, "ActValueRange in Bo");
  expect_report(io_BoRangeToCoef, &orv_sClass_ChanBo::ChannelSigValRangeLow, 20, "ChannelSigValueRange in Bo");
}

TEST(Convert, EachSensorTypeHasItsCurve) {
  orv_sClass_ChanAi channel{
      .SigValPolyCoef0 = 1, .SigValPolyCoef1 = 2, .SensorPolyCoef0 = 4, .SensorPolyCoef1 = 1, .SensorPolyCoef2 = 10};
  // Raw 2 gives the signal value 1 + 2 * 2 = 5, and raw -7 gives -13. Type 0 returns the 5; type 1
  // works on the raw value, 4 + 1 * 2 = 6; type 2 is 4 + 5 + 10 * 25 = 259; type 3 is 10 * sqrt(4
  // + 5) = 30, but 0 for the negative 4 - 13 = -9, where type 4 gives -30. Type 5 is unknown and
  // leaves the 77 in place.
  const std::tuple<int, orv_tInt16, float> cases[] = {
      {0, 2, 5}, {1, 2, 6}, {2, 2, 259}, {3, 2, 30}, {3, -7, 0}, {4, 2, 30}, {4, -7, -30}, {5, 2, 77},
  };
  for (const auto& [type, raw, expected] : cases) {
    channel.SensorPolyType = type;
    float actual = 77;
    io_ConvertAi(&channel, raw, &actual);
    EXPECT_EQ(actual, expected) << "type " << type << ", raw " << raw;
  }
}

TEST(Convert, ATableChannelUsesTheSegmentOfItsSignalValue) {
  orv_sClass_ChanAit channel{.SigValPolyCoef1 = 1};
  for (int i = 0; i < orv_cAitCoordinates; ++i) {
    channel.InValue[i] = 10.0F * i;
    channel.Slope[i] = 1;
    channel.Intercept[i] = 1000.0F * i;
  }

  // The signal value equals raw here. With four coordinates, 20 already belongs to segment 2, 20 +
  // 2000 = 2020; -1 falls in segment 0 and 99 in segment 3. A count of 0 also uses segment 0, and
  // 60000 is held to the table: segment 29 gives 500 + 29000.
  const std::tuple<int, orv_tInt16, float> cases[] = {
      {4, -1, -1}, {4, 20, 2020}, {4, 25, 2025}, {4, 99, 3099}, {0, 99, 99}, {60000, 500, 29500},
  };
  for (const auto& [coordinates, raw, expected] : cases) {
    channel.NoOfCoordinates = coordinates;
    float actual;
    io_ConvertAit(&channel, raw, &actual);
    EXPECT_EQ(actual, expected) << coordinates << " coordinates, raw " << raw;
  }
}

TEST(Convert, WordsReachOnlyTheConnectedEntriesThatTheCardHas) {
  LooseCard loose;
  for (int i = 0; i < 32; ++i) loose.add_di({}, i);
  // Lowered after the adds, because add sets the size anew. Entries 20 to 31 still exist in
  // memory, so a write beyond the list would show.
  loose.card.ChanListSize = 20;
  orv::io::leave_out(loose.entry(17));
  const auto packed = [&](int index) {
    orv_tUInt16 word = 0x1234;
    io_DoPackWord(&loose.card, &word, index);
    return word;
  };

  // Bits outside the mask are dropped: 0x8003 & 0x8006 is 0x8002, so channels 1 and 15 become 1
  // and channel 0 stays 0.
  io_DiUnpackWord(&loose.card, 0x8003, 0x8006, 0);
  // Index 7 reaches the second word, just as index 1 does below, and sets entries 16, 18 and 19.
  io_DiUnpackWord(&loose.card, 0xffff, 0xffff, 7);
  EXPECT_EQ(orv::io::cell_of<orv_tBoolean>(loose.entry(15)), 1);
  EXPECT_EQ(orv::io::cell_of<orv_tBoolean>(loose.entry(20)), 0);
  EXPECT_EQ(packed(0), 0x8002);

  orv::io::cell_of<orv_tBoolean>(loose.entry(20)) = 1;
  // Entries 16, 18 and 19 are bits 0, 2 and 3, so 1 + 4 + 8 = 0x000d. Entry 17 was left out, and
  // entry 20, though now 1, lies beyond the list.
  EXPECT_EQ(packed(1), 0x000d);
}

}  // namespace
}  // namespace test
