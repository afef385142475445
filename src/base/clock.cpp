#include "base/clock.h"

#include <sys/times.h>
#include <unistd.h>

#include <cerrno>

#include "base/status.h"
#include "base/time.h"

using namespace orv;

namespace {

class MachineClock final : public Clock {
 public:
  orv_tTime now(clockid_t id) override {
    timespec time{};
    clock_gettime(id, &time);
    return {time.tv_sec, time.tv_nsec};
  }

  int sleep_until(orv_tTime time) override { return sleep(TIMER_ABSTIME, {time.tv_sec, time.tv_nsec}); }
  int sleep_for(orv_tDeltaTime duration) override { return sleep(0, {duration.tv_sec, duration.tv_nsec}); }

 private:
  static int sleep(int flags, const timespec& time) { return clock_nanosleep(CLOCK_MONOTONIC, flags, &time, nullptr); }
};

constinit MachineClock machine_clock;

/// How far the wall clock may differ from the ticks, which are coarse, before it counts as having been set.
constexpr orv_tDeltaTime kUptimeTolerance{0, 20'000'000};

/// When the machine started, by the wall clock; zero until the uptime is first asked for.
orv_tTime boot_time;

orv_tInt64 ticks_per_second() {
  static const orv_tInt64 rate = sysconf(_SC_CLK_TCK);
  return rate;
}

orv_tInt64 nanos_per_tick() { return kNanosPerSecond / ticks_per_second(); }

/// The time since the machine started, in whole ticks.
orv_tDeltaTime tick_uptime() {
  const orv_tTime since_boot = active_clock->now(CLOCK_BOOTTIME);
  return {since_boot.tv_sec, since_boot.tv_nsec - since_boot.tv_nsec % nanos_per_tick()};
}

bool agree(const orv_tDeltaTime& a, const orv_tDeltaTime& b) {
  orv_tDeltaTime difference;
  time_Dabs(&difference, time_Dsub(&difference, &a, &b));
  return time_Dcomp(&difference, &kUptimeTolerance) <= 0;
}

orv_tDeltaTime uptime(orv_tStatus* status) {
  const orv_tDeltaTime by_ticks = tick_uptime();
  const orv_tTime now = wall_now();

  if (boot_time != orv_cNTime) {
    orv_tDeltaTime by_wall_clock;
    time_Adiff(&by_wall_clock, &now, &boot_time);
    if (agree(by_wall_clock, by_ticks)) return by_wall_clock;
    report(status, TIME__CLKCHANGE);
  }

  time_Asub(&boot_time, &now, &by_ticks);
  return by_ticks;
}

}  // namespace

namespace orv {

constinit Replaceable<Clock> active_clock(machine_clock);

void sleep_until(orv_tTime time) {
  while (active_clock->sleep_until(time) == EINTR) continue;
}

void sleep_for(std::chrono::nanoseconds duration) {
  const orv_tDeltaTime delta = to_delta_time(duration);
  orv_tTime end = monotonic_now();
  sleep_until(*time_Aadd(&end, &end, &delta));
}

timespec kernel_deadline(orv_tDeltaTime timeout) {
  orv_tTime end = machine_clock.now(CLOCK_MONOTONIC);
  time_Aadd(&end, &end, &timeout);
  return {end.tv_sec, end.tv_nsec};
}

}  // namespace orv

int time_GetTime(orv_tTime* ts) {
  *ts = wall_now();
  return 0;
}

int time_GetTimeMonotonic(orv_tTime* ts) {
  *ts = monotonic_now();
  return 0;
}

orv_tStatus time_SetTime(const orv_tTime* /*pt*/) { return TIME__SUCCESS; }

void time_Sleep(orv_tFloat32 time) {
  orv_tDeltaTime duration;
  active_clock->sleep_for(*time_FloatToD(&duration, time));
}

time_tClock time_Clock(orv_tStatus* status, const orv_tDeltaTime* ap) {
  report(status, TIME__SUCCESS);

  tms usage;
  const auto ticks = static_cast<time_tClock>(times(&usage));
  if (ap == nullptr) return ticks;

  return ticks + static_cast<time_tClock>(ap->tv_sec) * static_cast<time_tClock>(ticks_per_second()) +
         static_cast<time_tClock>(ap->tv_nsec / nanos_per_tick());
}

orv_tDeltaTime* time_Uptime(orv_tStatus* status, orv_tDeltaTime* tp, const orv_tDeltaTime* ap) {
  thread_local orv_tDeltaTime own;
  report(status, TIME__SUCCESS);

  const orv_tDeltaTime up = uptime(status);
  return time_Dadd(tp != nullptr ? tp : &own, &up, ap != nullptr ? ap : &orv_cNDeltaTime);
}
