// How the signals keep their values over a restart: in their `InitialValue`. Counters, times and strings do not.
// No thread may be scanning.
#pragma once

#include "plc/records.h"

namespace orv::plc {

/// From the signals' initial values into the shared areas.
void set_values(const plc_sProcess* pp);

/// From the shared areas into the signals' initial values.
void save_values(const plc_sProcess* pp);

}  // namespace orv::plc
