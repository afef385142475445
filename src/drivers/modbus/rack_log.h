// What the Init methods of the Modbus racks say in the log.
#pragma once

#include "io/io.h"

namespace orv::modbus {

/// Logs that the rack's channels reach beyond its data areas, and gives the status with which its Init fails.
orv_tStatus refuse_layout(const io_sRack& rack);

}  // namespace orv::modbus
