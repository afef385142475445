// Work that is done in some scans only: every so many of them, or when some time has passed.
#pragma once

#include "base/clock.h"
#include "base/time.h"

namespace orv::devices {

/// Picks the first of every `interval` calls. An interval of 0 or 1 picks them all; it may change between calls.
class IntervalCounter {
 public:
  /// Counts a call, and tells whether it is picked.
  bool count(orv_tUInt32 interval) {
    const bool picked = next_is_picked(interval);
    if (interval > 1 && ++calls_ >= interval) calls_ = 0;
    return picked;
  }

  bool next_is_picked(orv_tUInt32 interval) const { return interval <= 1 || calls_ == 0; }
  bool last_was_picked(orv_tUInt32 interval) const { return interval <= 1 || calls_ == 1; }

 private:
  orv_tUInt32 calls_ = 0;
};

/// `start` is a time of the monotonic clock.
inline float seconds_since(const orv_tTime& start) {
  const orv_tTime now = monotonic_now();
  orv_tDeltaTime passed;
  return time_DToFloat(nullptr, time_Adiff(&passed, &now, &start));
}

}  // namespace orv::devices
