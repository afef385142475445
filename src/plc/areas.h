// The process's links to the shared areas, and the threads' private copies of them.
#pragma once

#include "plc/records.h"

namespace orv::plc {

/// Links the areas at the sizes that the IOHandler's counts call for. Logs and returns the first failure: `GDH__SIZE`
/// for an area that is too small.
orv_tStatus link_io_base_areas(plc_sProcess* pp);

/// Gives the thread a zeroed copy of each value area.
void link_io_copy_areas(plc_sThread* tp);

/// Brings the thread's copies up to date: those of times and strings only if its program has asked for them. With the
/// times, `system_time` is published in the first ATv element, unless it is null.
void copy_areas(plc_sThread& thread, const orv_tTime* system_time);

}  // namespace orv::plc
