/*
 * Checks how the analog input and output cards turn register words into signal values and back.
 * The bus is a fake with registers by address, and scanned runs one scan and returns its transfers
 * as text: an address alone is a read, an address with = a write, and ! marks a failure. Channel n
 * lies at 0x8100 + 2n on most cards here, so the text also shows which channels were served. The
 * tests set up cards and channels, call begin, and then vary registers or signals between scans.
 */
#include <limits>

#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

class IxarAnalog : public IxarTest {
 protected:
  IxarAnalog() { add_local_rack(); }
};

/// 4 to 20 mA for 0 to 100 %, on a channel of 20 mA. The cards pay no heed to the two low limits.
template <class Channel>
void make_current_loop(Channel& channel) {
  // The value 1234 is there to spoil the result should a card use this limit.
  channel.RawValRangeLow = 1234;
  channel.RawValRangeHigh = 4000;
  channel.ChannelSigValRangeLow = channel.SensorSigValRangeLow = 4;
  channel.ChannelSigValRangeHigh = channel.SensorSigValRangeHigh = 20;
  channel.ActValRangeLow = 0;
  channel.ActValRangeHigh = 100;
}

// Channel 39 lies at 0x8100 + 78 = 0x814E. The channel with conversion off and the digital one on
// an analog card are left out of the transfers, so 8106 and 8108 do not appear.
TEST_F(IxarAnalog, InputsHaveAFullScaleOf30000) {
  add_card<orv_sClass_Ai_KN58mX>()->MaxNoOfChannels = 40;
  const auto linear = add_channel<AiPoint>(0);
  const auto tabled = add_channel<Point<orv_sClass_Ai, orv_sClass_ChanAit>>(1);
  const auto filtered = add_channel<AiPoint>(2);
  const auto unknown_sensor = add_channel<AiPoint>(39);
  add_channel<AiPoint>(3).channel->ConversionOn = 0;
  add_channel<DiPoint>(4);
  make_current_loop(*linear.channel);
  tabled.channel->Slope[0] = 2;
  tabled.channel->Intercept[0] = 1;
  filtered.signal->FilterType = 1;
  filtered.signal->FilterAttribute[0] = 0.4F;
  unknown_sensor.channel->SensorPolyType = 9;
  begin();

  unknown_sensor.value() = 7;
  // 18000 of 30000 is 12 mA of 20, and (12 - 4) / 16 gives 50 %; the RawValRangeHigh of 4000 plays
  // no part for an input. 0xFFF6 stays unsigned in RawValue but is converted as -10, so 2 * -10 +
  // 1 = -19.
  bus.registers = {{0x8100, 18000}, {0x8102, 0xFFF6}, {0x8104, 100}, {0x814E, 3}};
  EXPECT_EQ(scanned(), "8100 8102 8104 814E");
  EXPECT_EQ(linear.signal->RawValue, 18000);
  EXPECT_FLOAT_EQ(linear.signal->SigValue, 12);
  EXPECT_FLOAT_EQ(linear.value(), 50);
  EXPECT_EQ(tabled.signal->RawValue, 0xFFF6);
  EXPECT_FLOAT_EQ(tabled.value(), -19);
  EXPECT_FLOAT_EQ(filtered.value(), 25);
  // The register is read, but without a known sensor type the value must stay as it was.
  EXPECT_EQ(unknown_sensor.value(), 7);

  linear.channel->ActValRangeHigh = 10;
  // A changed range takes effect through this flag. The scan clears it once the new coefficients
  // are in use.
  linear.channel->CalculateNewCoef = 1;
  scanned();
  EXPECT_FLOAT_EQ(linear.value(), 5);
  EXPECT_EQ(linear.channel->CalculateNewCoef, 0);
}

TEST_F(IxarAnalog, AChannelKeepsItsScanIntervalButRetriesAFailedRead) {
  const auto card = add_card<orv_sClass_Ixar_AimX>();
  connect_channel<AiPoint>(card, card->Channels[0]).channel->ScanInterval = 3;
  begin();

  bus.fail_transfer(2);
  // Two scans go by without a read between the first and the fourth. The fourth fails, so the
  // fifth tries again at once, and only the good read starts a new interval.
  for (const char* expected : {"8100", "", "", "8100!", "8100", ""}) EXPECT_EQ(scanned(), expected);
}

TEST_F(IxarAnalog, TheMultiplexedCardSelectsAndPolls) {
  const auto card = add_card<orv_sClass_Ai_RSKN58>();
  const auto input = add_channel<AiPoint>(5);
  scale(*input.channel, 10, 100);
  begin();

  // The scan writes the channel number and then polls until the top bit is set. 0x7222 has the
  // three bits below it set and still counts as not done. The low 12 bits of 0xF400 are the
  // result, 0x400 = 1024.
  bus.next_reads[0x8100] = {0x0111, 0x7222, 0xF400};
  EXPECT_EQ(scanned(), "8100=5 8100 8100 8100");
  EXPECT_EQ(input.signal->RawValue, 1024);
  EXPECT_FLOAT_EQ(input.signal->SigValue, 5.12F);
  EXPECT_FLOAT_EQ(input.value(), 51.2F);

  // A hundred spaces separate one write from 100 reads, which is where the polling ends. This
  // counts as an error, as do the failed select and the failed poll below, hence 3. RawValue stays
  // at 1024 through all of them.
  EXPECT_EQ(std::ranges::count(scanned(), ' '), 100) << "the conversion is never done";
  bus.fail_transfer(1);
  EXPECT_EQ(scanned(), "8100=5!");
  bus.fail_transfer(2);
  EXPECT_EQ(scanned(), "8100=5 8100!");
  EXPECT_EQ(card->ErrorCount, 3);
  EXPECT_EQ(input.signal->RawValue, 1024);
}

// Channel 7 lies at 0x8100 + 14 = 0x810E. Halves round away from zero, so -2.5 gives -3, written
// as FFFD.
TEST_F(IxarAnalog, OutputsAreClampedRoundedAndHeldWithinASigned16BitRegister) {
  add_card<orv_sClass_Ao_KT7mX>();
  const auto output = add_channel<AoPoint>(7);
  begin();

  // The value is held within 30000 before the slope applies, which is why 31000 gives 7530 hex.
  // After the slope the 16-bit range holds: 4097 * 16 = 65552 would wrap to 16 and has to become
  // 7FFF. The product 30000 * 100001 does not even fit 32 bits, so the limit has to apply before
  // the conversion to an integer.
  const struct {
    float value;
    float slope;
    const char* written;
  } cases[] = {
      {2.5F, 1, "810E=3"},           {-2.5F, 1, "810E=FFFD"},
      {2.4F, 1, "810E=2"},           {31000, 1, "810E=7530"},
      {-31000, 1, "810E=8AD0"},      {4097, 16, "810E=7FFF"},
      {-4097, 16, "810E=8000"},      {30000, 100001, "810E=7FFF"},
      {-30000, 100001, "810E=8000"}, {std::numeric_limits<float>::quiet_NaN(), 1, "810E=0"},
  };
  for (const auto& c : cases) {
    output.value() = c.value;
    output.channel->OutPolyCoef1 = c.slope;
    EXPECT_EQ(scanned(), c.written) << c.value;
    EXPECT_EQ(output.signal->RawValue, bus.registers[0x810E]);
  }
}

TEST_F(IxarAnalog, AnOutputSendsItsFixedValueBeforeItsTestValueBeforeItsSignal) {
  const auto card = add_card<orv_sClass_Ixar_AomX>();
  card->MaxNoOfChannels = 40;
  const auto output = add_channel<AoPoint>(39);
  make_current_loop(*output.channel);
  // This is set from the start but must have no effect until TestOn is set.
  output.channel->TestValue = 100;
  begin();

  output.value() = 50;
  scanned();
  // 50 % is 12 mA, and 12 / 20 of 4000 is 2400. Unlike an input, the output does use
  // RawValRangeHigh.
  EXPECT_EQ(bus.registers[0x814E], 2400);
  EXPECT_EQ(output.signal->SigValue, 0);

  output.channel->TestOn = 1;
  output.channel->RawValRangeHigh = 2000;
  output.channel->CalculateNewCoef = 1;
  scanned();
  // The test value of 100 % replaces the signal's 50: 20 mA is the full 2000.
  EXPECT_EQ(bus.registers[0x814E], 2000);

  fix_outputs();
  write_card(card.oid());
  // 400 is 4 / 20 of 2000, so 4 mA or 0 %. The fixed value wins although TestOn is still set.
  EXPECT_EQ(bus.registers[0x814E], 400);
}

TEST_F(IxarAnalog, EmptyRangesAreLoggedByNameAndStopNothing) {
  const auto in = add_card<orv_sClass_Ixar_AimX>(0x8100, "In");
  connect_channel<AiPoint>(in, in->Channels[2]).channel->SensorSigValRangeLow = 30000;
  add_card<orv_sClass_Ao_RSKT6>(0x8200, "Out");
  add_channel<AoPoint>(0, "Out").channel->ActValRangeLow = 30000;
  add_channel<AoPoint>(1, "Out").channel->ChannelSigValRangeHigh = 0;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  // The channels without a usable range are still read and written, the outputs with 0.
  EXPECT_EQ(scanned(), "8104 8200=0 8202=0");
  // A channel inside the card object is logged by its member and index, a channel that is an
  // object of its own by its name.
  EXPECT_THAT(log.lines(), testing::IsSupersetOf({
                               "E Invalid SigValueRange in Ai channel Plant:Node-Rack-In.Channels[2]",
                               "E Invalid ActValueRange in Ao channel Plant:Node-Rack-Out-Ch0",
                               "E Invalid SigValueRange in Ao channel Plant:Node-Rack-Out-Ch1",
                           }));
  EXPECT_EQ(log.count("Invalid"), 3);
}

}  // namespace
}  // namespace test
