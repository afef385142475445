// The timers that a program has linked into its thread's `TimerStart`. The runtime counts them down and ends them; it
// never starts one.
#pragma once

#include "plc/records.h"

/// Makes the timers that an earlier process left running forget their `TimerDO`, which was an address in that process.
/// They go on counting, and the program's `init` gives them their outputs again.
void plc_inittimer(plc_sThread* tp);

/// Counts one period. A timer that runs out, or whose flag is clear, leaves the list with its count, flag and output 0.
void plc_timerhandler(plc_sThread* tp);
