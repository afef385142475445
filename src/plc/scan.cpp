/*
 * Runs one period of a scan thread in one of three ways: idling while the simulator has halted it,
 * mirroring the twin while passive, or the full cycle of read, execute, write and wait. Periods
 * are kept by `sync_time`, which moves on by whole scan times and is set anew at a take-over.
 * `was_halted` and `was_passive` carry the mode over to the next call, so that the cycle limits
 * are lifted only when a mode begins. The node's threads share `IOReadWriteFlag`, and clearing it
 * ends the I/O passes of them all.
 */
#include "plc/scan.h"

#include <algorithm>
#include <utility>

#include "base/errh.h"
#include "base/status.h"
#include "io/io.h"
#include "io/numbers.h"
#include "plc/areas.h"
#include "plc/cycle_supervision.h"
#include "plc/node_supervision.h"
#include "plc/redu.h"
#include "plc/simulator.h"
#include "plc/statistics.h"
#include "plc/timers.h"
#include "plc/times.h"
#include "plc/traps.h"
#include "plc/twin.h"

namespace orv::plc {
namespace {

constexpr double kReconnectSeconds = 5.0;
constexpr float kShortestScanTime = 1e-9F;  ///< Programs divide by `ActualScanTime`.
constexpr int kMostLateScansInARow = 10;
constexpr orv_tUInt32 kScansWithoutStatistics = 2;

// Time keeping.

void pulse_reconnect(plc_sThread& thread) {
  // At a scan time of 0.5 s the interval is 10. The counter must exceed it and the scan that
  // raises the flag counts too, so the flag is up for one scan in every 12.
  const unsigned interval = io::saturated<int>(kReconnectSeconds / thread.f_scan_time);
  thread.ext_retry_connect = thread.ext_retry_connect_cnt > interval;
  thread.ext_retry_connect_cnt = thread.ext_retry_connect ? 0 : thread.ext_retry_connect_cnt + 1;
}

void note_start(plc_sThread& thread) {
  thread.before_scan = monotonic_now();
  thread.before_scan_abs = wall_now();
}

void begin_scan(plc_sThread& thread) {
  pulse_reconnect(thread);
  note_start(thread);
  thread.pp->Node->SystemTime = thread.before_scan_abs;
}

void measure_scan_time(plc_sThread& thread) {
  // The first scan has no earlier start to measure from.
  if (thread.loops == 0) return;

  time_Adiff(&thread.delta_scan, &thread.before_scan, &thread.one_before_scan);
  thread.ActualScanTime = std::max(time_DToFloat(nullptr, &thread.delta_scan), kShortestScanTime);
}

void end_scan(plc_sThread& thread) {
  thread.after_scan = monotonic_now();
  if (thread.log) orvb_PlcThread_Exec(&thread);
}

/// Moves on to the next period. False if that had begun when the scan ended.
bool advance_period(plc_sThread& thread) {
  thread.sync_time = plus(thread.sync_time, thread.scan_time);
  return is_after(thread.sync_time, thread.after_scan);
}

void idle_one_period(plc_sThread& thread) {
  if (!std::exchange(thread.was_halted, true)) lift_cycle_limits(thread.csup_lh);
  thread.after_scan = monotonic_now();
  if (advance_period(thread)) sleep_until(thread.sync_time);
}

// I/O.

/// Returns whether it was still running.
bool stop_io(const plc_sThread& thread) { return std::atomic_ref(thread.pp->IOHandler->IOReadWriteFlag).exchange(0); }

void run_pass(plc_sThread& thread, orv_tStatus (*pass)(io_tCtx), const char* failure_text, orv_tStatus failure) {
  if (!thread.io_ready || !thread.pp->IOHandler->IOReadWriteFlag) return;

  orv_tStatus sts = IO__SUCCESS;
  during(Activity::kIo, [&] { sts = pass(thread.plc_io_ctx); });
  if (ok(sts)) return;

  stop_io(thread);
  errh_Error(failure_text, sts);
  errh_SetStatus(failure);
}

void write_outputs(plc_sThread& thread) { run_pass(thread, io_write, "IO write, %m", PLC__IOWRITE); }

void swap_at_emergency_break(plc_sThread& thread) {
  const orv_tBoolean broken = thread.pp->Node->EmergBreakTrue;
  // The old state is replaced on every scan, so a lasting break swaps once, and a new one swaps
  // again only after a scan without a break.
  const bool was_broken = std::exchange(thread.emergency_break_old, broken);
  if (broken && !was_broken && thread.plc_io_ctx != nullptr)
    during(Activity::kIo, [&] { io_swap(thread.plc_io_ctx, io_eEvent_EmergencyBreak); });
}

// Supervision.

/// The gravest action that a delay calls for.
int supervise_cycle(plc_sThread& thread) {
  if (thread.csup_lh == nullptr) return orv_eSupDelayActionEnum_No;

  const orv_tTime now = wall_now();
  return csup_Exec(nullptr, thread.csup_lh, &thread.sync_time, &thread.after_scan, &now);
}

void break_for_delay(const plc_sThread& thread) {
  // The exchange hands the set flag to one caller only, so of several delayed threads one logs the
  // fatal message, while each sets the break and the status. The I/O swap follows in the next full
  // scan, which finds `EmergBreakTrue` set.
  const bool was_running = stop_io(thread);
  thread.pp->Node->EmergBreakTrue = 1;
  errh_SetStatus(PLC__IOSTALLED);
  if (was_running) errh_Fatal("CycleSup delayed with action Stop I/O");
}

void supervise_node_once_a_second(const plc_sThread& thread) {
  // Scans per second, but at least 1, as it is a divisor: 4 at a scan time of 0.25 s, and 1 at 2
  // s.
  const orv_tUInt32 interval = std::max(io::saturated<int>(1.0 / thread.PlcThread->ScanTime), 1);
  if (thread.loops % interval == 0) orvs_Node_SupEmon();
}

// The end of a period.

/// After a late scan: whether the next one starts at once, rather than skip the period that has begun.
bool starts_at_once(plc_sThread& thread) {
  const orv_mThreadOptionsMask options = thread.PlcThread->Options;
  // Ten late scans in a row may be followed at once by another. After that only the other option
  // or an exit avoids the wait. The count starts over when a period is reached in time.
  if ((options & orv_mThreadOptionsMask_OverExecScanSingle) && thread.skip_count < kMostLateScansInARow) {
    ++thread.skip_count;
    return true;
  }
  return (options & orv_mThreadOptionsMask_OverExecScanAlways) || thread.exit;
}

void await_next_period(plc_sThread& thread) {
  // Each turn is one period, so the timers also run for those that are skipped. With periods of
  // 100 ms, a scan due at 1000 that ends at 1130 finds 1100 already past and counts a slip. Unless
  // the next scan starts at once, the second turn reaches 1200 and sleeps until then.
  for (;;) {
    plc_timerhandler(&thread);
    if (advance_period(thread)) break;

    ++thread.sliped;
    if (starts_at_once(thread)) return;
  }

  thread.skip_count = 0;
  if (supervise_cycle(thread) == orv_eSupDelayActionEnum_StopIO) break_for_delay(thread);
  sleep_until(thread.sync_time);
}

void finish_period(plc_sThread& thread) {
  thread.first_scan = 0;
  end_scan(thread);
  await_next_period(thread);

  thread.one_before_scan = thread.before_scan;
  // The statistics start after the second scan, so the third is the first that `end_scan` records.
  if (++thread.loops == kScansWithoutStatistics) thread.log = 1;
  supervise_node_once_a_second(thread);
}

// Redundancy.

bool has_role(const plc_sThread& thread, orv_eRedundancyState role) {
  return thread.redu != nullptr && thread.pp->Node->RedundancyState == role;
}

void ask_for_table_version(plc_sThread& thread) {
  const orv_eRedundancyState before = thread.redu_state_old;
  // `redu_state_old` moves on only after a message from the twin or a full scan. Until then a
  // request that could not be sent is tried again on each call.
  if (before != orv_eRedundancyState_Off && before != orv_eRedundancyState_Init) return;

  if (!thread.redu_table_version_req_sent)
    thread.redu_table_version_req_sent = ok(redu_send_table_version_request(thread.redu));
}

/// The wait for a message is a passive thread's only sleep, so it must not fail at once: the thread would spin at its
/// real-time priority.
bool receive_from_twin(plc_sThread& thread) {
  const orv_tStatus sts = plc_redu_receive(&thread, std::max(thread.i_scan_time, 1));

  const orv_tStatus queue = thread.redu->queue_status;
  // A timeout has already used up the wait. Other queue failures may return at once, so a sleep of
  // one scan time takes its place.
  if (failed(queue) && queue != QCOM__TMO) sleep_until(plus(monotonic_now(), thread.scan_time));
  return ok(sts);
}

void mirror_active_twin(plc_sThread& thread) {
  if (!std::exchange(thread.was_passive, true)) lift_cycle_limits(thread.csup_lh);
  ask_for_table_version(thread);
  note_start(thread);
  if (!receive_from_twin(thread)) return;

  end_scan(thread);
  advance_period(thread);
  supervise_mirroring(thread.csup_lh, thread.after_scan, wall_now());

  thread.one_before_scan = thread.before_scan;
  thread.ActualScanTime = thread.f_scan_time;
  thread.redu_state_old = thread.pp->Node->RedundancyState;
}

/// The periods have gone by the twin's messages, and have stood still since its last one.
void take_over(plc_sThread& thread) {
  // Left as it was, `sync_time` would lag by the whole silence of the twin, and the first scan
  // would count every period of it as a slip.
  thread.sync_time = thread.before_scan;
  restart_cycle_limits(thread.csup_lh, thread.sync_time);
  plc_redu_receive(&thread, qcom_cTmoNone);

  if (!thread.io_ready) return;
  thread.plc_io_ctx->read_reset = 1;
  read_inputs(thread);
  thread.plc_io_ctx->read_reset = 0;
}

void update_passive_twin(plc_sThread& thread) {
  plc_redu_receive_active(&thread);
  plc_redu_send(&thread);
}

}  // namespace

void read_inputs(plc_sThread& thread) { run_pass(thread, io_read, "IO read, %m", PLC__IOREAD); }

void scan(plc_sThread* tp) {
  plc_sThread& thread = *tp;

  begin_scan(thread);
  if (halted_by_simulator(thread)) return idle_one_period(thread);
  // A thread that mirrors its twin keeps its limits lifted until it takes over.
  if (std::exchange(thread.was_halted, false) && !thread.was_passive)
    restart_cycle_limits(thread.csup_lh, thread.sync_time);

  measure_scan_time(thread);
  if (has_role(thread, orv_eRedundancyState_Passive)) return mirror_active_twin(thread);

  if (std::exchange(thread.was_passive, false)) {
    take_over(thread);
  } else {
    // `take_over` does its own reading, so the inputs are read once on either path.
    read_inputs(thread);
  }
  thread.redu_state_old = thread.pp->Node->RedundancyState;
  swap_at_emergency_break(thread);

  copy_areas(thread, &thread.before_scan_abs);
  during(Activity::kExec, [&] { thread.exec(0, tp); });
  write_outputs(thread);

  // By now the program has run, so the twin gets the values of this scan, and it gets them before
  // this thread sleeps.
  if (has_role(thread, orv_eRedundancyState_Active)) update_passive_twin(thread);
  finish_period(thread);
}

}  // namespace orv::plc
