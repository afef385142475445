// What each card class logs, and how it meets a rack that fails.
#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

constexpr const char* kSoft = "E IO Error soft limit reached on card 'Plant:Node-Rack-Card'";
constexpr const char* kStop = "E IO Error hard limit reached on card 'Plant:Node-Rack-Card', IO stopped";
constexpr const char* kStall = "E IO Error hard limit reached on card 'Plant:Node-Rack-Card', stall action ";

constexpr auto kNoAction = orv_eStallActionEnum_No;
constexpr auto kReset = orv_eStallActionEnum_ResetInputs;
constexpr auto kBreak = orv_eStallActionEnum_EmergencyBreak;

// Drives a card into its error limits and writes the outcome of each scan as a short word, so that
// a whole failure sequence fits in a table. add_card_of_two() is public because kAdd takes its
// address outside the class.
class IxarErrors : public IxarTest {
 public:
  /// A card that moves two registers, or two counters, in a scan.
  template <class Body, class Kind>
  void add_card_of_two() {
    const auto card = add_card<Body>();
    // Two failures in a scan reach the soft limit in the first scan and the hard limit in the
    // second.
    card->ErrorSoftLimit = 2;
    card->ErrorHardLimit = 4;
    add_channel<Kind>(0);
    add_channel<Kind>(1);
  }

 protected:
  orv_tUInt32 error_count() const { return get<orv_tUInt32>("Node-Rack-Card.ErrorCount"); }

  /// What the last scan has left: the count; then s, h and x for the soft limit, a stall and a stop in the log; then S
  /// and H for the two marks in the IOHandler. Forgets the lines and the marks.
  std::string symptoms(int stall_action) {
    std::string found = std::to_string(error_count());
    for (const std::string& line : log.lines()) {
      const std::map<std::string, char> letters = {
          {kSoft, 's'}, {kStall + std::to_string(stall_action), 'h'}, {kStop, 'x'}};
      // An unknown line goes in whole, so an unexpected message fails the comparison and shows
      // itself there.
      found += letters.contains(line) ? std::string(1, letters.at(line)) : line;
    }
    log.clear();

    if (take_mark(io_handler->CardErrorSoftLimit, io_handler->ErrorSoftLimitObject)) found += 'S';
    if (take_mark(io_handler->CardErrorHardLimit, io_handler->ErrorHardLimitObject)) found += 'H';
    return found;
  }

  /// The symptoms of each scan, with "!" for one that broke the I/O. The operator then lifts the break.
  std::string history(int scans, int stall_action = kNoAction) {
    std::string text;
    for (int i = 0; i < scans; ++i) {
      const orv_tStatus sts = scan();
      EXPECT_EQ(sts, emergency_break() ? IO__ERRDEVICE : IO__SUCCESS);
      // Answers this scan's requests, so that the next scan finds the reply. With a local rack no
      // requests arrive and nothing is sent.
      far_end.serve();

      // In "2sS 4xH! 5xH!" the first scan counts two failures and logs and marks the soft limit.
      // The second reaches 4, logs the stop, marks the hard limit and breaks the I/O. In the
      // third, a single further failure is counted before the I/O breaks again.
      text += (i == 0 ? "" : " ") + symptoms(stall_action) + (emergency_break() ? "!" : "");
      plant.node()->EmergBreakTrue = 0;
    }
    return text;
  }

 private:
  // The reference must name the card when its flag is set and be empty otherwise. Both are
  // cleared, so a mark found after the next scan was set by that scan.
  bool take_mark(orv_tBoolean& flag, orv_sAttrRef& object) const {
    EXPECT_EQ(object.Objid, flag != 0 ? ctx->agentlist->racklist->cardlist->Objid : orv_cNOid);
    object = {};
    return std::exchange(flag, 0) != 0;
  }
};

// A null remote[0] marks a class that is tested in a local rack alone. The stall action's
// enumerator is the index into remote, so the order of the texts must follow the enum.
struct CardClass {
  const char* name;
  void (IxarErrors::*add)();
  const char* kind;  ///< As the log has it.
  const char* local;
  const char* remote[3];  ///< By stall action.
};

template <class Body, class Kind>
constexpr auto kAdd = &IxarErrors::add_card_of_two<Body, Kind>;

// A refused write shows two scans after it was made.
const CardClass kCardClasses[] = {
    {"Ai_KN58mX",
     kAdd<orv_sClass_Ai_KN58mX, AiPoint>,
     "ai",
     "2sS 4xH! 5xH!",
     {"1 2sS 3 4hH 5", "1 2sS 3 4hH 5", "1 2sS 3 4hH! 5!"}},
    {"Ai_RSKN58", kAdd<orv_sClass_Ai_RSKN58, AiPoint>, "ai", "2sS 4xH! 5xH!", {}},
    {"Ixar_AimX",
     kAdd<orv_sClass_Ixar_AimX, AiPoint>,
     "ai",
     "2sS 4xH! 5xH!",
     {"1 2sS 3 4hH 5", "1 2sS 3 4hH 5", "1 2sS 3 4hH! 5!"}},
    {"Ao_RSKT6",
     kAdd<orv_sClass_Ao_RSKT6, AoPoint>,
     "ao",
     "2sS 4xH! 5xH!",
     {"0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0"}},
    {"Ixar_AomX",
     kAdd<orv_sClass_Ixar_AomX, AoPoint>,
     "ao",
     "2sS 4xH! 5xH!",
     {"0 0 1 2sS 3 4hH 5", "0 0 1 2sS 3 0hH 1", "0 0 1 2sS 3 4hH! 5!"}},
    {"Di_GFY7",
     kAdd<orv_sClass_Di_GFY7, DiPoint>,
     "di",
     "2s 4x! 5x!",
     {"1 2s 3 4hH 5", "1 2s 3 4hH 5", "1 2s 3 4hH! 5H!"}},
    {"Ixar_Di",
     kAdd<orv_sClass_Ixar_Di, DiPoint>,
     "di",
     "2sS 4xH! 5xH!",
     {"1 2sS 3 4hH 5", "1 2sS 3 4hH 5", "1 2sS 3 4hH! 5!"}},
    {"Do_RSGE58",
     kAdd<orv_sClass_Do_RSGE58, DoPoint>,
     "do",
     "2sS 4xH! 5xH!",
     {"0 0 0 0 0 0", "0 0 0 0 0 0", "0 0 0 0 0 0"}},
    {"Ixar_Do",
     kAdd<orv_sClass_Ixar_Do, DoPoint>,
     "do",
     "2sS 4xH! 5xH!",
     {"0 0 1 2sS 3 4hH 5", "0 0 1 2sS 3 4hH 5", "0 0 1 2sS 3 4hH! 5!"}},
    {"Co_GL57WE",
     kAdd<orv_sClass_Co_GL57WE, CoPoint>,
     "co",
     "2sS 4xH! 5xH!",
     {"2sS 4xH! 5xH!", "2sS 4xH! 5xH!", "2sS 4xH! 5xH!"}},
    {"Ixar_Co", kAdd<orv_sClass_Ixar_Co, CoPoint>, "co", "2sS 4xH! 5!", {"2sS 4hH 6", "2sS 4hH 6", "2sS 4hH! 5!"}},
};

// Single spaces separate the scans, so "2sS 4xH! 5xH!" stands for three.
int scans_in(std::string_view history) { return 1 + static_cast<int>(std::ranges::count(history, ' ')); }

class IxarCardClass : public IxarErrors, public testing::WithParamInterface<CardClass> {
 protected:
  void restart() {
    begin();
    // The count lives in the card object and can outlast a rebuilt context: the acknowledgement
    // test below sets 3 before begin() and still finds it afterwards. Without this line a run
    // would start from the previous run's count.
    set<orv_tUInt32>("Node-Rack-Card.ErrorCount", 0);
  }
};

TEST_P(IxarCardClass, MeetsFailingTransfers) {
  add_local_rack();
  (this->*GetParam().add)();

  // An error, an empty transfer and one shorter than a record must all count as failures.
  for (const ssize_t result : {-1, 0, 4}) {
    // The bus works while the context is built, so the first failure falls in the first scan of
    // history().
    bus.broken = false;
    restart();
    bus.broken = true;
    bus.failure_result = result;
    EXPECT_EQ(history(scans_in(GetParam().local)), GetParam().local) << result;
  }

  bus.broken = false;
  // Calls init_io() directly, because begin() would clear the log lines checked below.
  ASSERT_EQ(init_io(), IO__SUCCESS);
  const std::string card = GetParam().kind + std::string(" card 'Plant:Node-Rack-Card'");
  EXPECT_THAT(log.lines(), testing::IsSupersetOf({"I IO closing " + card, "I Init of " + card}));
}

TEST_P(IxarCardClass, MeetsARemoteRackThatFails) {
  if (GetParam().remote[0] == nullptr) return;  // The class works in a local rack only.
  add_remote_rack();
  (this->*GetParam().add)();
  far_end.faulty = {0x8100, 0x8102, 0x8104, 0x8106};

  for (const auto action : {kNoAction, kReset, kBreak}) {
    rack->StallAction = action;
    restart();
    const char* expected = GetParam().remote[action];
    EXPECT_EQ(history(scans_in(expected), action), expected) << "stall action " << action;
  }
}

INSTANTIATE_TEST_SUITE_P(, IxarCardClass, testing::ValuesIn(kCardClasses),
                         [](const auto& info) { return info.param.name; });

TEST_F(IxarErrors, ResetInputsTakesTheFirstMissingRegisterAsZero) {
  add_remote_rack();
  rack->StallAction = kReset;
  const auto di = add_card<orv_sClass_Ixar_Di>(0x8100, "Di");
  const auto ai = add_card<orv_sClass_Ai_KN58mX>(0x8200, "Ai");
  const DiPoint bits[] = {add_channel<DiPoint>(0, "Di"), add_channel<DiPoint>(1, "Di"), add_channel<DiPoint>(16, "Di")};
  const AiPoint levels[] = {add_channel<AiPoint>(0, "Ai"), add_channel<AiPoint>(1, "Ai")};
  di->InvMask1 = 0x0002;
  di->ErrorHardLimit = ai->ErrorHardLimit = 2;
  far_end.registers = {{0x8100, 3}, {0x8102, 1}, {0x8200, 7}, {0x8202, 8}};
  begin();
  const auto values = [&] {
    return std::tuple(bits[0].value(), bits[1].value(), bits[2].value(), levels[0].value(), levels[1].value());
  };

  // The last exchange() leaves a reply waiting, so the first of the next two scans still gets data
  // and the second is the first miss.
  exchange(2);
  scan(2);  // The second finds no reply.
  EXPECT_EQ(values(), std::tuple(1, 0, 1, 7, 8));
  // The second miss reaches the hard limit of 2. The first register of each card now counts as
  // zero: bit 0 falls to 0, bit 1 inverts to 1 and the first level becomes 0. Bit 16 and the
  // second level come from the second registers and keep their last values.
  scan();
  EXPECT_EQ(values(), std::tuple(0, 1, 1, 0, 8));

  exchange();
  EXPECT_EQ(values(), std::tuple(1, 0, 1, 7, 8));
  EXPECT_EQ(ai->ErrorCount, 0);
}

TEST_F(IxarErrors, OnlyAnAcknowledgementClearsAnOutputCardsCount) {
  add_remote_rack();
  const auto ao = add_card<orv_sClass_Ixar_AomX>(0x8100);
  const auto dout = add_card<orv_sClass_Ixar_Do>(0x8200, "Do");
  const auto unchecked = add_card<orv_sClass_Do_RSGE58>(0x8300, "Unchecked");
  add_channel<AoPoint>(0);
  ao->ErrorCount = dout->ErrorCount = unchecked->ErrorCount = 3;
  begin();
  const auto counts = [&] { return std::tuple(ao->ErrorCount, dout->ErrorCount, unchecked->ErrorCount); };

  // Discards the requests made so far without an answer. Taking them also gives the fake the
  // endpoint that send() needs.
  far_end.take_requests();
  far_end.send({2, 0, 12, 0, 0x00, 0x81, 0, 0, 0x00, 0x82, 0, 0});  // Of no write that these cards have made.
  scan(3);
  EXPECT_EQ(counts(), std::tuple(3, 3, 3));

  // Now the writes of the three scans are answered. That clears two cards, while the third keeps
  // its 3 even though its writes succeed.
  exchange();
  EXPECT_EQ(counts(), std::tuple(0, 0, 3));
}

TEST_F(IxarErrors, TheCountDecaysOnceASecondDownToTheSoftLimit) {
  add_local_rack();
  const auto di = add_card<orv_sClass_Di_GFY7>(0x10, "Di");
  const auto counter = add_card<orv_sClass_Co_GL57WE>(0x20, "Co");
  const auto multi_io = add_card<orv_sClass_Ixar_MIOmX>(0x30, "Mio");
  const auto pid = add_card<orv_sClass_Ixar_PIDmX>(0x40, "Pid");
  // Without a PidX object behind PidXCon init_io() fails, and begin() with it.
  pid->PidXCon = plant.add<orv_sClass_PidX>("Loop").oid();
  const auto counts = [&] {
    return std::vector{di->ErrorCount, counter->ErrorCount, multi_io->ErrorCount, pid->ErrorCount};
  };

  // Scans from one decrement to the next: 1 / 0.1 gives 10, 1 / 0.15 is rounded up to 7, and a
  // scan of 5 seconds still needs 2.
  const std::pair<float, int> cases[] = {{0.1F, 10}, {0.15F, 7}, {5.0F, 2}};
  for (const auto& [scan_time, period] : cases) {
    begin(scan_time);
    di->ErrorCount = counter->ErrorCount = multi_io->ErrorCount = pid->ErrorCount = 17;

    scan(period - 1);
    EXPECT_THAT(counts(), testing::Each(17)) << scan_time;
    scan();
    EXPECT_THAT(counts(), testing::Each(16)) << scan_time;
    // Three more periods could take 16 down to 13, but the count must rest at 15.
    scan(3 * period);
    EXPECT_THAT(counts(), testing::Each(15)) << scan_time;
  }
}

}  // namespace
}  // namespace test
