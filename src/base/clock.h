// The clocks and sleeps of the process. `time_GetTime`, `time_GetTimeMonotonic`, `time_Sleep`, `thread_Wait` and the
// functions here all go through `active_clock`, so a test that replaces it waits out no time-out.
#pragma once

#include <chrono>
#include <ctime>

#include "base/replaceable.h"
#include "base/types.h"

namespace orv {

class Clock {
 public:
  /// Reads `CLOCK_REALTIME`, `CLOCK_MONOTONIC` or `CLOCK_BOOTTIME`.
  virtual orv_tTime now(clockid_t id) = 0;

  /// Sleeps until the monotonic clock reads `time`. Returns 0, or an error number: `EINTR` when a signal cut it short.
  virtual int sleep_until(orv_tTime time) = 0;

  /// The same for a duration.
  virtual int sleep_for(orv_tDeltaTime duration) = 0;

 protected:
  ~Clock() = default;
};

extern Replaceable<Clock> active_clock;

inline orv_tTime wall_now() { return active_clock->now(CLOCK_REALTIME); }
inline orv_tTime monotonic_now() { return active_clock->now(CLOCK_MONOTONIC); }

constexpr orv_tDeltaTime to_delta_time(std::chrono::nanoseconds duration) {
  return {duration.count() / std::nano::den, duration.count() % std::nano::den};
}

/// Sleeps until the monotonic clock reads `time`, whatever signals arrive. A cancellation point.
void sleep_until(orv_tTime time);

/// Sleeps for the whole of `duration`, whatever signals arrive. A cancellation point.
void sleep_for(std::chrono::nanoseconds duration);

/// When `timeout` runs out on the machine's own monotonic clock, even while `active_clock` is replaced: the deadline
/// for a wait that the kernel times, such as one on a condition.
timespec kernel_deadline(orv_tDeltaTime timeout);

}  // namespace orv
