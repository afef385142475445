/*
 * Reports a rack whose modules do not fit, and supplies the matching error status.
 */
#include "drivers/modbus/rack_log.h"

#include "base/errh.h"

namespace orv::modbus {

orv_tStatus refuse_layout(const io_sRack& rack) {
  errh_Error("Modbus modules do not fit the input and output areas, %s", rack.Name);
  return IO__ERRINIDEVICE;
}

}  // namespace orv::modbus
