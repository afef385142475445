// The methods of the agent `Pb_Hilscher`.
#include "drivers/profibus/hilscher_agent.h"

#include "base/errh.h"
#include "drivers/method_table.h"
#include "io/out_of_memory.h"

namespace orv::profibus {
namespace {

constexpr HilscherBoard::Timeout kExchangeTimeout{100};

/// A slave that fails does not keep the others from running.
void download_slaves(Cif cif) {
  // Counting starts afresh, so a repeated configuration does not add up. A slave whose download
  // fails is counted too.
  cif.master().NumberSlaves = 0;
  for (const Station& station : stations_of(cif.agent)) {
    Slave* slave = station.dp_slave();
    if (slave == nullptr) continue;

    errh_Info("Download Profibus DP Slave config - %s", station.name.c_str());
    if (dpm_download_slave_prm(cif, *slave) != HilscherBoard::kOk) log_slave_failure(station);
    errh_Info("Profibus DP slave %d: in offs %d, input size %d, out offs %d, out size %d", slave->SlaveAddress,
              slave->OffsetInputs, slave->BytesOfInput, slave->OffsetOutputs, slave->BytesOfOutput);
    ++cif.master().NumberSlaves;
  }
}

// The slaves' parameter sets go to the board before the bus parameters, because the latter start
// the bus. A disabled master gets no download and still counts as a success.
orv_tStatus configure(Cif cif) {
  errh_Info("Config of Profibus DP Master %s", cif.agent.Name);
  if (is_disabled(master_of(cif.agent))) {
    cif.master().Status = PB__DISABLED;
    return IO__SUCCESS;
  }

  if (dpm_init_master_check_sycon_db(cif) != HilscherBoard::kOk) return config_failed(cif.agent, "dp init master");
  download_slaves(cif);
  if (dpm_download_master_prm(cif) != HilscherBoard::kOk) return config_failed(cif.agent, "dp download bus");
  return IO__SUCCESS;
}

void trigger_watchdog(io_sAgentLocalHilscher& local) {
  constexpr int kKeepRunning = 1;
  hilscher_board->DevTriggerWatchDog(local.dev_number, kKeepRunning, &local.watchdog);
}

orv_tStatus IoAgentInit(io_tCtx ctx, io_sAgent* ap) {
  auto* local = io::make_local<io_sAgentLocalHilscher>(ap->Local);
  if (local == nullptr) return config_failed(*ap, "calloc");
  const Cif cif{*ap, *local};

  begin_init(ctx, *ap);
  // The attribute counts boards from 1 and the driver from 0, so bus number 1 is device 0.
  local->dev_number = cif.master().BusNumber - 1;
  if (dpm_init(cif) != HilscherBoard::kOk) return open_failed(ctx, *ap);

  // A template leaves here with its board opened but nothing configured. Otherwise `configure`
  // runs only if `resume_after_restart` gives false.
  if (is_template(ctx, *ap)) {
    log_template(ctx, *ap);
    return IO__SUCCESS;
  }
  return resume_after_restart(ctx, *ap) ? IO__SUCCESS : configure(cif);
}

orv_tStatus IoAgentRead(io_tCtx ctx, io_sAgent* ap) {
  auto* local = ap->Local.get<io_sAgentLocalHilscher>();
  if (local == nullptr) return IO__SUCCESS;

  for (const io_sRack& rack : io::racks(*ap)) {
    Slave* slave = dp_slave_of(rack);
    // Slaves that take no inputs at present are passed over, and the watchdog is triggered anew
    // before each exchange that is made.
    if (slave == nullptr || !takes_inputs(master_of(*ap), *slave)) continue;

    trigger_watchdog(*local);
    // Only inputs are moved here: the output side is given as offset 0 and an empty view.
    // `IoAgentWrite` does the reverse.
    hilscher_board->DevExchangeIO(local->dev_number, 0, {}, slave->OffsetInputs, inputs_in_use(*slave),
                                  kExchangeTimeout);
  }

  // Supervision follows the inputs in the same call, since the agent has no thread for it. A
  // template or a disabled master was never configured, so it is left out.
  if (!is_template(ctx, *ap) && !is_disabled(master_of(*ap))) supervise_bus({*ap, *local});
  return IO__SUCCESS;
}

orv_tStatus IoAgentWrite(io_tCtx, io_sAgent* ap) {
  auto* local = ap->Local.get<io_sAgentLocalHilscher>();
  if (local == nullptr) return IO__SUCCESS;

  for (const io_sRack& rack : io::racks(*ap)) {
    Slave* slave = dp_slave_of(rack);
    if (slave == nullptr || !takes_outputs(master_of(*ap), *slave)) continue;

    trigger_watchdog(*local);
    const int result = hilscher_board->DevExchangeIO(local->dev_number, slave->OffsetOutputs, outputs_in_use(*slave), 0,
                                                     {}, kExchangeTimeout);
    // A failed exchange counts against this slave alone, and the loop goes on with the next one.
    if (result != HilscherBoard::kOk) ++slave->ErrorCount;
  }
  return IO__SUCCESS;
}

orv_tStatus IoAgentClose(io_tCtx, io_sAgent* ap) {
  // `dpm_exit` works on the local data, so it must come before the reset.
  if (auto* local = ap->Local.get<io_sAgentLocalHilscher>()) dpm_exit({*ap, *local});
  ap->Local.reset();
  return IO__SUCCESS;
}

}  // namespace

// The counter has eight bits, so message number 255 is followed by 0. `ln` is the number of bytes
// the writer has put into `d`.
RCS_MESSAGE Cif::new_request(Task task, Command command, ByteView data) const {
  RCS_MESSAGE request{.rx = task, .tx = kHost, .nr = ++local.cif_msgcnt, .b = command};
  request.ln = ByteWriter(request.d, std::endian::little).bytes(data).size();
  return request;
}

// The message number tells apart two requests with the same task and command: a late answer to
// number 7 is dropped while number 8 is awaited. As the timeout starts again for each message
// read, unrelated messages can make the whole wait longer than `timeout`.
int Cif::await_answer(const RCS_MESSAGE& request, HilscherBoard::Timeout timeout, RCS_MESSAGE* answer) const {
  for (;;) {
    *answer = {};
    const int result = hilscher_board->DevGetMessage(local.dev_number, answer, timeout);
    if (result != HilscherBoard::kOk) return result;
    if (answer->answers(Task{request.rx}, Command{request.b}) && answer->nr == request.nr) return result;
  }
}

// Handing the result back lets a caller log a failure and return or test it in one expression.
int Cif::logged(int result, const char* format) const {
  if (result != HilscherBoard::kOk) errh_Error(format, agent.Name, result);
  return result;
}

}  // namespace orv::profibus

constinit const orv_sMethodBinding orv_gPb_Hilscher_IoMethods[] = {
    {"IoAgentInit", orv::profibus::IoAgentInit},
    {"IoAgentRead", orv::profibus::IoAgentRead},
    {"IoAgentWrite", orv::profibus::IoAgentWrite},
    {"IoAgentClose", orv::profibus::IoAgentClose},
    {},
};
