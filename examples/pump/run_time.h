// Counts how long something has run.
#pragma once

#include <cmath>

#include "plc/plc.h"

namespace pump {

/// Adds the time since the last scan to `seconds`, which holds whole ones; `part` keeps the rest for the next scan.
/// That time is the thread's period, or longer after a late scan.
inline void count_run_time(orv_tInt32& seconds, double& part, const plc_sThread& thread) {
  part += thread.ActualScanTime;
  const double whole = std::floor(part);
  seconds += static_cast<orv_tInt32>(whole);
  part -= whole;
}

}  // namespace pump
