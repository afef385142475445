// The card `Pb_Module`, whose channels the slave has laid out one by one.
#include <cstdio>

#include "base/codes.h"
#include "drivers/method_table.h"
#include "drivers/profibus/slave.h"
#include "drivers/profibus/softing_agent.h"
#include "io/bus_area.h"

namespace orv::profibus {
namespace {

using Module = orv_sClass_Pb_Module;

// Without local data the card takes no part in the scan and its `Status` is left alone. The value
// set here lasts until the first read or write, which puts the slave's status in its place.
orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  if (cp->Local.get<io_sCardLocal>() != nullptr) io::body_of<Module>(*cp).Status = PB__NORMAL;
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  const auto* local = cp->Local.get<io_sCardLocal>();
  if (local == nullptr) return IO__SUCCESS;

  auto& slave = io::body_of<Slave>(*rp);
  io::body_of<Module>(*cp).Status = status_of(slave);

  // A value must not be made of the bytes of two diagnoses.
  const auto no_events = local->reads_diagnosis ? hold_events(*ap) : EventLock();
  // Inputs are converted whatever the status is. `no_events` lives until the function returns, so
  // this call has to stay in its scope; a card that reads no diagnosis gets an empty lock and
  // holds up nothing.
  io_bus_card_read(ctx, rp, cp, local->input_area.data(), slave.Diag, slave.ByteOrdering, slave.FloatRepresentation);
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto* local = cp->Local.get<io_sCardLocal>();
  if (local == nullptr) return IO__SUCCESS;

  auto& slave = io::body_of<Slave>(*rp);
  const orv_tStatus sts = status_of(slave);
  io::body_of<Module>(*cp).Status = sts;

  // While the slave is in any other state, the card's part of the output area keeps the bytes of
  // the last good scan.
  if (sts == PB__NORMAL) {
    io_bus_card_write(ctx, cp, local->output_area.data(), slave.ByteOrdering, slave.FloatRepresentation);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  // From here on the null tests in read and write make both return at once.
  cp->Local.reset();
  std::puts("Method Pb_Module-IoCardClose");
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::profibus

constinit const orv_sMethodBinding orv_gPb_Module_IoMethods[] = {
    {"IoCardInit", orv::profibus::IoCardInit},
    {"IoCardRead", orv::profibus::IoCardRead},
    {"IoCardWrite", orv::profibus::IoCardWrite},
    {"IoCardClose", orv::profibus::IoCardClose},
    {},
};
