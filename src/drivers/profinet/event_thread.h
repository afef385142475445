// The controller's own thread, which does everything that waits for the stack.
#pragma once

#include "drivers/profinet/locals.h"

namespace orv::profinet {

/// The thread's routine, for an `agent_args`: starts up, sets `is_started`, and serves the stack's events until `stop`
/// is raised and the stack is stopped.
void* handle_events(void* arguments);

/// Reads the device files, starts the stack, downloads the devices, gives the racks their data and goes online. A step
/// that fails is logged and the next one is tried; if it concerns the whole bus, the agent's `Status` says so.
void start_up(io_sAgentLocal& local, io_sAgent& agent);

}  // namespace orv::profinet
