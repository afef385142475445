// The Node object is the first agent of every context: the racks that need no bus master hang below it.
#include "base/errh.h"
#include "drivers/method_table.h"

namespace {

constexpr orv_tStatus kDone = 1;

orv_tStatus IoAgentInit(io_tCtx, io_sAgent* ap) {
  errh_Info("Init of IO agent %s", ap->Name);
  return kDone;
}

orv_tStatus IoAgentSwap(io_tCtx, io_sAgent*, io_eEvent) { return kDone; }

}  // namespace

constinit const orv_sMethodBinding orv_gNode_IoMethods[] = {
    {"IoAgentInit", IoAgentInit},
    {"IoAgentSwap", IoAgentSwap},
    {},
};
