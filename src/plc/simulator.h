// How a scan thread obeys the halt, continue and step orders of the SimulateConfig object.
#pragma once

#include "plc/records.h"

namespace orv::plc {

/// Takes the orders, if the node is being simulated. True if the thread is to skip this scan.
bool halted_by_simulator(plc_sThread& thread);

}  // namespace orv::plc
