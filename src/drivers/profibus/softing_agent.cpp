// The methods of the agent `Pb_Profiboard`.
#include "drivers/profibus/softing_agent.h"

#include "base/errh.h"
#include "base/status.h"
#include "drivers/method_table.h"
#include "drivers/profibus/softing_requests.h"
#include "io/out_of_memory.h"

namespace orv::profibus {
namespace {

// The results of Close.
constexpr orv_tStatus kClosed = 255;
constexpr orv_tStatus kExitNotConfirmed = 0;

// The arguments are filled in before the start because the new thread reads them at once. After a
// failure they are cleared again, so that stop_events does not join a thread that never ran.
bool start_events(io_tCtx ctx, io_sAgent* ap, io_sAgentLocal& local) {
  local.args = {&local, ap, ctx};
  if (ok(local.events.start("profibus", handle_events, &local.args))) return true;

  local.args = {};
  return false;
}

/// Without the board the inputs are frozen, so nothing may go on looking healthy.
void mark_disconnected(const io_sAgent& agent) {
  MasterHead& master = master_of(agent);
  // Only PB__NORMAL is replaced, here and below; a state such as PB__DISABLED already tells why
  // nothing runs and stays.
  if (master.Status == PB__NORMAL) master.Status = PB__NOTINIT;

  for (const io_sRack& rack : io::racks(agent)) {
    Slave* slave = dp_slave_of(rack);
    if (slave != nullptr && status_of(*slave) == PB__NORMAL) set_status(*slave, PB__NOCONN);

    orv_sClass_Pb_FDL_SAP* access_point = access_point_of(rack);
    if (access_point != nullptr && access_point->Status == PB__NORMAL) access_point->Status = PB__NOCONN;
  }
}

/// Returns whether the master confirmed its exit.
bool close_board(io_sAgentLocal& local) {
  const std::scoped_lock lock(local.mutex);
  // The exit request needs a board that is still open, so it comes before profi_end, whose own
  // result does not count.
  const bool confirmed = perform(kDpExitMaster);
  softing_board->profi_end();
  return confirmed;
}

orv_tStatus IoAgentInit(io_tCtx ctx, io_sAgent* ap) {
  auto* local = io::make_local<io_sAgentLocal>(ap->Local);
  if (local == nullptr) return config_failed(*ap, "calloc");

  begin_init(ctx, *ap);
  // `BusNumber` counts from 1 and the board from 0: bus 1 is board 0.
  const std::uint8_t board = io::body_of<orv_sClass_Pb_Profiboard>(*ap).BusNumber - 1;
  // Kept for IoAgentClose, which talks to the board only if it was opened here.
  local->is_open = softing_board->profi_init(board) == SoftingBoard::kOk;
  if (!local->is_open) return open_failed(ctx, *ap);

  if (is_template(ctx, *ap)) {
    log_template(ctx, *ap);
    return IO__SUCCESS;
  }

  const bool is_configured = resume_after_restart(ctx, *ap);
  errh_Info("Config of Profibus DP Master %s", ap->Name);
  // A disabled bus leaves the board open but unconfigured, and Init still succeeds.
  if (is_disabled(master_of(*ap))) {
    master_of(*ap).Status = PB__DISABLED;
    return IO__SUCCESS;
  }
  return is_configured ? IO__SUCCESS : configure_board(*ap, *local);
}

orv_tStatus IoAgentRead(io_tCtx ctx, io_sAgent* ap) {
  auto* local = ap->Local.get<io_sAgentLocal>();
  if (local == nullptr) return IO__SUCCESS;

  // Not in Init: the thread needs the driver data of the racks and cards, whose Init comes after the agent's.
  if (local->args.local == nullptr && !start_events(ctx, ap, *local)) return config_failed(*ap, "start event thread");

  const std::scoped_lock lock(local->mutex);
  for (const io_sRack& rack : io::racks(*ap)) {
    Slave* slave = dp_slave_of(rack);
    // A slave that is passed over keeps the input bytes of its last transfer.
    if (slave == nullptr || !takes_inputs(master_of(*ap), *slave)) continue;

    softing_board->profi_get_data(SoftingBoard::kDpImage, slave->OffsetInputs, inputs_in_use(*slave));
  }
  return IO__SUCCESS;
}

// Sends each slave's output area as the cards left it, under the same mutex as the event thread's
// calls, since the board must not be called from two threads at once.
orv_tStatus IoAgentWrite(io_tCtx, io_sAgent* ap) {
  auto* local = ap->Local.get<io_sAgentLocal>();
  if (local == nullptr) return IO__SUCCESS;

  const std::scoped_lock lock(local->mutex);
  for (const io_sRack& rack : io::racks(*ap)) {
    Slave* slave = dp_slave_of(rack);
    if (slave == nullptr || !takes_outputs(master_of(*ap), *slave)) continue;

    const int result =
        softing_board->profi_set_data(SoftingBoard::kDpImage, slave->OffsetOutputs, outputs_in_use(*slave));
    // Adds to the count that the slave's IoRackRead checks against its limits; the other slaves
    // are still served.
    if (result != SoftingBoard::kOk) ++slave->ErrorCount;
  }
  return IO__SUCCESS;
}

orv_tStatus IoAgentClose(io_tCtx ctx, io_sAgent* ap) {
  auto* local = ap->Local.get<io_sAgentLocal>();
  if (local == nullptr) return IO__SUCCESS;

  // The thread takes the mutex for each event, so it is joined before close_board locks it and
  // before the reset below destroys it.
  local->stop_events();
  // A board that was never opened counts as closed.
  const bool is_closed = !local->is_open || close_board(*local);
  ap->Local.reset();
  mark_disconnected(*ap);

  if (ctx->Node->EmergBreakTrue == 1) errh_Fatal("Emergency break detected shutting down profibus");
  return is_closed ? kClosed : kExitNotConfirmed;
}

orv_tStatus IoAgentSwap(io_tCtx ctx, io_sAgent* ap, io_eEvent event) {
  // Close drops the driver data, so a later IoAgentClose returns at once and does not close the
  // board twice.
  if (event == io_eEvent_EmergencyBreak || event == io_eEvent_IoCommEmergencyBreak) IoAgentClose(ctx, ap);
  return IO__SUCCESS;
}

}  // namespace

void io_sAgentLocal::stop_events() {
  if (args.local == nullptr) return;

  stop.raise();
  events.join();
  // Cleared only after the join, because the thread works on this very object. The null `local`
  // makes a second call, such as the destructor's after Close, do nothing.
  args = {};
}

}  // namespace orv::profibus

constinit const orv_sMethodBinding orv_gPb_Profiboard_IoMethods[] = {
    {"IoAgentInit", orv::profibus::IoAgentInit},   {"IoAgentRead", orv::profibus::IoAgentRead},
    {"IoAgentWrite", orv::profibus::IoAgentWrite}, {"IoAgentClose", orv::profibus::IoAgentClose},
    {"IoAgentSwap", orv::profibus::IoAgentSwap},   {},
};
