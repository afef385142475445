// A clock for tests, which stands still but for sleeps and the test's own steps.
#pragma once

#include <chrono>
#include <mutex>

#include "base/clock.h"

namespace test {

/// Is the process's clock for as long as it lives, so it must outlive the threads that read it. A sleep returns at once
/// with the clock moved to its end. Waits that the kernel times (conditions, sockets) still take real time.
class FakeClock : public orv::Clock {
 public:
  static constexpr orv_tTime kMonotonicStart{1000, 0};
  static constexpr orv_tTime kWallStart{1'614'953'229, 0};  ///< 2021-03-05 14:07:09 UTC.

  virtual ~FakeClock() = default;

  /// Lets time pass on all clocks.
  void advance(std::chrono::nanoseconds duration);

  /// Sets the wall clock alone, as an administrator would.
  void set_wall(orv_tTime time);

  /// The time that has passed, in sleeps and steps together.
  std::chrono::nanoseconds elapsed() const;

  orv_tTime now(clockid_t id) override;
  int sleep_until(orv_tTime time) override;
  int sleep_for(orv_tDeltaTime duration) override;

 private:
  void pass(const orv_tDeltaTime& duration);

  mutable std::mutex mutex_;
  orv_tTime monotonic_ = kMonotonicStart;
  orv_tTime wall_ = kWallStart;
  orv::Replacement<orv::Clock> replacement_{orv::active_clock, *this};
};

}  // namespace test
