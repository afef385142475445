#include "drivers/modbus/rack_log.h"

#include "access/gdh.h"
#include "base/errh.h"

namespace orv::modbus {

std::string path_name(const io_sRack& rack) {
  orv_tOName name;
  return ok(gdh_ObjidToName(rack.Objid, name, sizeof name, access::kPathName)) ? name : rack.Name;
}

orv_tStatus refuse_layout(const io_sRack& rack) {
  errh_Error("Modbus modules do not fit the input and output areas, %s", rack.Name);
  return IO__ERRINIDEVICE;
}

}  // namespace orv::modbus
