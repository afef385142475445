/*
 * Simulates the memory of a PID card behind the fake bus and checks what the driver exchanges with
 * it. Blocks of words travel in both directions, and flag bits in words 0 and 1 say when one is
 * posted, taken or wanted. A test changes the loop object or the card's words, scans, and then
 * looks at the raised flags and the blocks. Failing single words shows that a half-transferred
 * block is not announced or used.
 */
#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

using Words = std::vector<orv_tUInt16>;

// A flag is raised while its bit differs between word 0, which the driver writes, and word 1,
// which belongs to the card. The driver raises the parameter and dynamics bits and the card levels
// them; for the status and all-wanted bits it is the other way round.
constexpr orv_tUInt16 kAllWanted = 0x1000;
constexpr orv_tUInt16 kStatusPosted = 0x2000;
constexpr orv_tUInt16 kParametersPosted = 0x4000;
constexpr orv_tUInt16 kDynamicsPosted = 0x8000;
constexpr orv_tUInt16 kBothPosted = kParametersPosted | kDynamicsPosted;

/// The card's side: 80 words behind an index and a data register.
class IxarPid : public IxarTest {
 protected:
  static constexpr orv_tUInt32 kIndex = 0x8100;
  static constexpr orv_tUInt32 kData = 0x8102;

  IxarPid() {
    add_local_rack();
    card = add_card<orv_sClass_Ixar_PIDmX>(kIndex);
    loop = plant.add<orv_sClass_PidX>("Loop");
    card->PidXCon = loop.oid();

    // Writing the index loads the data register with the selected word, and writing the data
    // register stores into it. One word thus costs two transfers. An index of 80 or more makes
    // at() throw.
    bus.after_write = [this](orv_tUInt32 address) {
      orv_tUInt16& word = words.at(bus.registers[kIndex]);
      if (address == kIndex) bus.registers[kData] = word;
      if (address == kData) word = bus.registers[kData];
    };
  }

  orv_tUInt16 raised() const { return (words[0] ^ words[1]) & 0xF000; }
  void toggle(orv_tUInt16 bits) { words[1] ^= bits; }

  /// Scans, and returns the bits that are raised then. The card takes the blocks that were posted.
  orv_tUInt16 scan_and_take() {
    EXPECT_EQ(scan(), IO__SUCCESS);
    const orv_tUInt16 bits = raised();
    toggle(bits & kBothPosted);
    return bits;
  }

  /// Makes the data transfer of the `n`-th word from now fail.
  void fail_word(int n) { bus.fail_transfer(2 * n); }

  Words block(int first, int last) const { return {words.begin() + first, words.begin() + last + 1}; }

  void post_status() {
    // A float takes two words, the high one first: 0x4000, 0x0001 is just above 2 and becomes
    // ProcVal, and 0xC080, 0 is -4 for ControlDiff.
    const Words status = {0x3F80, 0, 0x7777, 0x7777, 0x4000, 0x0001, 0x4040, 0, 0xC080, 0, 1, 0, 0x40A0, 0, 0x7777, 0};
    std::ranges::copy(status, words.begin() + 64);
    toggle(kStatusPosted);
  }

  standin::Object<orv_sClass_Ixar_PIDmX> card;
  standin::Object<orv_sClass_PidX> loop;
  Words words = Words(80);
};

TEST_F(IxarPid, SendsEveryValueAtItsPlace) {
  *loop = {.SetVal = 0x1.000002p0F,
           .Bias = 2,
           .ForcVal = 3,
           .Force = 1,
           .IntOff = 2,
           .PidAlg = 6,
           .Inverse = 1,
           .PidGain = 5,
           .IntTime = 6,
           .DerTime = 7,
           .DerGain = 8,
           .MinOut = 10,
           .MaxOut = 11,
           .EndHys = 12,
           .BiasGain = 9,
           .ProcMax = 30,
           .ProcMin = 10,
           .ProcFiltTime = 16,
           .ProcRawMax = 11,
           .ProcRawMin = 1,
           .BiasMax = 16,
           .BiasMin = 4,
           .BiasFiltTime = 17,
           .BiasRawMax = 3,
           .BiasRawMin = 0,
           .AoMax = 3,
           .AoMin = 1,
           .AoRawMax = 20,
           .AoRawMin = 10,
           .PosMax = 7,
           .PosMin = 1,
           .PosFiltTime = 18,
           .PosRawMax = 2,
           .PosRawMin = 0,
           .ErrSta = 13,
           .ErrSto = 14,
           .Pos3pGain = 15,
           .Inc3pGain = 1,
           .MinTim = 2,
           .MaxTim = 3,
           .MaxInteg = 4};
  begin();

  EXPECT_EQ(scan_and_take(), kBothPosted);
  EXPECT_EQ(block(2, 9), (Words{0x3F80, 0x0001, 0x4000, 0, 0x4040, 0, 1, 2}));
  EXPECT_EQ(block(10, 17), (Words{0x3F80, 0, 0x4000, 0, 0x4040, 0, 0x4080, 0}));
  // Pairs of gain and offset. The process value has (30 - 10) / (11 - 1) = 2 and 10 - 2 * 1 = 8.
  // The output converts the other way, from value to raw: (20 - 10) / (3 - 1) = 5 and 10 - 5 * 1 =
  // 5.
  EXPECT_EQ(block(18, 29), (Words{0x4000, 0, 0x4100, 0, 0x4080, 0, 0x4080, 0, 0x40A0, 0, 0x40A0, 0}));
  EXPECT_EQ(block(30, 39), (Words{6, 1, 0x40A0, 0, 0x40C0, 0, 0x40E0, 0, 0x4100, 0}));
  EXPECT_EQ(block(40, 51), (Words{0x4110, 0, 0x4120, 0, 0x4130, 0, 0x4140, 0, 0x4040, 0, 0x3F80, 0}));
  EXPECT_EQ(block(52, 63), (Words{0x4150, 0, 0x4160, 0, 0x4170, 0, 0x4180, 0, 0x4188, 0, 0x4190, 0}));
  EXPECT_EQ(scan_and_take(), 0);

  loop->ProcMax = 99;
  loop->ProcRawMax = loop->ProcRawMin;
  EXPECT_EQ(scan_and_take(), kParametersPosted);
  EXPECT_EQ(block(18, 21), (Words{0x4000, 0, 0x4100, 0})) << "an empty range keeps its coefficients";
}

TEST_F(IxarPid, RebuildsTheModeBitsInEveryScan) {
  begin();
  words[0] = words[1] = 0x5FFF;
  // The driver reads words 0 and 1, then writes word 0 with its upper four bits kept and the lower
  // twelve rebuilt: 0x5FFF becomes 0x5049.
  EXPECT_EQ(scanned(), "8100=0 8102 8100=1 8102 8100=0 8102=5049");

  loop->UseAo = loop->UseInc3p = 1;
  scan();
  EXPECT_EQ(words[0], 0x502B);

  loop->UsePos3p = loop->UseDynBias = 1;
  scan();
  EXPECT_EQ(words[0], 0x503F);
}

TEST_F(IxarPid, ABlockGoesWhenItChangesOrIsWantedButNotOverAnUntakenOne) {
  begin();
  // A change of this field alone does not make the parameter block due. It travels along when
  // PidAlg changes.
  loop->BiasFiltTime = 1;
  EXPECT_EQ(scan_and_take(), 0);
  loop->PidAlg = 2;
  EXPECT_EQ(scan_and_take(), kParametersPosted);
  EXPECT_EQ(words[60], 0x3F80);
  loop->Force = 1;
  EXPECT_EQ(scan_and_take(), kDynamicsPosted);

  loop->SetVal = 1;
  // Leaves the block untaken, so the set value 2 has to wait and word 2 still holds 1.0 after the
  // next scan.
  scan();
  loop->SetVal = 2;
  EXPECT_EQ(scan_and_take(), kDynamicsPosted);
  EXPECT_EQ(words[2], 0x3F80);
  EXPECT_EQ(scan_and_take(), kDynamicsPosted);
  EXPECT_EQ(words[2], 0x4000);

  words[30] = 0;
  // The card wants everything while a parameter block seems untaken. Dynamics go at once, but the
  // parameters are held back and the request stays raised until both blocks have gone.
  toggle(kAllWanted | kParametersPosted);
  EXPECT_EQ(scan_and_take(), kAllWanted | kBothPosted);
  EXPECT_EQ(words[30], 0);
  EXPECT_EQ(scan_and_take(), kBothPosted);
  EXPECT_EQ(words[30], 2);
}

TEST_F(IxarPid, ABlockStaysDueUntilItAndTheCommandWordAreWritten) {
  begin();
  loop->SetVal = 1;
  // After two handshake reads, the third word is the first of the block. With its eight words
  // written, the eleventh is the command word. Neither failure posts anything, and the block is
  // sent again.
  fail_word(3);
  EXPECT_EQ(scan_and_take(), 0);
  fail_word(11);
  EXPECT_EQ(scan_and_take(), 0);
  EXPECT_EQ(scan_and_take(), kDynamicsPosted);
  EXPECT_EQ(scan_and_take(), 0);

  toggle(kAllWanted);
  // The 20th word lies in the parameter block, so just the dynamics are posted and the card's
  // request stays open.
  fail_word(20);
  EXPECT_EQ(scan_and_take(), kAllWanted | kDynamicsPosted);
  EXPECT_EQ(scan_and_take(), kBothPosted);
  EXPECT_EQ(card->ErrorCount, 3);
}

TEST_F(IxarPid, OnlyAWholeStatusBlockReachesTheLoop) {
  begin();
  post_status();
  // Two handshake words come first, so the twelfth lies within the 16 status words. The status bit
  // stays raised, and the next scan reads the block again.
  fail_word(12);
  EXPECT_EQ(scan_and_take(), kStatusPosted);
  EXPECT_EQ(loop->PosVal, 0);
  EXPECT_EQ(card->ErrorCount, 1);

  EXPECT_EQ(scan_and_take(), 0);
  EXPECT_EQ(loop->PosVal, 1);
  EXPECT_EQ(loop->ProcVal, 0x1.000002p1F);
  EXPECT_EQ(loop->OutVal, 3);
  EXPECT_EQ(loop->ControlDiff, -4);
  EXPECT_EQ(loop->EndMax, 1);
  EXPECT_EQ(loop->EndMin, 0);
  EXPECT_EQ(loop->Bias, 0);

  // With a gain of 0 the loop kept its own Bias; now the 5 from the status block replaces it.
  loop->BiasGain = 1;
  post_status();
  scan();
  EXPECT_EQ(loop->Bias, 5);
}

TEST_F(IxarPid, CountsErrorsInItsOwnWay) {
  begin();
  card->ErrorSoftLimit = 1;
  // With no block due, the third word is the command word.
  fail_word(3);
  scanned();
  EXPECT_THAT(log.lines(), IsEmpty()) << "a failed command word is not reported";

  card->ErrorSoftLimit = 2;
  fail_word(1);
  EXPECT_EQ(scanned(), "8100=0 8102!") << "without the handshake words nothing is written";
  EXPECT_THAT(log.lines(), ElementsAre("E IO Error soft limit reached on card 'Plant:Node-Rack-Card'"));

  // Two failures are already counted, so the lowered limit is met at once.
  card->ErrorHardLimit = 2;
  EXPECT_EQ(scan(), IO__ERRDEVICE) << "the limit holds without a new failure";
  EXPECT_TRUE(emergency_break());
  EXPECT_EQ(io_handler->ErrorHardLimitObject.Objid, card.oid());
}

TEST_F(IxarPid, NeedsAPidXObject) {
  // First no object at all, then one of another class.
  for (const orv_tOid oid : {orv_cNOid, card.oid()}) {
    card->PidXCon = oid;
    EXPECT_EQ(init_io(), IO__ERRDEVICE);
  }
  EXPECT_EQ(log.count("PID-card not properly connected, Plant:Node-Rack-Card"), 2);
}

}  // namespace
}  // namespace test
