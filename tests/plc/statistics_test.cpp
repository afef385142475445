/*
 * Checks the times and counts that scans leave in the PlcThread object: work, period, slips and
 * their means. Three tests let a thread scan on a fake clock, which the thread's code moves on to
 * stand for work. The other two call the Zero and Exec routines directly on a plc_sThread built by
 * hand.
 */
#include "plc/statistics.h"

#include "tests/plc/plc_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;

using Statistics = PlcTest;

TEST_F(Statistics, DescribeTheScansFromTheThirdOn) {
  TestThread& thread = add_thread("A", 4);
  // A leftover that the start of scanning must clear, as the count expected below is 1.
  thread.object->Count_1_2 = 99;
  start_scanning();

  const std::chrono::milliseconds work[] = {3s, 3s, 250ms, 500ms, 1s, 2s, 4s, 8s, 16s, 32s};
  thread.code = [&] { clock.advance(work[thread.loops]); };
  scan(thread, 3);
  const orv_sClass_PlcThread& o = *thread.object;
  // The third scan is the first one counted: 0.25 s of work in a period of 4 s is 1/16.
  EXPECT_EQ(o.Coverage, 0.0625F);
  EXPECT_EQ(o.ScanTimeMin, 1e30F);

  scan(thread, 7);
  EXPECT_THAT((std::array{o.Count_1_8, o.Count_1_4, o.Count_1_2, o.Count_1_1, o.Count_2_1, o.Count_4_1, o.Count_8_1,
                          o.CountHigh}),
              testing::Each(1));
  EXPECT_EQ(o.Count, 8U);
  EXPECT_EQ(o.Min, 0.25F);
  EXPECT_EQ(o.Max, 32);
  EXPECT_EQ(o.Last, 32);
  EXPECT_EQ(o.Mean, 63.75F / 8);
  EXPECT_EQ(o.ScanTimeMin, 4);
  EXPECT_EQ(o.ScanTimeMax, 20);
  EXPECT_EQ(o.ScanTimeMean, 8);  // Of the three periods of 4, 8 and 12 seconds.
  // Work that ends right on the next start misses it: 4, 8 and 16 s of work make periods of 8, 12
  // and 20 s, with 1 + 2 + 4 = 7 slips.
  EXPECT_EQ(o.ActualScanTime, 20);
  EXPECT_EQ(o.SlipCount, 7U);
}

TEST_F(Statistics, DoNotTakeAStepOfTheWallClockForATime) {
  TestThread& thread = add_thread("A");
  start_scanning();
  const orv_tTime steps[] = {{FakeClock::kWallStart.tv_sec - 3600, 0}, {FakeClock::kWallStart.tv_sec + 3600, 0}};
  thread.code = [&] {
    clock.advance(10ms);
    // The date jumps in the third and the sixth scan, first to an hour before the start, then to
    // an hour after it.
    if (thread.loops % 3 == 2) clock.set_wall(steps[thread.loops / 3]);
  };

  scan(thread, 7);
  const orv_sClass_PlcThread& o = *thread.object;
  EXPECT_THAT((std::array{o.Min, o.Max, o.Mean}), testing::Each(0.01F));
  EXPECT_THAT((std::array{o.ScanTimeMin, o.ScanTimeMax}), testing::Each(0.25F));
}

TEST_F(Statistics, MeasureTheMeanScanTimeAcrossADateStepButShowWhenItsStretchBegan) {
  TestThread& thread = add_thread("A", 4);  // Three scans a stretch.
  start_scanning();
  thread.code = [&] {
    clock.advance(10ms);
    if (thread.loops == 3) clock.set_wall({FakeClock::kWallStart.tv_sec + 3600, 0});
  };

  scan(thread, 6);
  const orv_sClass_PlcThread& o = *thread.object;
  EXPECT_EQ(o.ScanTimeMean, 4);
  // The date is set 10 ms into the fourth scan. The new stretch begins with the sixth, two periods
  // after the fourth began: 8 s - 10 ms = 7.99 s.
  EXPECT_EQ(o.ScanTimeStart, (orv_tTime{FakeClock::kWallStart.tv_sec + 3600 + 7, 990'000'000}));
}

TEST_F(Statistics, KeepTheirMeanOverALongRun) {
  orv_sClass_PlcThread object{.ScanTime = 0.001F};
  plc_sThread thread{.PlcThread = &object};
  orvb_PlcThread_Zero(&thread);
  thread.before_scan = thread.one_before_scan = FakeClock::kMonotonicStart;
  thread.after_scan = {FakeClock::kMonotonicStart.tv_sec, 3'000};

  // Enough scans of 3 us for a sum in single precision to be some per cent off.
  for (int scan = 0; scan < 1 << 23; ++scan) orvb_PlcThread_Exec(&thread);
  EXPECT_EQ(object.Mean, object.Last);
  EXPECT_EQ(object.Sum, (1 << 23) * object.Last);

  // One more scan wraps the count to 0, and the mean must not become a quotient by that.
  object.Count = std::numeric_limits<orv_tUInt32>::max();
  orvb_PlcThread_Exec(&thread);
  EXPECT_EQ(object.Count, 0U);
  EXPECT_EQ(object.Mean, object.Last);
}

TEST_F(Statistics, AverageTheScanTimeOverTenSecondsOrAHundredScans) {
  // Ten seconds hold 200 scans of 0.05 s, which the limit cuts to 100. They hold 2.5 scans of 4 s,
  // which gives 3, and half a scan of 20 s, which gives 1.
  const std::pair<float, orv_tUInt32> cases[] = {{0.05F, 100}, {0.2F, 50}, {4, 3}, {20, 1}};
  orv_sClass_PlcThread object{};
  plc_sThread thread{.PlcThread = &object};

  for (const auto& [scan_time, scans] : cases) {
    object.ScanTime = scan_time;
    orvb_PlcThread_Zero(&thread);
    EXPECT_EQ(object.ScanTimeMeanCount, scans) << scan_time;
  }
}

}  // namespace
}  // namespace test
