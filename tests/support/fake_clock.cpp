/*
 * Keeps a monotonic and a wall time under one mutex and moves both by the same amount for a sleep
 * or a step. Setting the wall time alone changes neither the elapsed time nor the end of a sleep.
 */
#include "tests/support/fake_clock.h"

#include <pthread.h>

#include <cerrno>

#include "base/time.h"

namespace test {

void FakeClock::advance(std::chrono::nanoseconds duration) {
  const std::scoped_lock lock(mutex_);
  pass(orv::to_delta_time(duration));
}

void FakeClock::set_wall(orv_tTime time) {
  const std::scoped_lock lock(mutex_);
  wall_ = time;
}

std::chrono::nanoseconds FakeClock::elapsed() const {
  const std::scoped_lock lock(mutex_);
  return std::chrono::seconds(monotonic_.tv_sec - kMonotonicStart.tv_sec) +
         std::chrono::nanoseconds(monotonic_.tv_nsec - kMonotonicStart.tv_nsec);
}

orv_tTime FakeClock::now(clockid_t id) {
  const std::scoped_lock lock(mutex_);
  // Any id but CLOCK_REALTIME reads the monotonic time.
  return id == CLOCK_REALTIME ? wall_ : monotonic_;
}

int FakeClock::sleep_until(orv_tTime time) {
  pthread_testcancel();
  if (!orv::is_valid(time)) return EINVAL;

  const std::scoped_lock lock(mutex_);
  orv_tDeltaTime remaining;
  // From 1000 s, a sleep until 1003 s moves both times by 3 s; a time already past moves nothing.
  if (time_Acomp(&time, &monotonic_) > 0) pass(*time_Adiff(&remaining, &time, &monotonic_));
  return 0;
}

int FakeClock::sleep_for(orv_tDeltaTime duration) {
  pthread_testcancel();
  if (time_Dcomp_NE(&duration, nullptr) < 0) return EINVAL;

  const std::scoped_lock lock(mutex_);
  pass(duration);
  return 0;
}

// Callers hold mutex_, which cannot be locked twice.
void FakeClock::pass(const orv_tDeltaTime& duration) {
  time_Aadd(&monotonic_, &monotonic_, &duration);
  time_Aadd(&wall_, &wall_, &duration);
}

}  // namespace test
