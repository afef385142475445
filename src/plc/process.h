// Who the PLC process is, and what it takes from its node before it has any scan thread. Failures are logged.
#pragma once

#include "plc/records.h"

namespace orv::plc {

/// Attaches the process to its node and finds its PlcProcess object from the program's `name`: the first one if that
/// holds "rt_plc_core", else the one named between "_", the bus number, "_" and a dot or the end.
///
/// Returns the record, which is never freed, or null. A node that cannot be attached ends the process.
plc_sProcess* init_process(const char* name);

/// Links the Node and IOHandler objects and the areas, and applies the settings of the PlcProcess object.
orv_tStatus init_plc(plc_sProcess* pp);

/// Releases every direct link and subscription of the process.
void clean_all();

/// Reports the process as terminated and exits with `sts`, a failure.
[[noreturn]] void exit_failing(orv_tStatus sts);

}  // namespace orv::plc
