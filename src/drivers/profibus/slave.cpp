// The rack `Pb_DP_Slave`: the layout of its modules, and its error counting.
#include "drivers/profibus/slave.h"

#include "access/gdh.h"
#include "base/errh.h"
#include "base/status.h"
#include "drivers/method_table.h"
#include "drivers/module_layout.h"
#include "drivers/object_name.h"
#include "io/error_limits.h"

namespace orv::profibus {
namespace {

using drivers::ModuleLayout;

// It has static lifetime because IoRackInit keeps its address in the rack's driver data for as
// long as the rack runs.
constexpr MasterHead kNoMaster{.Status = PB__NOTINIT};

const MasterHead& master_above(const io_sAgent& agent) {
  const orv_tCid root = io::root_class(agent);
  const bool is_master = root == orv_eClass_Pb_Profiboard || root == orv_eClass_Pb_Hilscher;
  return is_master ? io::body_of<MasterHead>(agent) : kNoMaster;
}

// A class with `BytesPerChannel` gets whole bytes per channel, so 8 channels of 2 bytes take 16;
// the others pack one bit per channel, so 16 channels take 2.
template <class Module>
orv_tUInt32 block_size(const Module& module) {
  if constexpr (requires { module.BytesPerChannel; }) {
    return module.NumberOfChannels * module.BytesPerChannel;
  } else {
    return module.NumberOfChannels / 8;
  }
}

// Which field the class has decides the direction at compile time: one with `OffsetInputs` gets
// its room among the inputs, any other among the outputs.
template <class Module>
void place_block(ModuleLayout& layout, const io_sCard& card) {
  auto& module = io::body_of<Module>(card);
  const orv_tUInt32 size = block_size(module);

  orv_tUInt32 offset;
  if constexpr (requires { module.OffsetInputs; }) {
    offset = layout.make_room(io::Direction::kInput, size);
    module.OffsetInputs = offset;
    module.BytesOfInput = size;
  } else {
    offset = layout.make_room(io::Direction::kOutput, size);
    module.OffsetOutputs = offset;
    module.BytesOfOutput = size;
  }
  // Becomes 1 if the block ends within the area and 0 if not; a block that ends exactly at
  // `kAreaSize` still fits.
  module.Status = offset + size <= kAreaSize;
}

// Takes the offset straight from the channel's `Number` and never asks the layout for room, so the
// input channels after it do not shift.
void place_diagnostic_channel(io_sChannel& entry) {
  if (entry.ChanClass != orv_eClass_ChanIi) return io::leave_out(entry);

  const auto& channel = io::channel_of<orv_sClass_ChanIi>(entry);
  entry.offset = channel.Number;
  entry.size = GetChanSize(channel.Representation);
}

// Needs the card's `io_sCardLocal`, which it dereferences unchecked; IoRackInit therefore makes
// that before it places the card.
void place_channels(ModuleLayout& layout, io_sCard& card, orv_eByteOrderingEnum byte_order) {
  auto& module = io::body_of<orv_sClass_Pb_Module>(card);
  module.Status = PB__INITFAIL;
  card.offset = 0;  // The channels' offsets count from the start of the slave's areas.

  for (io_sChannel& entry : io::channels(card)) {
    if (mark_if_diagnostic(card, entry)) {
      place_diagnostic_channel(entry);
      card.Local.get<io_sCardLocal>()->reads_diagnosis = true;
    } else {
      layout.place(entry, byte_order);
    }
  }

  // Runs after the loop, when every channel has its final offset and size to be checked.
  io::leave_out_misfits(card, {.input = kAreaSize, .output = kAreaSize, .diagnostic = kAreaSize});
  module.Status = PB__NOCONN;
}

// One layout goes through all cards in list order, so each block starts after those before it. A
// card of another class takes no room and keeps its Status.
void place_card(ModuleLayout& layout, io_sCard& card, orv_eByteOrderingEnum byte_order) {
  switch (io::root_class(card)) {
    case orv_eClass_Pb_Ai: return place_block<orv_sClass_Pb_Ai>(layout, card);
    case orv_eClass_Pb_Ao: return place_block<orv_sClass_Pb_Ao>(layout, card);
    case orv_eClass_Pb_Di: return place_block<orv_sClass_Pb_Di>(layout, card);
    case orv_eClass_Pb_Do: return place_block<orv_sClass_Pb_Do>(layout, card);
    case orv_eClass_Pb_Ii: return place_block<orv_sClass_Pb_Ii>(layout, card);
    case orv_eClass_Pb_Io: return place_block<orv_sClass_Pb_Io>(layout, card);
    case orv_eClass_Pb_Module: return place_channels(layout, card, byte_order);
  }
}

// Messages belong to the exact limits, the stall action to the counts beyond. With limits of 15
// and 30, count 15 reports the soft limit, 30 the hard one, and from 31 on each scan clears the
// inputs or raises the emergency break, as `StallAction` says. A count of 0 returns first, so a
// limit of 0 reports nothing for a healthy slave.
void apply_limits(io_tCtx ctx, const io_sRack& rack, Slave& slave) {
  if (slave.ErrorCount == 0) return;

  const io::LimitReport report(ctx, rack, io::LimitWording::kRack);
  if (slave.ErrorCount == slave.ErrorSoftLimit) report.soft_limit();
  if (slave.ErrorCount == slave.ErrorHardLimit) report.hard_limit_stall(slave.StallAction);
  if (slave.ErrorCount <= slave.ErrorHardLimit) return;

  if (slave.StallAction == orv_eStallActionEnum_ResetInputs) std::ranges::fill(inputs_in_use(slave), 0);
  if (slave.StallAction == orv_eStallActionEnum_EmergencyBreak) io::raise_emergency_break(ctx);
}

orv_tStatus IoRackInit(io_tCtx ctx, io_sAgent* ap, io_sRack* rp) {
  auto& slave = io::body_of<Slave>(*rp);
  rp->Local.emplace<io_sRackLocal>(
      io_sRackLocal{.dp = true, .startup = {slave.StartupTime, ctx->ScanTime}, .master = &master_above(*ap)});
  errh_Info("Init of Profibus DP Slave and Modules %s", drivers::path_name(rp->Objid, rp->Name).c_str());

  ModuleLayout layout;
  slave.NumberModules = 0;
  for (io_sCard& card : io::cards(*rp)) {
    // The spans point into the slave's own body, so cards and master work on the same bytes
    // without a copy.
    card.Local.emplace<io_sCardLocal>(io_sCardLocal{.input_area = slave.Inputs, .output_area = slave.Outputs});
    place_card(layout, card, slave.ByteOrdering);
    ++slave.NumberModules;
  }
  return IO__SUCCESS;
}

// Errors count up by one per scan while the slave is neither disabled nor normal, but only once
// the startup time is over. One normal or disabled scan sets the count back to 0.
orv_tStatus IoRackRead(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  auto* local = rp->Local.get<io_sRackLocal>();
  if (local == nullptr) return IO__SUCCESS;
  auto& slave = io::body_of<Slave>(*rp);

  local->startup.count_scan();
  if (is_disabled(*local->master, slave)) {
    slave.ErrorCount = 0;
    set_status(slave, PB__DISABLED);
  } else if (status_of(slave) == PB__NORMAL) {
    slave.ErrorCount = 0;
  } else if (local->startup.is_over()) {
    ++slave.ErrorCount;
  }

  apply_limits(ctx, *rp, slave);
  return IO__SUCCESS;
}

orv_tStatus IoRackWrite(io_tCtx, io_sAgent*, io_sRack* rp) {
  const auto* local = rp->Local.get<io_sRackLocal>();
  auto& slave = io::body_of<Slave>(*rp);
  // Repeats the check of IoRackRead, so a slave that was disabled since then shows it without
  // waiting for the next read.
  if (local != nullptr && is_disabled(*local->master, slave)) set_status(slave, PB__DISABLED);
  return IO__SUCCESS;
}

/// The driver data stays: the master's event thread looks at it until the master is closed, which comes later.
orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

}  // namespace

// The mark is set even if the class is wrong, and the result is still true: place_channels then
// hands the entry to place_diagnostic_channel, which leaves it out, instead of giving it room
// among the inputs.
bool mark_if_diagnostic(const io_sCard& card, io_sChannel& entry) {
  if (!is_diag(&entry.ChanAref)) return false;

  entry.udata |= io::kDiagnosticChannel;
  if (entry.ChanClass != orv_eClass_ChanIi) errh_Error("Diagnostic channel class, card %s", card.Name);
  return true;
}

}  // namespace orv::profibus

constinit const orv_sMethodBinding orv_gPb_DP_Slave_IoMethods[] = {
    {"IoRackInit", orv::profibus::IoRackInit},
    {"IoRackRead", orv::profibus::IoRackRead},
    {"IoRackWrite", orv::profibus::IoRackWrite},
    {"IoRackClose", orv::profibus::IoRackClose},
    {},
};
