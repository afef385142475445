/*
 * Checks time arithmetic, conversions, the clocks and the uptime. Arithmetic is compared with
 * plain 64-bit counts of nanoseconds, which nanos(), delta_of() and time_of() translate to and
 * from the two-part types. Calls that end the process, and those that depend on the remembered
 * boot time, run in a child process and are judged by its exit code and output. Tests of time
 * passing use FakeClock, except where the real kernel clock is the point.
 */
#include "base/time.h"

#include <unistd.h>

#include <bit>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "base/clock.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace std::chrono_literals;
using namespace test;
using namespace testing;

template <class Time>
std::int64_t nanos(const Time& time) {
  return time.tv_sec * 1'000'000'000 + time.tv_nsec;
}

// Division and remainder round towards zero, so both parts carry the sign: -1.5 s gives {-1,
// -500'000'000}.
orv_tDeltaTime delta_of(std::int64_t nanos) { return {nanos / 1'000'000'000, nanos % 1'000'000'000}; }

// A time keeps its fraction from 0 to 999'999'999 and rounds the seconds down, so -1 ns gives {-1,
// 999'999'999}. Adding a second before the last remainder makes a negative one positive.
orv_tTime time_of(std::int64_t nanos) {
  const std::int64_t fraction = (nanos % 1'000'000'000 + 1'000'000'000) % 1'000'000'000;
  return {(nanos - fraction) / 1'000'000'000, fraction};
}

/// Every sign, and every way to carry or borrow.
std::vector<std::int64_t> grid() {
  std::vector<std::int64_t> values;
  // Two values of 2'000'000'000 s add up to about 4e18 ns, which still fits in 64 bits, while the
  // seconds no longer fit in 32.
  for (const std::int64_t seconds : {0, 1, 2, 2'000'000'000}) {
    for (const std::int64_t fraction : {0, 1, 500'000'000, 999'999'999}) {
      values.push_back(seconds * 1'000'000'000 + fraction);
      values.push_back(-values.back());
    }
  }
  return values;
}

TEST(TimeArithmetic, AgreesWithCountingNanoseconds) {
  for (const std::int64_t x : grid()) {
    for (const std::int64_t y : grid()) {
      SCOPED_TRACE(Message() << x << " and " << y);
      const orv_tTime tx = time_of(x), ty = time_of(y);
      const orv_tDeltaTime dx = delta_of(x), dy = delta_of(y);
      orv_tTime t;
      orv_tDeltaTime d;

      EXPECT_EQ(*time_Aadd_NE(&t, &tx, &dy), time_of(x + y));
      EXPECT_EQ(*time_Asub_NE(&t, &tx, &dy), time_of(x - y));
      EXPECT_EQ(*time_Adiff_NE(&d, &tx, &ty), delta_of(x - y));
      EXPECT_EQ(*time_Dadd_NE(&d, &dx, &dy), delta_of(x + y));
      EXPECT_EQ(*time_Dsub_NE(&d, &dx, &dy), delta_of(x - y));
      EXPECT_EQ(*time_Dneg_NE(&d, &dx), delta_of(-x));
      EXPECT_EQ(*time_Dabs_NE(&d, &dx), delta_of(std::abs(x)));
      EXPECT_EQ(time_Acomp_NE(&tx, &ty), (x > y) - (x < y));
      EXPECT_EQ(time_Dcomp_NE(&dx, &dy), (x > y) - (x < y));
      // A missing second operand stands for zero.
      EXPECT_EQ(time_Acomp_NE(&tx, nullptr), (x > 0) - (x < 0));
      EXPECT_EQ(time_Dcomp_NE(&dx, nullptr), (x > 0) - (x < 0));
      EXPECT_EQ(time_IsNull(&tx), x == 0);
    }
  }
}

TEST(TimeArithmetic, WorksInPlace) {
  orv_tDeltaTime d{1, 600'000'000};
  // Without a place for the result, it goes into the first operand, which here is also the second:
  // 1.6 s and 1.6 s give 3.2 s.
  EXPECT_EQ(time_Dadd(nullptr, &d, &d), &d);
  EXPECT_EQ(d, (orv_tDeltaTime{3, 200'000'000}));

  orv_tTime t{3, 0};
  time_Asub(nullptr, &t, &d);
  // 3 s less 3.2 s is -0.2 s, written as -1 s plus 800'000'000 ns.
  EXPECT_EQ(t, (orv_tTime{-1, 800'000'000}));
}

TEST(TimeArithmetic, StopsAtTheLimits) {
  const orv_tDeltaTime tick{0, 1};
  orv_tTime t;
  orv_tDeltaTime d;
  // A result beyond the range becomes the limit instead of wrapping round.
  EXPECT_EQ(*time_Aadd(&t, &orv_cAtMax, &tick), orv_cAtMax);
  EXPECT_EQ(*time_Asub(&t, &orv_cAtMax, &tick), (orv_tTime{INT64_MAX, 999'999'998}));
  EXPECT_EQ(*time_Dsub(&d, &orv_cDtMin, &tick), orv_cDtMin);
  EXPECT_EQ(*time_Dsub(&d, &orv_cDtMax, &orv_cDtMin), orv_cDtMax);
  EXPECT_EQ(*time_Dneg(&d, &orv_cDtMin), orv_cDtMax);
}

TEST(TimeArithmetic, AnswersInvalidOperandsWhereAskedTo) {
  const orv_tTime bad_time{5, -1};
  // Seconds and nanoseconds of a delta must not have opposite signs.
  const orv_tDeltaTime bad_delta{-1, 1};
  orv_tTime t{};
  orv_tDeltaTime d{};

  EXPECT_EQ(*time_Aadd_NE(&t, &orv_cNTime, &bad_delta), orv_cNotATime);
  EXPECT_EQ(*time_Asub_NE(&t, &bad_time, &orv_cNDeltaTime), orv_cNotATime);
  EXPECT_EQ(*time_Adiff_NE(&d, &orv_cNTime, &bad_time), orv_cNotADeltaTime);
  // The operands are times, so neither can take the delta, and null comes back.
  EXPECT_EQ(time_Adiff_NE(nullptr, &orv_cNTime, &orv_cNTime), nullptr);
  EXPECT_EQ(*time_Dsub_NE(&d, &orv_cNDeltaTime, &bad_delta), orv_cNotADeltaTime);
  EXPECT_EQ(*time_Dabs_NE(&d, &bad_delta), orv_cNotADeltaTime);
  EXPECT_EQ(*time_Dneg_NE(&d, &bad_delta), orv_cNotADeltaTime);
  // -2 lies outside the usual -1, 0 and 1, so it cannot be taken for an order.
  EXPECT_EQ(time_Acomp_NE(&orv_cNTime, &bad_time), -2);
  EXPECT_EQ(time_Dcomp_NE(&orv_cNotADeltaTime, nullptr), -2);

  EXPECT_EQ(*time_Dadd_NE(&d, &orv_cNotADeltaTime, &orv_cNDeltaTime), orv_cNotADeltaTime);
  // Without _NE the same operands are not refused, and the sum is one second.
  EXPECT_EQ(*time_Dadd(&d, &orv_cNotADeltaTime, &orv_cNDeltaTime), (orv_tDeltaTime{1, 0}));
}

TEST(TimeArithmetic, OtherwiseEndsTheProcess) {
  const orv_tDeltaTime up{1, -1}, down{-1, 1};
  orv_tTime t{};
  // The condition is printed as it stands in the source, so its wording and variable names are
  // part of what is tested. In the first row both operands are invalid, and the time is reported
  // because it is checked first.
  const struct {
    std::function<void()> call;
    std::string condition;
  } cases[] = {
      {[&] { time_Aadd(&t, &orv_cNotATime, &up); }, "t->tv_nsec >= 0 && t->tv_nsec < 1000000000"},
      {[&] { time_Aadd(&t, &t, &up); }, "(a->tv_sec > 0) ? (a->tv_nsec >= 0 && a->tv_nsec < 1000000000) : TRUE"},
      {[&] { time_Asub(&t, &t, &down); }, "(s->tv_sec < 0) ? (s->tv_nsec <= 0 && s->tv_nsec > -1000000000) : TRUE"},
      {[&] { time_Adiff(nullptr, &t, &t); }, "r != NULL"},
  };

  for (const auto& c : cases) {
    const Outcome outcome = run_in_child(c.call);
    EXPECT_EQ(outcome.exit_code, 1);
    // Compares only up to the line number, which may change.
    EXPECT_THAT(outcome.output,
                StartsWith("orv assertion (" + c.condition + ") failed,\n    in file co_time, at line "));
  }
}

TEST(TimeConversion, TruncatesSeconds) {
  // The float nearest to 0.02 lies just below it, so truncation gives 19'999'999 ns. 2^63 s is the
  // first value too large for the seconds and is answered like NaN and infinity.
  const struct {
    float seconds;
    orv_tDeltaTime delta;
  } cases[] = {
      {0.02F, {0, 19'999'999}},  {-0.25F, {0, -250'000'000}},     {-2.5F, {-2, -500'000'000}},
      {NAN, orv_cNotADeltaTime}, {-INFINITY, orv_cNotADeltaTime}, {0x1p63F, orv_cNotADeltaTime},
  };
  for (const auto& c : cases) EXPECT_EQ(*time_FloatToD(nullptr, c.seconds), c.delta) << c.seconds;
  EXPECT_EQ(*time_Float64ToD(nullptr, 1e9 + 0.25), (orv_tDeltaTime{1'000'000'000, 250'000'000}));
}

TEST(TimeConversion, GivesSecondsOrNaN) {
  const orv_tDeltaTime delta{-1, -500'000'000};
  float stored = 0;
  EXPECT_EQ(time_DToFloat64(nullptr, &delta), -1.5);
  time_DToFloat(&stored, &orv_cNotADeltaTime);
  // Compares the bits, since a NaN is not equal even to itself.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), 0x7FC00000U);
}

TEST(TimeConversion, CountsMillisecondsAndHundredths) {
  const orv_tDeltaTime delta{12, 349'999'999};
  orv_tStatus sts = 0;
  EXPECT_EQ(*time_MsToD(nullptr, -1500), (orv_tDeltaTime{-1, -500'000'000}));
  // 12.349999999 s is cut to 1234 hundredths, not rounded to 1235.
  EXPECT_EQ(time_DtoClock(&sts, &delta), 1234U);
  EXPECT_EQ(sts, TIME__SUCCESS);
  EXPECT_EQ(*time_ClockToD(nullptr, nullptr, UINT32_MAX), (orv_tDeltaTime{42'949'672, 950'000'000}));
}

TEST(TimeConversion, KeepsAResultForEachThread) {
  // With no place given, the result lies in storage of the calling thread. Were it shared, the
  // other thread would turn this 1 s into 2 s.
  const orv_tDeltaTime* mine = time_MsToD(nullptr, 1000);
  std::thread([] { time_MsToD(nullptr, 2000); }).join();
  EXPECT_EQ(mine->tv_sec, 1);
}

TEST(Clock, SleepsOnThroughASignal) {
  // Without a handler the signal would end the process. It comes after 2 ms, in the middle of the
  // 20 ms sleep, which has to go on for the rest.
  std::signal(SIGALRM, [](int) {});
  const orv_tTime start = orv::monotonic_now();
  ualarm(2000, 0);
  orv::sleep_for(20ms);
  EXPECT_GE(nanos(orv::monotonic_now()) - nanos(start), 20'000'000);
}

TEST(Clock, CanBeReplacedForAllButTheKernel) {
  FakeClock clock;
  time_Sleep(3600);
  orv::sleep_for(500ms);
  // This moment has already passed, so the call adds nothing to the 3600.5 s slept so far. The
  // reading below is 1000 s of start plus these.
  orv::sleep_until(FakeClock::kMonotonicStart);

  orv_tTime now;
  time_GetTimeMonotonic(&now);
  EXPECT_EQ(now, (orv_tTime{4600, 500'000'000}));
  time_GetTime(&now);
  EXPECT_EQ(nanos(now) - nanos(FakeClock::kWallStart), clock.elapsed().count());

  const auto before = std::chrono::steady_clock::now();
  // The kernel knows nothing of the fake clock, so a deadline meant for it must lie 5 s after a
  // real time between the two readings.
  const std::chrono::nanoseconds deadline(nanos(orv::kernel_deadline({5, 0})));
  EXPECT_GE(deadline, before.time_since_epoch() + 5s);
  EXPECT_LE(deadline, std::chrono::steady_clock::now().time_since_epoch() + 5s);
}

TEST(Clock, AddsADeltaToTheTickCounter) {
  const orv_tDeltaTime delta{1000, 500'000'000};
  const time_tClock before = time_Clock(nullptr, nullptr);
  // Ticks are hundredths of a second, so 1000.5 s make 100'050 of them. With these taken off, the
  // value must lie between the two plain readings.
  const time_tClock then = time_Clock(nullptr, &delta) - 100'050;
  EXPECT_LE(then - before, time_Clock(nullptr, nullptr) - before);
}

// The boot time is remembered for the life of a process, so these ask from a child.

TEST(Uptime, IsTheMachines) {
  const Outcome outcome = run_in_child([] {
    timespec before, after;
    clock_gettime(CLOCK_BOOTTIME, &before);
    const std::int64_t uptime = nanos(*time_Uptime(nullptr, nullptr, nullptr));
    clock_gettime(CLOCK_BOOTTIME, &after);
    // The uptime may fall up to 10 ms short of the kernel's figure but may not run ahead of it.
    EXPECT_THAT(uptime, AllOf(Ge(nanos(before) - 10'000'000), Le(nanos(after))));
  });
  // The checks above run in the child, so the parent learns of a failure from the exit code and
  // shows the output.
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

TEST(Uptime, FollowsTheWallClockUntilThatIsSet) {
  const Outcome outcome = run_in_child([] {
    FakeClock clock;
    const orv_tInt64 wall = FakeClock::kWallStart.tv_sec;
    const orv_tDeltaTime minute{60, 0};
    orv_tStatus sts = 0;
    // The fake monotonic clock starts at 1000 s, and the delta of a minute is added to that.
    EXPECT_EQ(*time_Uptime(&sts, nullptr, &minute), (orv_tDeltaTime{1060, 0}));
    EXPECT_EQ(sts, TIME__SUCCESS);

    clock.set_wall({wall, 20'000'000});
    // The wall clock is 20 ms ahead while the monotonic one stands still. So small a step is
    // followed and not reported.
    EXPECT_EQ(*time_Uptime(&sts, nullptr, nullptr), (orv_tDeltaTime{1000, 20'000'000}));
    EXPECT_EQ(sts, TIME__SUCCESS);

    clock.set_wall({wall - 1, 0});
    // Setting the wall clock back by a second is taken as a change: the uptime returns to the
    // monotonic 1000 s, and the status says so.
    EXPECT_EQ(*time_Uptime(&sts, nullptr, nullptr), (orv_tDeltaTime{1000, 0}));
    EXPECT_EQ(sts, TIME__CLKCHANGE);

    clock.advance(5ms);
    // The change is reported once. From then on the uptime runs from the new setting, 5 ms further
    // here.
    EXPECT_EQ(*time_Uptime(&sts, nullptr, nullptr), (orv_tDeltaTime{1000, 5'000'000}));
    EXPECT_EQ(sts, TIME__SUCCESS);
  });
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

}  // namespace
