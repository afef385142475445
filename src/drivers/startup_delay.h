// The time after start-up that a station is given to come up, before its silence counts as an error.
#pragma once

#include "base/types.h"
#include "io/numbers.h"

namespace orv::drivers {

class StartupDelay {
 public:
  StartupDelay() = default;

  /// Both times are in seconds; a negative one or NaN is no delay. Divides in single precision, where 10 / 0.1 is 100.
  StartupDelay(float startup_time, float scan_time)
      : start_time_(io::saturated<orv_tUInt32>(startup_time / scan_time)) {}

  void count_scan() {
    if (!is_over()) ++start_cnt_;
  }

  bool is_over() const { return start_cnt_ >= start_time_; }

 private:
  orv_tUInt32 start_time_ = 0;  ///< In scans.
  orv_tUInt32 start_cnt_ = 0;
};

}  // namespace orv::drivers
