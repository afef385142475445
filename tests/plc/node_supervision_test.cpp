/*
 * Runs the node's supervision on a loaded node object and checks how the slots' statuses and time
 * stamps turn into the system's status, a summary of the PLC processes and events. Tests write the
 * slots directly, call the supervision and compare what it reports. State carries over from call
 * to call, so an event is expected only when something changes, and the order of the steps
 * matters.
 */
#include "plc/node_supervision.h"

#include <gmock/gmock.h>

#include "tests/support/fake_clock.h"
#include "tests/support/node_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

struct FakeReboot final : orv::plc::RebootCommand {
  int run() override {
    ++runs;
    // A non-zero result makes the command count as failed, so the failure path and its log line
    // are tested too.
    return 256;
  }

  int runs = 0;
};

class NodeSupervision : public NodeTest {
 protected:
  using Events = std::vector<std::pair<int, int>>;

  void SetUp() override { load(); }

  /// Returns what these calls report.
  static Events supervise(int calls = 1) {
    // The callback captures nothing and can reach the list only because it is static. The exchange
    // empties it for the next call.
    static Events events;
    for (int i = 0; i < calls; ++i) orvs_Node_Exec([](int event, int value) { events.emplace_back(event, value); });
    return std::exchange(events, {});
  }

  orv_sNode& body() { return *plant.node(); }

  FakeClock clock;
  FakeReboot reboot;
  // Declared after reboot and therefore destroyed before it, so the replacement ends while the
  // fake still exists.
  orv::Replacement<orv::plc::RebootCommand> no_real_reboot{orv::plc::reboot_command, reboot};
};

TEST_F(NodeSupervision, AProcessWritesTheSlotOfItsIndex) {
  EXPECT_EQ(aproc_RegisterObject({5, 6}), PROC__ANIX);
  EXPECT_EQ(aproc_TimeStamp(1, 2), PROC__ANIX);

  errh_SetAnix(errh_eAnix_plc3);
  EXPECT_EQ(aproc_RegisterObject({5, 6}), PROC__SUCCESS);
  // The stamp is the clock's time plus both arguments, 1 + 2.5 = 3.5 s, and plc3 writes it to slot
  // 42.
  EXPECT_EQ(aproc_TimeStamp(1, 2.5F), PROC__SUCCESS);
  EXPECT_EQ(body().ProcObject[42], (orv_tOid{5, 6}));
  EXPECT_EQ(body().ProcTimeStamp[42], (orv_tTime{FakeClock::kWallStart.tv_sec + 3, 500'000'000}));
}

TEST_F(NodeSupervision, TimesOutAnEventMonitorThatHasRunAndIsOverdue) {
  // The bound lies between 3 and 4 seconds. A slot with status 0 or a terminated process is exempt
  // even at 9 seconds. The loop does not reset SystemStatus, so the case that sets it comes last.
  const struct {
    orv_tStatus before;
    orv_tInt64 age;
    bool times_out;
  } cases[] = {{0, 9, false}, {ORV__SRUN, 3, false}, {ORV__SRVTERM, 9, false}, {ORV__SRUN, 4, true}};

  for (const auto& c : cases) {
    body().ProcStatus[6] = c.before;
    body().ProcTimeStamp[6] = {FakeClock::kWallStart.tv_sec - c.age, 0};
    orvs_Node_SupEmon();
    EXPECT_EQ(body().ProcStatus[6], c.times_out ? ORV__PTIMEOUT : c.before) << &c - cases;
    EXPECT_EQ(body().SystemStatus, c.times_out ? ORV__PTIMEOUT : 0) << &c - cases;
  }
}

TEST_F(NodeSupervision, ReportsEachEmergencyBreakAndRebootsOnceForIt) {
  const std::pair<orv_eEmergBreakSelect, int> cases[] = {{orv_eEmergBreakSelect_FixedOutput, 5},
                                                         {orv_eEmergBreakSelect_Reboot, 4},
                                                         {orv_eEmergBreakSelect_StopIO, 6},
                                                         {orv_eEmergBreakSelect_Reboot, 4}};
  for (const auto& [select, event] : cases) {
    body().EmergBreakSelect = select;
    body().EmergBreakTrue = 1;
    EXPECT_THAT(supervise(3), ElementsAre(Pair(event, 1)));
    body().EmergBreakTrue = 0;
    EXPECT_THAT(supervise(3), ElementsAre(Pair(event, 0)));
  }

  // Two of the four cases select a reboot, and each runs it once in spite of three calls; clearing
  // the flag in between allows the second.
  EXPECT_EQ(reboot.runs, 2);
  EXPECT_EQ(log.count("F Emergency break action: reboot"), 2);
  EXPECT_EQ(log.count("F Unable to reboot, sts 256"), 2);
}

TEST_F(NodeSupervision, SumsThePlcProcessesUp) {
  body().ProcStatus[40] = PLC__ERRINITIO;
  body().ProcStatus[50] = PLC__REDUCONFIG;
  body().ProcStatus[59] = ORV__SRVSTARTUP;
  orvs_Node_Exec(nullptr);
  // Slot 16 sums up the PLC slots. The status from slot 50 wins over those of slots 40 and 59, so
  // neither the first nor the last slot simply decides.
  EXPECT_EQ(body().ProcStatus[16], PLC__REDUCONFIG);
  EXPECT_EQ(body().SystemStatus, PLC__REDUCONFIG);

  body().ProcStatus[40] = body().ProcStatus[50] = body().ProcStatus[59] = ORV__SRUN;
  orvs_Node_Exec(nullptr);
  EXPECT_EQ(body().ProcStatus[16], ORV__SRUN);
  EXPECT_EQ(body().SystemStatus, ORV__RUNNING);
}

TEST_F(NodeSupervision, TimesOutTheSlotsThatAreStampedUntilTheyStampAgain) {
  std::ranges::fill(body().ProcStatus, ORV__SUCCESS);
  supervise();
  EXPECT_EQ(std::ranges::count(body().ProcStatus, ORV__PTIMEOUT), 67);
  // Slot 59 keeps its status, as it is not among the slots that time out for lack of a stamp.
  EXPECT_EQ(body().ProcStatus[59], ORV__SUCCESS);
  EXPECT_EQ(body().SystemStatus, ORV__PTIMEOUT);

  std::ranges::fill(body().ProcTimeStamp, FakeClock::kWallStart);
  supervise();
  EXPECT_EQ(body().ProcStatus[26], ORV__SRUN);
  EXPECT_EQ(body().ProcStatus[60], ORV__ARUN);
  EXPECT_EQ(body().SystemStatus, ORV__RUNNING);
}

TEST_F(NodeSupervision, ReportsTheSystemsStatusOnceTheNodeHasSettled) {
  body().ProcStatus[0] = ORV__SRVSTARTUP;
  // The first 31 calls stay silent although the status is there from the start; the 32nd reports
  // it.
  EXPECT_THAT(supervise(31), IsEmpty());
  EXPECT_THAT(supervise(), ElementsAre(Pair(9, 1)));

  body().ProcStatus[0] = ORV__SRVERROR;
  EXPECT_THAT(supervise(2), ElementsAre(Pair(8, 1), Pair(9, 0)));
  // Termination leaves event 8 raised and so reports nothing; the change to ORV__SRUN below takes
  // it back.
  body().ProcStatus[0] = ORV__SRVTERM;
  EXPECT_THAT(supervise(), IsEmpty());
  body().ProcStatus[0] = ORV__SRUN;
  EXPECT_THAT(supervise(), ElementsAre(Pair(8, 0)));
}

}  // namespace
}  // namespace test
