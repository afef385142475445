#include "plc/simulator.h"

#include <algorithm>
#include <atomic>

#include "plc/times.h"

namespace orv::plc {
namespace {

using Config = orv_sClass_SimulateConfig;

/// Threads count an order down at the same time, and a lost count would leave it standing.
orv_tInt32 count_down(orv_tInt32& order) { return --std::atomic_ref(order); }

/// So that the time spent halted is not taken for the length of a scan.
void pretend_one_period_has_passed(plc_sThread& thread) {
  thread.one_before_scan = minus(monotonic_now(), thread.scan_time);
}

void show_state(const plc_sThread& thread, Config& config) {
  config.ThreadStatus[thread.sim_idx] = thread.sim_halted ? SIM__THREAD_HALT : SIM__THREAD_RUNNING;
}

bool is_selected(const plc_sThread& thread, const Config& config) { return config.ThreadSelected[thread.sim_idx]; }

/// A thread that is not listed keeps the slot that it has, which at first is 0.
void find_slot(plc_sThread& thread, Config& config) {
  const orv_tOid* listed = std::ranges::find(config.PlcThreads, thread.aref.Objid);
  if (listed == std::end(config.PlcThreads)) return;

  thread.sim_idx = listed - config.PlcThreads;
  show_state(thread, config);
}

void obey_halt_and_continue(plc_sThread& thread, Config& config) {
  if (!is_selected(thread, config)) return;

  if (config.PlcHaltOrder != 0 && !thread.sim_halted) {
    thread.sim_halted = 1;
    show_state(thread, config);
    count_down(config.PlcHaltOrder);
  }
  if (config.PlcContinueOrder != 0 && thread.sim_halted) {
    thread.sim_halted = 0;
    show_state(thread, config);
    count_down(config.PlcContinueOrder);
    pretend_one_period_has_passed(thread);
  }
}

int count_halted(const Config& config) {
  int halted = 0;
  for (int slot = 0; slot < orv_cSimulatedThreads; ++slot)
    halted += config.ThreadSelected[slot] && config.ThreadStatus[slot] == SIM__THREAD_HALT;
  return halted;
}

/// An order to step is two counts for each halted thread: one for its step, and one once all have stepped, so that none
/// steps twice. True if the thread is to step now.
bool obey_step(plc_sThread& thread, Config& config) {
  const int halted = count_halted(config);
  if (thread.sim_singlestep && config.PlcStepOrder <= halted) {
    thread.sim_singlestep = 0;
    count_down(config.PlcStepOrder);
  }

  const bool may_step = is_selected(thread, config) && thread.sim_halted && !thread.sim_singlestep;
  if (config.PlcStepOrder <= halted || !may_step) return false;

  thread.sim_singlestep = count_down(config.PlcStepOrder) > halted;
  if (!thread.sim_singlestep) count_down(config.PlcStepOrder);
  pretend_one_period_has_passed(thread);
  return true;
}

bool sim_scan(plc_sThread& thread, Config& config) {
  const orv_tBoolean init_done = config.InitDone;
  const orv_tBoolean disabled = config.Disable;

  if (init_done && !thread.sim_initdone_old) {
    find_slot(thread, config);
    thread.sim_disable_old = disabled;
  }
  thread.sim_initdone_old = init_done;

  const bool just_disabled = disabled && !thread.sim_disable_old;
  thread.sim_disable_old = disabled;
  if (just_disabled) {
    pretend_one_period_has_passed(thread);
    return false;
  }

  obey_halt_and_continue(thread, config);
  if (obey_step(thread, config)) return false;

  if (config.PlcLoadOrder != 0 && thread.sim_halted) count_down(config.PlcLoadOrder);
  return thread.sim_halted;
}

}  // namespace

bool halted_by_simulator(plc_sThread& thread) {
  Config* config = thread.pp->SimConfig;
  if (config == nullptr || !thread.pp->IOHandler->IOSimulFlag) return false;

  if (config->Disable && thread.sim_disable_old) {
    thread.sim_halted = 0;
    return false;
  }
  return sim_scan(thread, *config);
}

}  // namespace orv::plc
