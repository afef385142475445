/*
 * Drives single scans on the fake clock and checks what they do to the I/O, the code, the copied
 * areas, the timers and the next start. The clock moves when a test advances it or a scan sleeps
 * until its next period, so start times and slipped periods come out exact. The last test runs
 * scans in a child process, under a system call filter and with a malloc that counts, to show that
 * a scan neither enters the kernel nor allocates.
 */
#include "plc/scan.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include "plc/timers.h"
#include "tests/plc/plc_test.h"
#include "tests/support/child_process.h"

namespace {

thread_local int allocations;

}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void* __libc_malloc(std::size_t size);

// The operator new of libstdc++ comes through here as well. The sanitizers bring their own malloc,
// so the replacement is left out for them.
extern "C" void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
#endif

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::StartsWith;

class Scan : public PlcTest {
 protected:
  TestThread& thread = add_thread("A", 0.25F);
};

TEST_F(Scan, ReadsRunsAndWritesOnTheGridOfItsPeriod) {
  start_scanning();
  std::vector<std::tuple<std::chrono::nanoseconds, float, bool>> seen;
  thread.code = [&] {
    seen.emplace_back(clock.elapsed(), thread.ActualScanTime, thread.first_scan);
    clock.advance(30ms);
  };

  EXPECT_THAT(scan(thread), ElementsAre("read", "code", "write"));
  clock.advance(125ms);  // A late wake-up.
  scan(thread, 2);

  // The first scan ends at 30 ms and sleeps until 250. The late wake-up starts the second at 375,
  // and the third is back on the grid at 500, just 0.125 s later.
  EXPECT_THAT(seen, ElementsAre(std::tuple(0ms, 0.25F, true), std::tuple(375ms, 0.375F, false),
                                std::tuple(500ms, 0.125F, false)));
  EXPECT_EQ(plant.node()->SystemTime, (orv_tTime{FakeClock::kWallStart.tv_sec, 500'000'000}));
  EXPECT_EQ(thread.object->Count, 1U);
}

TEST_F(Scan, TheCodeSeesTheAreasAsTheyWereWhenItBegan) {
  const auto number = plant.add<orv_sClass_Iv>("Number");
  plant.add<orv_sClass_Sv>("Text");
  plant.add<orv_sClass_DTv>("Duration");
  start_scanning();
  set("Number.ActualValue", 1);
  set("Text.ActualValue", "on");
  set("Duration.ActualValue", orv_tDeltaTime{3, 0});

  thread.code = [&] {
    // The write goes to the shared area; the copy was made before the code began and still shows
    // 1.
    cell<orv_tInt32>(number->ActualValue) = 2;
    EXPECT_THAT(thread.copy.iv_a.as<orv_tInt32>(), ElementsAre(1));
  };
  scan(thread);
  EXPECT_STREQ(thread.copy.sv_a.as<char>().data(), "");
  EXPECT_EQ(*process.system_time, orv_tTime{});

  thread.code = nullptr;
  // Texts and times are copied only on request through these two fields, so the scan before left
  // them empty.
  thread.tim_copy_lock = thread.str_copy_lock = 1;
  scan(thread);
  EXPECT_STREQ(thread.copy.sv_a.as<char>().data(), "on");
  EXPECT_EQ(thread.copy.dtv_a.as<orv_tDeltaTime>()[0].tv_sec, 3);
  EXPECT_EQ(thread.copy.atv_a.as<orv_tTime>()[0], plant.node()->SystemTime);
}

TEST_F(Scan, AFailedPassStopsTheIoOfAllThreadsButNotTheirCode) {
  TestThread& other = add_thread("B");
  start_scanning();

  thread.rack->ReadStatus = IO__ERRDEVICE;
  // The failed read skips the write of its own scan and turns off the flag that the threads share,
  // so later scans of both run the code alone.
  EXPECT_THAT(scan(thread, 2), ElementsAre("read", "code", "code"));
  EXPECT_THAT(scan(other), ElementsAre("code"));

  io_handler->IOReadWriteFlag = 1;
  other.rack->WriteStatus = IO__ERRDEVICE;
  EXPECT_THAT(scan(other, 2), ElementsAre("read", "code", "write", "code"));

  EXPECT_THAT(log.lines(), ElementsAre(StartsWith("E IO read, %IO-F-ERRDEVICE"), StartsWith("E IO write, %IO-")));
  EXPECT_THAT(log.statuses(), ElementsAre(PLC__IOREAD, PLC__IOWRITE));
}

TEST_F(Scan, SwapsOnceForEachEmergencyBreak) {
  start_scanning();

  // The second round shows that lifting a break arms the swap again.
  for (int round = 0; round < 2; ++round) {
    plant.node()->EmergBreakTrue = 1;
    EXPECT_THAT(scan(thread, 2), ElementsAre("swap", "code", "code"));
    plant.node()->EmergBreakTrue = 0;
    EXPECT_THAT(scan(thread), ElementsAre("read", "code", "write"));
  }
}

TEST_F(Scan, PulsesTheReconnectFlag) {
  thread.object->ScanTime = 0.5F;
  start_scanning();

  std::vector<orv_tUInt32> pulses;
  thread.code = [&] {
    if (thread.ext_retry_connect) pulses.push_back(thread.loops + 1);
  };
  scan(thread, 30);
  // At 0.5 s a scan, every twelfth scan means every 6 s, and the flag is up for that one scan
  // only.
  EXPECT_THAT(pulses, ElementsAre(12, 24));
}

TEST_F(Scan, WatchesTheEventMonitorOnceASecond) {
  plant.node()->ProcStatus[6] = ORV__SRUN;
  start_scanning();

  scan(thread, 3);
  EXPECT_EQ(plant.node()->ProcStatus[6], ORV__SRUN);
  scan(thread);
  EXPECT_EQ(plant.node()->ProcStatus[6], ORV__PTIMEOUT);
}

TEST_F(Scan, MeetsAnOverrunAsItsOptionsSay) {
  constexpr orv_mThreadOptionsMask kAlways = orv_mThreadOptionsMask_OverExecScanAlways;
  constexpr orv_mThreadOptionsMask kSingle = orv_mThreadOptionsMask_OverExecScanSingle;
  // In the first case the work ends at 875 ms, past the starts at 250, 500 and 750: three slip and
  // the next start is 1000. Work of exactly 250 ms is an overrun too. OverExecScanSingle lets ten
  // scans follow without a pause; the eleventh ends at 3300 with the grid at 2500, so 2750, 3000
  // and 3250 slip and the next start is 3500. With both options set, OverExecScanAlways wins.
  const struct {
    orv_mThreadOptionsMask options;
    bool exit;
    std::chrono::milliseconds work;
    int scans;
    std::chrono::milliseconds next_start;
    orv_tUInt32 sliped;
  } cases[] = {
      {0, false, 875ms, 1, 1000ms, 3},         {0, false, 250ms, 1, 500ms, 1},
      {0, true, 875ms, 1, 875ms, 1},           {kAlways, false, 300ms, 12, 3600ms, 12},
      {kSingle, false, 300ms, 10, 3000ms, 10}, {kSingle, false, 300ms, 11, 3500ms, 13},
      {kSingle, false, 300ms, 21, 6500ms, 23}, {kSingle | kAlways, false, 300ms, 11, 3300ms, 11},
  };
  start_scanning();

  for (const auto& c : cases) {
    thread.object->Options = c.options;
    thread.exit = c.exit;
    thread.code = [&] { clock.advance(c.work); };
    thread.sync_time = orv::monotonic_now();
    thread.sliped = thread.skip_count = 0;

    const auto start = clock.elapsed();
    scan(thread, c.scans);
    EXPECT_EQ(clock.elapsed() - start, c.next_start) << &c - cases;
    EXPECT_EQ(thread.sliped, c.sliped) << &c - cases;
  }
}

class Timers : public Scan {
 protected:
  /// Puts a new timer at the front of the thread's list.
  plc_sTimer& start_timer(orv_tUInt32 count) {
    plc_sTimer& timer = owners_.at(started_++)->Timer;
    // TimerNext takes the old head before the start of the list is moved to this timer. The output
    // begins at 1 and falls to 0 when the timer ends.
    timer = {.TimerFlag = 1, .TimerNext = thread.object->TimerStart, .TimerCount = count, .TimerDODum = 1};
    timer.TimerDO = &timer.TimerDODum;
    gdh_StoreRtdbPointer(&thread.object->TimerStart, &timer);
    return timer;
  }

 private:
  std::array<standin::Object<orv_sClass_DSup>, 3> owners_{
      plant.add<orv_sClass_DSup>("T1"), plant.add<orv_sClass_DSup>("T2"), plant.add<orv_sClass_DSup>("T3")};
  int started_ = 0;
};

TEST_F(Timers, EndAtTheirLastPeriodWhereverTheyAreInTheList) {
  start_scanning();
  // The list runs first, middle, last, with 9, 1 and 3 periods. Middle ends in the first scan and
  // is unlinked from between the others, first ends early because its flag is cleared, and last
  // empties the list in the third scan.
  const plc_sTimer& last = start_timer(3);
  const plc_sTimer& middle = start_timer(1);
  plc_sTimer& first = start_timer(9);
  const auto outputs = [&] { return std::array{first.TimerDODum, middle.TimerDODum, last.TimerDODum}; };

  scan(thread);
  EXPECT_THAT(outputs(), ElementsAre(1, 0, 1));
  EXPECT_EQ(&cell<plc_sTimer>(first.TimerNext), &last);

  first.TimerFlag = 0;
  scan(thread);
  EXPECT_THAT(outputs(), ElementsAre(0, 0, 1));
  EXPECT_EQ(first.TimerCount, 0U);

  scan(thread);
  EXPECT_THAT(outputs(), ElementsAre(0, 0, 0));
  EXPECT_EQ(last.TimerFlag, 0U);
  EXPECT_EQ(thread.object->TimerStart, 0U);
}

TEST_F(Timers, CountSkippedPeriodsToo) {
  start_scanning();
  const plc_sTimer& timer = start_timer(10);
  thread.code = [&] { clock.advance(875ms); };

  scan(thread);
  // The next start is at 1000 ms, so four periods go off, three of them skipped: 10 - 4 = 6.
  EXPECT_EQ(timer.TimerCount, 6U);
}

TEST_F(Timers, OfAnEarlierProcessDoNotWriteToItsAddresses) {
  start_scanning();
  plc_sTimer& timer = start_timer(1);
  // A write to this address would crash, and with a count of 1 the next scan would make it if
  // plc_inittimer did not empty the list first.
  timer.TimerDO = reinterpret_cast<orv_tBoolean*>(0x10);

  plc_inittimer(&thread);
  scan(thread);
  EXPECT_EQ(thread.object->TimerStart, 0U);
}

/// Has the kernel kill the process at any system call but that for exiting.
bool forbid_system_calls() {
  // Loads the number of the call; a match with exit_group jumps over the kill to the allow.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{std::size(filter), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The fake clock stands for the sleep. The database lock and the log are system calls, so they would show too.
TEST_F(Scan, MakesNoSystemCallAndNoAllocation) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer makes system calls of its own";
#endif
  constexpr int kNoFilter = 77;
  plant.add<orv_sClass_Av>("Level");
  plant.add<orv_sClass_CycleSup>("Node-Plc-A-Watchdog")->MaxDelay = 1;
  start_scanning();
  // Room for the 60 entries of 20 scans. The names fit into the buffer inside a libstdc++ string,
  // so the trace itself does not allocate.
  trace.reserve(100);

  // An installed filter cannot be taken off again, so it goes into a child, which leaves through
  // the one call allowed.
  const Outcome outcome = run_in_child([&] {
    if (!forbid_system_calls()) _exit(kNoFilter);
    allocations = 0;
    // Calls the scan directly, because the fixture's scan() returns a copy of the trace, and that
    // allocates.
    for (int i = 0; i < 20; ++i) orv::plc::scan(&thread);
    _exit(allocations != 0);
  });
  if (outcome.exit_code == kNoFilter) GTEST_SKIP() << "no seccomp filter here";
  EXPECT_EQ(outcome.exit_code, 0);
}

}  // namespace
}  // namespace test
