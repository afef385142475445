/*
 * Runs scans of two PLC threads against a fake clock and checks the watchdog objects that belong
 * to thread A. A watchdog gets its limit from MaxDelay when scanning starts; A's own scans then
 * stamp and count its delays, and B's scans notice when A stands still. Watchdogs are added before
 * the start, and values that the start would overwrite are set after it.
 */
#include "plc/cycle_supervision.h"

#include "plc/scan.h"
#include "tests/plc/plc_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class CycleSupervision : public PlcTest {
 protected:
  standin::Object<orv_sClass_CycleSup> watch_a(const std::string& name, float max_delay, int action) {
    const auto watchdog = plant.add<orv_sClass_CycleSup>("Node-Plc-A-" + name);
    watchdog->MaxDelay = max_delay;
    watchdog->DelayAction = action;
    return watchdog;
  }

  TestThread& a = add_thread("A");
  TestThread& b = add_thread("B");
};

TEST_F(CycleSupervision, StartsWithAValidDelayAndNoLimit) {
  const auto quarter = watch_a("Quarter", 0.25F, 2);
  const auto nearly_two = watch_a("NearlyTwo", 1.9999999F, 2);
  // Stands for a limit left over from before the start. Thread b scans first below, so it would
  // find this one if starting had not cleared it.
  quarter->NextLimit = {5, 0};
  start_scanning();

  // Both limits lie 119 ns above MaxDelay. For 1.9999999F that makes 2 s, which must carry into
  // tv_sec.
  EXPECT_EQ(quarter->DelayLimit, (orv_tDeltaTime{0, 250'000'119}));
  EXPECT_EQ(nearly_two->DelayLimit, (orv_tDeltaTime{2, 0}));
  scan(b);
  scan(a);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U);
}

TEST_F(CycleSupervision, CountsAndStampsDelays) {
  const auto watchdog = watch_a("Watchdog", 0.125F, 1);
  start_scanning();
  // Scans start 250 ms apart and may take 125 ms. The second ends in time at 250 + 100 = 350 ms;
  // the third and fourth are late at 500 + 200 = 700 and 750 + 200 = 950 ms. The first scan's 200
  // ms do not count as a delay.
  const std::chrono::milliseconds work[] = {200ms, 100ms, 200ms, 200ms, 100ms};
  a.code = [&] { clock.advance(work[a.loops]); };
  const auto at = [](orv_tInt64 nanos) { return orv_tTime{FakeClock::kWallStart.tv_sec, nanos}; };

  scan(a, 2);
  EXPECT_EQ(watchdog->TimelyTime, at(350'000'000));
  EXPECT_EQ(watchdog->DelayCount, 0U);

  scan(a, 2);
  EXPECT_EQ(watchdog->DelayedTime, at(700'000'000));
  EXPECT_EQ(watchdog->LastDelay, at(950'000'000));
  EXPECT_FALSE(watchdog->Timely);

  scan(a);
  EXPECT_TRUE(watchdog->Timely && watchdog->Delayed);
  EXPECT_EQ(watchdog->CycleCount, 5U);

  // With action 1, even ten silent seconds of a make b neither count a delay nor stop the I/O.
  clock.advance(10s);
  scan(b);
  EXPECT_EQ(watchdog->DelayCount, 2U);
  EXPECT_EQ(io_handler->IOReadWriteFlag, 1U);
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(CycleSupervision, AnotherThreadStopsTheIoForOneThatHasStalled) {
  const auto watchdog = watch_a("Watchdog", 0.5F, orv_eSupDelayActionEnum_StopIO);
  start_scanning();
  scan(a);

  scan(b, 2);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U);
  EXPECT_THAT(scan(b, 4), ElementsAre("read", "code", "write", "read", "code", "write", "swap", "code", "code"));

  // The delay is counted and reported as a status three times, but logged once. After the swap b
  // still runs its code and no longer reads or writes.
  EXPECT_EQ(watchdog->DelayCount, 3U);
  EXPECT_EQ(io_handler->IOReadWriteFlag, 0U);
  EXPECT_THAT(log.lines(), ElementsAre("F CycleSup delayed with action Stop I/O"));
  EXPECT_THAT(log.statuses(), ElementsAre(PLC__IOSTALLED, PLC__IOSTALLED, PLC__IOSTALLED));
}

TEST_F(CycleSupervision, HasNoLimitWhileTheSimulatorHaltsItsThread) {
  const auto watchdog = watch_a("Watchdog", 0.5F, orv_eSupDelayActionEnum_StopIO);
  const auto simulator = plant.add<orv_sClass_SimulateConfig>("Node-Simulator");
  simulator->InitDone = simulator->ThreadSelected[1] = 1;
  simulator->PlcThreads[1] = a.object.oid();
  start_scanning();
  io_handler->IOSimulFlag = 1;
  scan(a);

  simulator->PlcHaltOrder = 1;
  for (int period = 0; period < 8; ++period) {
    scan(a);
    scan(b);
  }
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U);
  EXPECT_EQ(watchdog->DelayCount, 0U);

  // A thread that stalls in its first scan after the halt is noticed all the same.
  simulator->PlcContinueOrder = 1;
  orv_tBoolean broken_while_a_ran = 0;
  // Thread b scans from within a's code, so it is b that catches a in mid-scan. The flag is read
  // in here, before a's own scan can end and influence it.
  a.code = [&] {
    for (int period = 0; period < 4; ++period) orv::plc::scan(&b);
    broken_while_a_ran = plant.node()->EmergBreakTrue;
  };
  scan(a);
  EXPECT_EQ(broken_while_a_ran, 1U);
}

TEST_F(CycleSupervision, OutlivesADelayLimitThatSomebodyHasSpoilt) {
  const auto watchdog = watch_a("Watchdog", 0.5F, orv_eSupDelayActionEnum_StopIO);
  start_scanning();
  // Set after the start, which works the limit out afresh. The negative nanoseconds are logged on
  // both scans and cause no break.
  watchdog->DelayLimit = {1, -5};

  scan(a, 2);
  EXPECT_EQ(log.count("I DelayLimit.tv_sec: 1, DelayLimit.tv_nsec: -5"), 2);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U);
}

TEST_F(CycleSupervision, HasNoListIfAnObjectCannotBeLinked) {
  watch_a("Fine", 1, 0);
  const auto locked = watch_a("Locked", 1, 0);
  load();
  gdh_SetObjectReadOnly(locked.oid());

  orv_tStatus sts = 0;
  // One watchdog that cannot be linked costs the whole list, Fine included. The null result may be
  // passed on: csup_Exec answers it with 0 and a status.
  EXPECT_EQ(csup_Init(&sts, a.object.oid(), 1), nullptr);
  EXPECT_EQ(sts, GDH__READONLY);

  const orv_tTime now{};
  EXPECT_EQ(csup_Exec(&sts, nullptr, &now, &now, &now), 0);
  EXPECT_EQ(sts, CSUP__NULPOINT);
}

}  // namespace
}  // namespace test
