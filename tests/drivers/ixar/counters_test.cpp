/*
 * Checks how counter cards load presets, read counts of 16 or 24 bits and keep an absolute value
 * beside the raw one. Each counter takes two words, the low one at 0x8100 + 4n and the high one,
 * which also carries control bits, 2 above it. The expected texts name the bus transfers in order,
 * which matters here because a long count cannot be read in one go. Most tests use a local rack;
 * the last one exchanges messages with a remote one.
 */
#include <limits>

#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

using IxarCounters = IxarTest;

constexpr const char* kWriteError = "E IO init, Fatal write error, card 'Plant:Node-Rack-Card', IO i stopped";

// Five counters are asked for, but the 8 transfers serve four of them. The preset 0x123456 is
// split into 3456 for the low word and 12 for the low byte of the high word, below the control
// bits. The other high words differ by the speed, length, division and multiplication settings.
TEST_F(IxarCounters, InitLoadsThePresetsAndControlBitsOfUpToFourCounters) {
  add_local_rack();
  const auto card = add_card<orv_sClass_Co_ZE6mX>();
  card->MaxNoOfCounters = 5;
  std::vector<CoPoint> counters;
  for (int i = 0; i < 5; ++i) counters.push_back(add_channel<CoPoint>(i));
  card->SyncRawValue[0] = 0x123456;
  card->NoOfBits[0] = 24;
  card->LoadWrReg[0] = card->COWrFlag[0] = 1;
  card->SpeedMeasurement[1] = card->CopWrRough[1] = 1;
  card->LengthMeasurement[2] = card->CopWrFine[2] = 1;
  card->DivCount[2] = 16;
  card->MulCount[3] = 2;
  card->SyncRawValue[3] = 9;
  start();
  counters[3].value() = counters[3].absolute_value() = 77;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(bus.transfers(), "8100=3456 8102=8012 8104=0 8106=3100 8108=0 810A=5600 810C=9 810E=1800");
  // Counter 0 has its write flag set, so both signals take the preset. Counter 3 has none, so its
  // absolute value of 77 survives init_io.
  EXPECT_EQ(counters[0].value(), 0x123456);
  EXPECT_EQ(counters[0].absolute_value(), 0x123456);
  EXPECT_EQ(counters[3].value(), 0);
  EXPECT_EQ(counters[3].absolute_value(), 77);

  // Bits 1 and 2 are clear, so counters 1 and 2 are skipped. Counter 0 has 24 bits and needs three
  // reads, counter 3 just one.
  card->ConvMask = 0xFFF9;
  EXPECT_EQ(scanned(), "8102 8100 8102 810C");
}

TEST_F(IxarCounters, AFailedLoadIsFatalAtInitAndOnlyLoggedInTheScan) {
  add_local_rack();
  const auto card = add_card<orv_sClass_Co_GL57WE>();
  add_channel<CoPoint>(0);
  bus.fail_transfer(1);
  EXPECT_EQ(init_io(), IO__ERRDEVICE);
  // After the failed low word the high word is not written any more.
  EXPECT_EQ(bus.transfers(), "8100=0!");
  EXPECT_THAT(log.lines(), Contains(kWriteError));

  begin();
  card->COWrFlag[0] = 1;
  bus.fail_transfer(2);
  // The scan goes on to read the counter although the second word of the load failed. The next
  // scan does not repeat the load, and ErrorCount stays at 0.
  EXPECT_EQ(scanned(), "8100=0 8102=1000! 8100");
  EXPECT_EQ(scanned(), "8100");
  EXPECT_THAT(log.lines(), ElementsAre(kWriteError));
  EXPECT_EQ(card->ErrorCount, 0);
}

TEST_F(IxarCounters, TheAbsoluteValueFollowsTheCountAcrossItsWrap) {
  add_local_rack();
  const auto card = add_card<orv_sClass_Ixar_Co>();
  const auto counter = connect_channel<CoPoint>(card, card->Ch1);

  constexpr int kMax = std::numeric_limits<orv_tInt32>::max();
  // The absolute value moves by the shortest way between two counts: 0xFFFFFE to 3 is +5, not
  // almost a full turn down. It wraps by itself as well, as kMax + 2 gives -kMax. A 16-bit raw
  // value has a sign, so 0x8003 is -32765, while a 24-bit one does not. The last case moves by
  // 0x1F000, more than 16 bits can hold.
  const struct {
    int bits;
    orv_tUInt32 from, to;
    orv_tInt32 absolute_before, raw, absolute;
  } cases[] = {
      {16, 0x7FF9, 0x8003, 0, -32765, 10},       {16, 0x8003, 0x7FF9, 0, 32761, -10},
      {16, 0xFFFF, 0x0001, kMax, 1, -kMax},      {24, 0xFFFFFE, 0x000003, 100, 3, 105},
      {24, 0x000003, 0xFFFFFE, 0, 0xFFFFFE, -5}, {24, 0x010000, 0x02F000, 0, 0x02F000, 0x01F000},
  };
  for (const auto& c : cases) {
    card->NoOfBits[0] = c.bits;
    begin();
    // Set after begin, so that the start-up cannot overwrite it; the first count of the pair then
    // serves as the reference.
    counter.absolute_value() = c.absolute_before;
    for (const orv_tUInt32 count : {c.from, c.to}) {
      bus.registers = {{0x8100, count & 0xFFFF}, {0x8102, count >> 16}};
      EXPECT_EQ(scanned(), c.bits == 24 ? "8100 8102" : "8100");
    }
    EXPECT_EQ(counter.value(), c.raw) << std::hex << c.to;
    EXPECT_EQ(counter.absolute_value(), c.absolute) << std::hex << c.to;
  }
}

TEST_F(IxarCounters, TheFirstGoodReadingIsTheReference) {
  add_local_rack();
  const auto card = add_card<orv_sClass_Co_GL57WE>();
  const auto counter = add_channel<CoPoint>(0);
  card->ConvMask = 0;
  begin();
  bus.registers[0x8100] = 500;
  // With its mask bit clear the counter is not read, so no reference is taken here either.
  EXPECT_EQ(scanned(), "");

  card->ConvMask = 1;
  // The first of the two scans fails and the second reads 500. The absolute value stays 0, because
  // the first good reading is where counting starts and not a step of 500.
  bus.fail_transfer(1);
  scan(2);
  EXPECT_EQ(counter.value(), 500);
  EXPECT_EQ(counter.absolute_value(), 0);

  // With this flag off the raw value follows the step of 7, and the absolute value stands still.
  card->COAbsFlag[0] = 0;
  bus.registers[0x8100] = 507;
  scan();
  EXPECT_EQ(counter.value(), 507);
  EXPECT_EQ(counter.absolute_value(), 0);
}

TEST_F(IxarCounters, ALongCountIsReadUntilItsHighWordHoldsStill) {
  add_local_rack();
  const auto card = add_card<orv_sClass_Co_GL57WE>();
  const auto counter = add_channel<CoPoint>(0);
  card->NoOfBits[0] = 24;
  begin();

  // The high word changes from 1 to 2 around the first low word, so 0x01FFFF and 0x02FFFF are both
  // doubtful. The second round finds 2 on either side of 0x0002 and gives 0x020002.
  bus.next_reads = {{0x8100, {0xFFFF, 0x0002}}, {0x8102, {1, 2, 2}}};
  EXPECT_EQ(scanned(), "8102 8100 8102 8100 8102");
  EXPECT_EQ(counter.value(), 0x020002);

  // A 24-bit count leaves 8 bits for the high word, and 0x0100 lies above them. Reading ends after
  // five rounds of low and high word, without an error and without a new value.
  bus.registers[0x8102] = 0x0100;
  EXPECT_EQ(scanned(), "8102 8100 8102 8100 8102 8100 8102 8100 8102 8100 8102");
  EXPECT_EQ(card->ErrorCount, 0);

  bus.registers[0x8102] = 3;
  // The failed transfer is the low word. Unlike the rounds that ran out, this counts as an error,
  // and the old value stays.
  bus.fail_transfer(2);
  scan();
  EXPECT_EQ(card->ErrorCount, 1);
  EXPECT_EQ(counter.value(), 0x020002);
}

TEST_F(IxarCounters, ARemoteCounterNeedsBothWordsAndNeverClearsItsErrors) {
  add_remote_rack();
  const auto card = add_card<orv_sClass_Co_GL57WE>();
  const auto counter = add_channel<CoPoint>(1);
  card->NoOfBits[1] = 24;
  card->SyncRawValue[1] = 0x018002;
  begin();

  // The message starting with 2 carries the preset as address and word, low byte first: 0x8002 for
  // 0x8104 and 0x0001 for 0x8106. The one starting with 1 names the same addresses with zeros in
  // place of the words.
  EXPECT_THAT(exchange(), ElementsAre(Bytes{2, 0, 12, 0, 0x04, 0x81, 0x02, 0x80, 0x06, 0x81, 0x01, 0x00},
                                      Bytes{1, 0, 12, 0, 0x04, 0x81, 0, 0, 0x06, 0x81, 0, 0}));
  // The low word would arrive with its new content, but the high one is faulty. Taking just one of
  // them would give 0x019000, so both are dropped.
  far_end.faulty = {0x8106};
  far_end.registers[0x8104] = 0x9000;
  exchange();
  EXPECT_EQ(counter.value(), 0x018002);
  EXPECT_EQ(card->ErrorCount, 1);

  exchange();
  EXPECT_EQ(counter.value(), 0x018002);
  EXPECT_EQ(card->ErrorCount, 2);
}

}  // namespace
}  // namespace test
