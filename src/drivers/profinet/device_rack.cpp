// A device as a rack, which counts its errors, and its modules as cards, which convert its clean data.
#include <limits>

#include "base/errh.h"
#include "drivers/method_table.h"
#include "drivers/module_layout.h"
#include "drivers/profinet/locals.h"
#include "io/driver.h"
#include "io/error_limits.h"

namespace orv::profinet {
namespace {

// The body is the rack's object with its attributes. The cast relies on the rack being a PnDevice,
// which the caller has to know.
orv_sClass_PnDevice& device_of(const io_sRack& rack) { return io::body_of<orv_sClass_PnDevice>(rack); }
orv_sClass_PnModule& module_of(const io_sCard& card) { return io::body_of<orv_sClass_PnModule>(card); }

/// Without a buffer no channel of that direction is converted, so none needs to be left out.
std::size_t room_in(const CleanData& data) { return data ? data->size() : std::numeric_limits<std::size_t>::max(); }

// `layout` is shared by all modules of the rack and carries its state from one card to the next,
// so cards have to be laid out in rack order.
void lay_out_module(io_sCard& card, const io_sRack& rack, drivers::ModuleLayout& layout) {
  // The status stays at failure until the channels are placed and checked.
  module_of(card).Status = PB__INITFAIL;
  // `IoCardRead` and `IoCardWrite` pass the start of the rack's whole area, so the card adds no
  // offset of its own.
  card.offset = 0;
  for (io_sChannel& entry : io::channels(card)) layout.place(entry, device_of(rack).ByteOrdering);

  const auto& local = *rack.Local.get<io_sPnRackLocal>();
  // Runs after the placing, since only then is it known which channels reach beyond the area.
  io::leave_out_misfits(card, {.input = room_in(local.inputs), .output = room_in(local.outputs)});
  module_of(card).Status = PB__SUCCESS;
}

/// Reaching a limit counts as one more error, so that it is reported once.
void check_limits(io_tCtx ctx, const io_sRack& rack) {
  orv_sClass_PnDevice& device = device_of(rack);
  // Without this, a limit of 0 would match a healthy device and be reported.
  if (device.ErrorCount == 0) return;

  const io::LimitReport report(ctx, rack, io::LimitWording::kRack);
  if (device.ErrorCount == device.ErrorHardLimit) {
    report.hard_limit_stall(device.StallAction);
    // With a hard limit of 10, the count goes from 10 to 11 here. It no longer equals the limit,
    // so the next call does not report again, and it now exceeds the limit, which is what
    // `supervise` tests.
    ++device.ErrorCount;
  } else if (device.ErrorCount == device.ErrorSoftLimit) {
    report.soft_limit();
    ++device.ErrorCount;
  }
}

/// Counts one call, and returns the stall action that is due.
orv_ePbStallAction supervise(io_tCtx ctx, const io_sRack& rack) {
  // Both `IoRackRead` and `IoRackWrite` come here, so a failing device is counted in each of them.
  orv_sClass_PnDevice& device = device_of(rack);
  if (status_of(device) == PB__NORMAL) {
    // One normal status clears the whole count, which also ends a stall action and lets the limits
    // be reported anew.
    device.ErrorCount = 0;
  } else if (rack.Local.get<io_sPnRackLocal>()->startup_delay.is_over()) {
    ++device.ErrorCount;
  }

  // Has to come before the comparison below: the step past the hard limit makes the stall action
  // due in the same call that reports it.
  check_limits(ctx, rack);
  return device.ErrorCount > device.ErrorHardLimit ? device.StallAction : orv_eStallActionEnum_No;
}

orv_tStatus IoRackInit(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  errh_Info("Init of Profinet Device and Modules %s", rp->Name);

  // Below anything but a PROFINET controller, a device has no data and never runs.
  if (rp->Local.get<io_sPnRackLocal>() == nullptr) rp->Local.emplace<io_sPnRackLocal>();
  // Data that is already there is kept, so the areas set up for the device reach its cards below.
  auto& local = *rp->Local.get<io_sPnRackLocal>();
  // Errors are not counted until this delay is over, which gives the device time to start.
  // `IoRackRead` counts the scans.
  local.startup_delay = {device_of(*rp).StartupTime, ctx->ScanTime};

  drivers::ModuleLayout layout;
  for (io_sCard& card : io::cards(*rp)) {
    // Every card gets the areas of the whole rack. Only modules of class PnModule get their
    // channels laid out.
    card.Local.emplace<io_sPnCardLocal>() = {.input_area = local.inputs, .output_area = local.outputs};
    if (io::root_class(card) == orv_eClass_PnModule) lay_out_module(card, *rp, layout);
  }
  return IO__SUCCESS;
}

orv_tStatus IoRackRead(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  auto& local = *rp->Local.get<io_sPnRackLocal>();
  // Counted before `supervise`, which asks whether the delay is over.
  local.startup_delay.count_scan();

  const orv_ePbStallAction action = supervise(ctx, *rp);
  if (action == orv_eStallActionEnum_EmergencyBreak) io::raise_emergency_break(ctx);
  if (action == orv_eStallActionEnum_ResetInputs && local.inputs) {
    // Clears the area that `IoCardRead` converts from, so the modules' inputs are read from zeros.
    // Only the bytes in use are cleared.
    std::ranges::fill(local.inputs->first(local.bytes_of_input), 0);
  }
  return IO__SUCCESS;
}

orv_tStatus IoRackWrite(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  if (supervise(ctx, *rp) == orv_eStallActionEnum_EmergencyBreak) io::raise_emergency_break(ctx);
  return IO__SUCCESS;
}

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  module_of(*cp).Status = PB__NORMAL;
  return IO__SUCCESS;
}

// A card has no `Local` if its rack is no PnDevice.

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto* local = cp->Local.get<io_sPnCardLocal>();
  if (local == nullptr) return IO__SUCCESS;

  orv_sClass_PnDevice& device = device_of(*rp);
  // A module has no status of its own at run time; it repeats the device's.
  module_of(*cp).Status = status_of(device);
  // Inputs are converted whatever the status is, so that inputs reset by the rack get through to
  // the channels.
  if (local->input_area) {
    io_bus_card_read(ctx, rp, cp, local->input_area->data(), nullptr, device.ByteOrdering, device.FloatRepresentation);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto* local = cp->Local.get<io_sPnCardLocal>();
  if (local == nullptr) return IO__SUCCESS;

  orv_sClass_PnDevice& device = device_of(*rp);
  const orv_tStatus status = status_of(device);
  module_of(*cp).Status = status;
  // Outputs, unlike inputs, are converted only while the device is normal; otherwise the area
  // keeps its last values.
  if (status == PB__NORMAL && local->output_area) {
    io_bus_card_write(ctx, cp, local->output_area->data(), device.ByteOrdering, device.FloatRepresentation);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  // From here on `IoCardRead` and `IoCardWrite` find no `Local` and return at once.
  cp->Local.reset();
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::profinet

using namespace orv::profinet;

// The functions have internal linkage, so they are reached through this table by their names.
// `constinit` has it filled before any dynamic initialisation runs.
constinit const orv_sMethodBinding orv_gPnDevice_IoMethods[] = {
    {"IoRackInit", IoRackInit},
    {"IoRackRead", IoRackRead},
    {"IoRackWrite", IoRackWrite},
    {"IoRackClose", IoRackClose},
    {},
};

// The same for the cards, whose methods rely on the `Local` that `IoRackInit` gave them.
constinit const orv_sMethodBinding orv_gPnModule_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {"IoCardClose", IoCardClose},
    {},
};
