/*
 * Checks a card that reaches its channels through a selection register and a data register. The
 * tests compare the exact order of transfers, since a data transfer means nothing without the
 * selection before it. written() isolates the output pass, to show when an analog output is sent
 * and when it is skipped.
 */
#include <limits>

#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

class IxarMultiIo : public IxarTest {
 protected:
  /// At 0x10, so that "10=" is a selection and "12" the data register.
  void add_multi_io_card() {
    card = add_card<orv_sClass_Ixar_MIOmX>(0x10);
    level = connect_channel<AiPoint>(card, card->AiChannels[1]);
    valve = connect_channel<AoPoint>(card, card->AoChannels[1]);
    pump = connect_channel<DoPoint>(card, card->DoChannels[15]);
  }

  void begin_locally() {
    add_local_rack();
    add_multi_io_card();
    begin();
  }

  /// The transfers of the output pass of one scan.
  std::string written(int failing_transfer = 0) {
    // The input pass runs first and its transfers are dropped, so failing_transfer counts from the
    // first output transfer.
    EXPECT_EQ(read_inputs(), IO__SUCCESS);
    bus.transfers();
    bus.fail_transfer(failing_transfer);
    write_outputs();
    return bus.transfers();
  }

  standin::Object<orv_sClass_Ixar_MIOmX> card;
  AiPoint level;
  AoPoint valve;
  DoPoint pump;
};

TEST_F(IxarMultiIo, SelectsEachChannelBeforeItsData) {
  begin_locally();
  bus.next_reads[0x12] = {0xFFFE};
  valve.value() = 0x77;
  pump.value() = 1;
  card->DoInvMask = 0x0006;
  card->DoTestMask = 0x0003;
  card->DoTestValue = 0x0011;
  // 10=40, 10=30 and 10=10 select the input, the output and the digital word. Channel 15 gives
  // 0x8000, inversion makes it 0x8006, and the two lowest bits come from the test value, which
  // leaves 0x8005.
  EXPECT_EQ(scanned(), "10=0 12=1 10=40 12 10=30 12=77 10=10 12=8005");
  EXPECT_EQ(level.value(), -2);

  valve.channel->FixedOutValue = 5;
  card->DoFixedOutValue = 0x0100;
  fix_outputs();
  write_card(card.oid());
  EXPECT_EQ(bus.transfers(), "10=30 12=5 10=10 12=105");
}

TEST_F(IxarMultiIo, AfterFiftyWritesAnOutputGoesOnlyWhenItHasReasonTo) {
  begin_locally();
  const std::string digital = "10=10 12=0";
  scan(49);
  // This is the 50th output pass, and the unchanged analog value still goes. The 51st leaves it
  // out, while the digital word is sent in both.
  EXPECT_EQ(written(), "10=30 12=0 " + digital);
  EXPECT_EQ(written(), digital);

  valve.value() = 1;
  // Transfer 2 is the data after the selection. Its failure leaves the value due, so the next pass
  // repeats it.
  EXPECT_EQ(written(2), "10=30 12=1! " + digital);
  EXPECT_EQ(written(), "10=30 12=1 " + digital);
  EXPECT_EQ(written(), digital);

  valve.channel->CalculateNewCoef = 1;
  EXPECT_EQ(written(), "10=30 12=1 " + digital);

  valve.channel->TestOn = 1;
  // Equal to the signal, so TestOn itself causes these writes, and switching it off causes one
  // more.
  valve.channel->TestValue = 1;
  EXPECT_EQ(written(), "10=30 12=1 " + digital);
  EXPECT_EQ(written(), "10=30 12=1 " + digital);
  valve.channel->TestOn = 0;
  EXPECT_EQ(written(), "10=30 12=1 " + digital);
  EXPECT_EQ(written(), digital);
}

TEST_F(IxarMultiIo, AnOutputThatWasNotANumberFollowsItsSignalAgain) {
  begin_locally();
  valve.value() = std::numeric_limits<float>::quiet_NaN();
  // Goes past the fifty unconditional writes. From then on a change has to be noticed, and
  // ordinary comparisons with a kept NaN are false.
  scan(60);

  valve.value() = 9;
  EXPECT_EQ(written(), "10=30 12=9 10=10 12=0");
}

TEST_F(IxarMultiIo, NoDataFollowsAFailedSelection) {
  begin_locally();
  card->ErrorHardLimit = 5;

  bus.broken = true;
  EXPECT_EQ(scanned(), "10=0! 10=40! 10=30! 10=10!");
  // Four selections fail but three are counted. The next scan reaches the limit of 5 at 10=30 and
  // does not try the digital word.
  EXPECT_EQ(card->ErrorCount, 3);

  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_EQ(bus.transfers(), "10=0! 10=40! 10=30!");
}

TEST_F(IxarMultiIo, CountsThatDoNotFitTheChannelsReachNothingElse) {
  add_local_rack();
  add_multi_io_card();
  card->MaxNoOfAiChannels = card->MaxNoOfAoChannels = 1000;
  add_card<orv_sClass_Ixar_MIOmX>(0x20, "Short")->MaxNoOfAiChannels = 0;
  std::vector<AoPoint> outputs;
  for (int i = 0; i < 5; ++i) outputs.push_back(add_channel<AoPoint>(i, "Short"));
  begin();

  // No byte of 0.1F is zero, so a card that took it for a digital signal would not end with 22=0.
  outputs[4].value() = 0.1F;  // Where the first digital output belongs.
  EXPECT_EQ(scanned(), "10=0 12=1 10=40 12 20=0 22=1 10=10 12=0 20=20 22=0 20=30 22=0 20=10 22=0");
}

TEST_F(IxarMultiIo, OnARemoteRackSelectionsAreWriteItems) {
  add_remote_rack();
  add_multi_io_card();
  begin();
  valve.value() = 0x77;
  exchange();

  // The fake keeps one value for 0x12, the digital word written last. The input's value is
  // therefore sent by hand, after the regular reply.
  far_end.send({1, 0, 8, 0, 0x12, 0, 33, 0});
  const Bytes writes = {
      2,    0, 24,   0,                    // The header,
      0x10, 0, 0x40, 0,                    // the input,
      0x10, 0, 0x30, 0, 0x12, 0, 0x77, 0,  // the output,
      0x10, 0, 0x10, 0, 0x12, 0, 0,    0,  // the digital word.
  };
  EXPECT_THAT(exchange(), ElementsAre(writes, Bytes{1, 0, 8, 0, 0x12, 0, 0, 0}));
  EXPECT_EQ(level.value(), 33);
}

}  // namespace
}  // namespace test
