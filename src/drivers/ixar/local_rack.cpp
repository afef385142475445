// Rack_IXAR: the node's own bus. The rack only holds the device open; each card moves its registers itself.
#include "base/errh.h"
#include "drivers/ixar/rack.h"
#include "drivers/method_table.h"
#include "io/error_limits.h"

using namespace orv;
using namespace orv::ixar;

namespace {

bool open_bus(io_sRack& rack) {
  auto& local = rack.Local.emplace<io_sRackLocal>();
  local.name = rack.Name;
  return local.Qbus_fp.open();
}

orv_tStatus IoRackInit(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  if (!open_bus(*rp)) {
    errh_Error("Qbus initialization error, IO rack %s", rp->Name);
    io::raise_emergency_break(ctx);
    return IO__ERRDEVICE;
  }

  errh_Info("Init of IO rack %s", rp->Name);
  return kDone;
}

orv_tStatus IoRackSwap(io_tCtx, io_sAgent*, io_sRack* rp, io_eEvent event) {
  if (!is_swap_traffic(event) || rp->Local) return kDone;

  if (!open_bus(*rp)) {
    errh_Error("Qbus swap initialization error, IO rack %s", rp->Name);
    rp->Local.reset();  // The next event tries again.
    return IO__ERRDEVICE;
  }

  errh_Info("Swap init of IO rack %s", rp->Name);
  return kDone;
}

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack* rp) {
  rp->Local.reset();
  return kDone;
}

}  // namespace

constinit const orv_sMethodBinding orv_gRack_IXAR_IoMethods[] = {
    {"IoRackInit", IoRackInit},
    {"IoRackSwap", IoRackSwap},
    {"IoRackClose", IoRackClose},
    {},
};
