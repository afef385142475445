/*
 * Puts digital cards in the local rack and compares bus transfers and channel values with expected
 * ones. The channel count and the conversion masks are set before begin() builds the context.
 * Registers, signals, test bits and fixed values change between scans and must take effect without
 * a new begin().
 */
#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

class IxarDigital : public IxarTest {
 protected:
  IxarDigital() { add_local_rack(); }
};

TEST_F(IxarDigital, TheChannelCountDecidesOnTheSecondWord) {
  const auto gfy7 = add_card<orv_sClass_Di_GFY7>(0x10, "Gfy7");
  const auto di = add_card<orv_sClass_Ixar_Di>(0x20, "Di");
  const auto rsge58 = add_card<orv_sClass_Do_RSGE58>(0x30, "Rsge58");
  const auto dout = add_card<orv_sClass_Ixar_Do>(0x40, "Do");

  // A word holds 16 channels. With 8 channels and a non-zero second mask, the card at 0x20 still
  // reads 22 while the one at 0x10 stops after one word. At 32 channels the zero mask drops both
  // second reads, but the output cards write two words.
  const struct {
    orv_tUInt16 channels;
    orv_tMask second_mask;
    const char* transfers;
  } cases[] = {
      {8, 1, "10 20 22 30=0 40=0"},
      {16, 1, "10 20 30=0 40=0"},
      {24, 1, "10 12 20 22 30=0 32=0 40=0 42=0"},
      {32, 0, "10 20 30=0 32=0 40=0 42=0"},
      {40, 1, "10 12 20 22 30=0 32=0 40=0 42=0"},
  };
  for (const auto& c : cases) {
    gfy7->MaxNoOfChannels = di->MaxNoOfChannels = rsge58->MaxNoOfChannels = dout->MaxNoOfChannels = c.channels;
    gfy7->ConvMask2 = di->ConvMask2 = c.second_mask;
    begin();
    EXPECT_EQ(scanned(), c.transfers) << c.channels;
  }
}

TEST_F(IxarDigital, InputsAreInvertedMaskedAndDelayed) {
  const auto card = add_card<orv_sClass_Di_GFY7>();
  const auto inverted = add_channel<DiPoint>(0);
  const auto masked = add_channel<DiPoint>(1);
  const auto plain = add_channel<DiPoint>(16);
  const auto delayed = add_channel<DiPoint>(31);
  card->InvMask1 = 0x0001;
  card->ConvMask1 = 0xFFFD;
  card->InvMask2 = 0x8000;
  delayed.signal->FilterType = 1;
  delayed.signal->FilterAttribute[0] = kScanTime;
  begin();

  // Raw bit 0 is 0 and inverts to 1. Raw bit 1 is set, but ConvMask1 leaves it out, so it reads 0.
  bus.registers = {{0x8100, 0x0002}, {0x8102, 0x0001}};
  scan(2);
  EXPECT_EQ(inverted.value(), 1);
  EXPECT_EQ(masked.value(), 0);
  EXPECT_EQ(plain.value(), 1);
  EXPECT_EQ(delayed.value(), 0);

  scan();
  EXPECT_EQ(delayed.value(), 1);
}

TEST_F(IxarDigital, OutputsAreInvertedPulsedAndOverriddenByTestBits) {
  const auto card = add_card<orv_sClass_Do_RSGE58>();
  const auto pump = add_channel<DoPoint>(1);
  const auto horn = add_channel<Point<orv_sClass_Po, orv_sClass_ChanDo>>(20);
  horn.signal->PulseLength = kScanTime;
  horn.signal->PosFlank = horn.signal->PosPulse = 1;
  card->InvMask1 = 0x0100;
  begin();

  pump.value() = horn.value() = 1;
  EXPECT_EQ(scanned(), "8100=102 8102=10");
  EXPECT_EQ(scanned(), "8100=102 8102=0");

  // Test bits replace just the masked part: 0x0102 takes 01 from 0x00F1 and becomes 0x0101.
  card->TestMask1 = 0x0003;
  card->TestValue1 = 0x00F1;
  card->TestMask2 = card->TestValue2 = 0x8000;
  EXPECT_EQ(scanned(), "8100=101 8102=8000");

  // Fixed values replace the signals, yet inversion and test bits still apply: 0x1002 becomes
  // 0x1102, then 0x1101.
  card->FixedOutValue1 = 0x1002;
  card->FixedOutValue2 = 0x0200;
  fix_outputs();
  write_card(card.oid());
  EXPECT_EQ(bus.transfers(), "8100=1101 8102=8200");
}

}  // namespace
}  // namespace test
