// The life of a scan thread: its record, the phases of its start, and its end. The main thread gives each order and
// waits for the answer, so no two threads are ever in a phase at once.
#pragma once

#include <cstdint>

#include "plc/plc.h"

namespace orv::plc {

enum class Phase : std::intptr_t {
  kBindObjects = 1,  ///< Not ordered: a new thread does it by itself.
  kBindSignals = 2,
  kStartIo = 3,
  kScan = 4,
  kEnded = 5,
};

// For the main thread.

/// Fills the zeroed record `tp` for the program's thread `ptp`. Logs and returns a failure.
orv_tStatus prepare_thread(plc_sThread* tp, plc_proctbl* ptp, plc_sProcess* pp);

/// Does that, starts the thread and waits until it has bound its objects.
orv_tStatus create_thread(plc_sThread* tp, plc_proctbl* ptp, plc_sProcess* pp);

/// Has the thread go through its next phase, and waits for that.
void run_phase(plc_sThread& thread, Phase phase);

/// Tells a scanning thread to end after its current period.
void request_stop(plc_sThread& thread);

/// Waits until it has, for its scan time and a few seconds more. False, and logged, if it is still running.
bool await_stop(plc_sThread& thread);

// What the thread itself does in the last two phases.

void start_io(plc_sThread& thread);
void start_periods(plc_sThread& thread);

}  // namespace orv::plc
