// The areas in which a node's signals keep their values, as its init process makes them.
#pragma once

#include "classes/plc.h"

namespace standin {

/// The counts and sizes that `io_init_signals` is going to leave in the IOHandler object.
orv_sClass_IOHandler count_signals();

/// Creates the 32 area objects with room for `counts`, and for one element at least.
void create_areas(const orv_sClass_IOHandler& counts);

/// Creates the areas, places and connects the signals, and lets the I/O run. Returns the IOHandler object.
orv_sClass_IOHandler& start_signals();

}  // namespace standin
