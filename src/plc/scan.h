// One period of a scan thread.
#pragma once

#include "plc/records.h"

namespace orv::plc {

/// Reads the inputs, runs the program, writes the outputs and sleeps to the next period. A thread that the simulator
/// has halted only sleeps, and a passive one waits for its twin's values instead.
///
/// It takes no database lock and allocates nothing, except that a redundant node builds its table in a scan.
void scan(plc_sThread* tp);

/// The input pass, unless the I/O is stopped. A failure stops it, for all threads of the node.
void read_inputs(plc_sThread& thread);

}  // namespace orv::plc
