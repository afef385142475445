/*
 * Takes a scan thread from its preparation to its join by a handshake over two queues. The main
 * thread puts a phase in `q_in`; the scan thread does the work and puts the same phase in `q_out`.
 * A new thread binds its objects unasked, then waits for the orders to bind signals, start I/O and
 * scan, in that order, and scans until `exit` is set. `expect` checks the phase at each of these
 * steps, so the two sides cannot drift apart unnoticed.
 */
#include "plc/scan_thread.h"

#include "base/bugcheck.h"
#include "base/text.h"
#include "io/io.h"
#include "io/numbers.h"
#include "plc/areas.h"
#include "plc/binding.h"
#include "plc/bodies.h"
#include "plc/cycle_supervision.h"
#include "plc/scan.h"
#include "plc/statistics.h"
#include "plc/timers.h"
#include "plc/times.h"
#include "plc/traps.h"
#include "plc/twin.h"
#include "plc/user_switch.h"

namespace orv::plc {
namespace {

constexpr Module kMainThread{"rt_plc_process"};
constexpr Module kScanThread{"rt_plc_thread"};

// The types with which a program's `init` is called.
constexpr int kInitObjects = 1;
constexpr int kInitSignals = 2;
// Passed last although it is the lowest value: the calls of `init` come in the order 1, 2, 0.
constexpr int kInitLast = 0;

// A `Deadline` that is not above this counts as none, and the thread is then scheduled by its
// priority.
constexpr double kShortestDeadline = 1.1920929e-07;
constexpr orv_tDeltaTime kStopGrace{3, 0};

// The two queues.

void* item_of(Phase phase) { return reinterpret_cast<void*>(phase); }

// The phase itself travels as the item's pointer, so nothing is allocated or freed, and no one may
// dereference it. As the phases start at 1, no item is a null pointer.
void order(plc_sThread& thread, Phase phase) { que_Put(nullptr, &thread.q_in, &thread.event, item_of(phase)); }
void answer(plc_sThread& thread, Phase phase) { que_Put(nullptr, &thread.q_out, &thread.answer, item_of(phase)); }

// Gives `que_Get` no time limit, unlike `await_stop`. The condition's text names the phase by its
// number, such as "phase == 3" for `kStartIo`.
void expect(Module module, que_sQue& queue, Phase phase) {
  orv_tString16 condition;
  format_text(condition, "phase == %d", static_cast<int>(phase));
  module.require(que_Get(nullptr, &queue, nullptr, nullptr) == item_of(phase), condition);
}

// In the scan thread.

void set_scheduling(plc_sThread& thread) {
  const orv_sClass_PlcThread& object = *thread.PlcThread;
  const orv_tStatus sts =
      object.Deadline > kShortestDeadline ? thread_SetDeadline(&object) : thread_SetPrio(&thread.tid, thread.prio);

  const int milliseconds = io::saturated<int>(1000 * object.ScanTime);
  if (ok(sts)) {
    errh_Info("Priority set, plc thread %d ms, prio %d", milliseconds, thread.prio);
  } else {
    errh_Error("Failed to set priority, plc thread %d ms, prio %d", milliseconds, thread.prio);
  }
}

void init_io(plc_sThread& thread) {
  // Follows the change count: an odd one gives 1 and an even one 2, so a count of 0 gives 2.
  const int relative_vector = thread.pp->PlcProcess->ChgCount % 2 != 0 ? 1 : 2;
  orv_tStatus sts = IO__SUCCESS;
  during(Activity::kIo, [&] {
    sts = io_init(thread.PlcThread->IoProcess, thread.aref.Objid, &thread.plc_io_ctx, relative_vector,
                  thread.f_scan_time);
  });
  thread.io_ready = ok(sts);
  if (thread.io_ready) return;

  // The flag belongs to the process's `IOHandler` and not to this thread, so one thread's failure
  // clears it for all that read it. The start goes on regardless, as `start_io` returns no status.
  thread.pp->IOHandler->IOReadWriteFlag = 0;
  errh_Error("Failed to inititalize io, %m", sts);
  errh_SetStatus(PLC__ERRINITIO);
}

void init_redundancy(plc_sThread& thread) {
  if (thread.pp->Node->RedundancyState == orv_eRedundancyState_Off) return;
  if (const orv_tStatus sts = plc_redu_init(&thread); failed(sts)) errh_Error("Redundance init, %m", sts);
}

void init_program(plc_sThread& thread, int type) {
  during(Activity::kInit, [&] { thread.init(type, &thread); });
}

void* plc_thread(void* record) {
  plc_sThread& thread = *static_cast<plc_sThread*>(record);
  // Comes before the program's first `init`, so that a trap in there is already told with this
  // thread's name.
  report_traps_as(thread);

  init_program(thread, kInitObjects);
  set_scheduling(thread);
  answer(thread, Phase::kBindObjects);

  expect(kScanThread, thread.q_in, Phase::kBindSignals);
  init_program(thread, kInitSignals);
  answer(thread, Phase::kBindSignals);

  expect(kScanThread, thread.q_in, Phase::kStartIo);
  start_io(thread);
  answer(thread, Phase::kStartIo);

  expect(kScanThread, thread.q_in, Phase::kScan);
  // Answered before the first scan, so that `run_phase` returns in the main thread while this one
  // goes on scanning.
  answer(thread, Phase::kScan);
  start_periods(thread);

  while (!thread.exit) scan(&thread);

  // Other threads would take one that has stopped on order for one that has stalled, and break the node.
  lift_cycle_limits(thread.csup_lh);
  answer(thread, Phase::kEnded);
  return nullptr;
}

// In the main thread.

orv_tStatus link_thread_object(plc_sThread& thread, plc_proctbl& entry) {
  // In the core process the object is looked up by its class and written into the entry; otherwise
  // the id that the entry already holds is used.
  orv_tStatus sts = thread.pp->is_core ? gdh_GetClassList(orv_eClass_PlcThread, &entry.thread) : PLC__SUCCESS;
  if (failed(sts)) {
    errh_Error("Can't find PlcThread object, %m", sts);
    return sts;
  }

  sts = gdh_ObjidToName(entry.thread, thread.name, sizeof thread.name, access::kFullName);
  // An object missing from one of this node's own volumes can be reported as one of a volume not mounted.
  if (sts == GDH__NOTMOUNTED && is_own_volume(entry.thread.vid)) sts = GDH__NOSUCHOBJ;
  if (failed(sts)) {
    errh_Error("Get name of thread object %s, %m", cdh_ObjidToString(entry.thread, false), sts);
    return sts;
  }

  // A program that was made for another node's objects could name anything, and the statistics would overwrite it.
  orv_tCid cid = orv_cNCid;
  sts = gdh_GetObjectClass(entry.thread, &cid);
  if (ok(sts) && cid != orv_eClass_PlcThread) sts = GDH__BADOBJTYPE;

  thread.aref = cdh_ObjidToAref(entry.thread);
  // Fills in `PlcThread`, `f_scan_time` and `prio`, which the rest of the preparation and the
  // thread itself read.
  if (ok(sts)) orvb_PlcThread_Init(&sts, &thread);
  if (failed(sts)) errh_Error("Direct link to thread object \"%s\", %m", thread.name, sts);
  return sts;
}

orv_tStatus creation_failed(const plc_sThread& thread, orv_tStatus sts) {
  errh_Error("Creating thread \"%s\", %m", thread.name, sts);
  return sts;
}

/// False unless it is a positive time.
bool take_scan_time(plc_sThread& thread) {
  thread.i_scan_time = io::saturated<int>(0.5 + 1000.0 * thread.f_scan_time);
  time_FloatToD(&thread.scan_time, thread.f_scan_time);
  return time_Dcomp_NE(&thread.scan_time, &orv_cNDeltaTime) > 0;
}

void init_cycle_supervision(plc_sThread& thread) {
  orv_tStatus sts = CSUP__SUCCESS;
  thread.csup_lh = csup_Init(&sts, thread.aref.Objid, thread.f_scan_time);

  // Either status is taken to mean that there is nothing to supervise, and is not logged. Other
  // failures are logged, but do not keep the thread from starting.
  const bool has_no_objects = sts == GDH__NO_TYPE || sts == GDH__BADOBJTYPE;
  if (failed(sts) && !has_no_objects) errh_Error("Cycle supervision of thread \"%s\", %m", thread.name, sts);
}

}  // namespace

// The link must come first: the scan time, the supervision and the timers use the `f_scan_time`,
// `aref` and `PlcThread` that it fills in. Both failures return before the queues are created.
orv_tStatus prepare_thread(plc_sThread* tp, plc_proctbl* ptp, plc_sProcess* pp) {
  tp->pp = pp;
  tp->init = ptp->init;
  tp->exec = ptp->exec;
  tp->first_scan = 1;

  if (const orv_tStatus sts = link_thread_object(*tp, *ptp); failed(sts)) return sts;
  if (!take_scan_time(*tp)) return creation_failed(*tp, IO__TIMEINVALID);

  init_cycle_supervision(*tp);
  plc_inittimer(tp);
  link_io_copy_areas(tp);
  que_Create(nullptr, &tp->q_in);
  que_Create(nullptr, &tp->q_out);
  return PLC__SUCCESS;
}

// The new thread works on `*tp` itself, so the record must outlive it.
orv_tStatus create_thread(plc_sThread* tp, plc_proctbl* ptp, plc_sProcess* pp) {
  if (const orv_tStatus sts = prepare_thread(tp, ptp, pp); failed(sts)) return sts;
  if (const orv_tStatus sts = thread_Create(&tp->tid, tp->name, plc_thread, tp); failed(sts))
    return creation_failed(*tp, sts);

  expect(kMainThread, tp->q_out, Phase::kBindObjects);
  return PLC__SUCCESS;
}

// `phase` must be the one that the thread waits for next, or its own `expect` fails.
// `kBindObjects` is never ordered this way.
void run_phase(plc_sThread& thread, Phase phase) {
  order(thread, phase);
  expect(kMainThread, thread.q_out, phase);
}

// Does not wait, so several threads can be told to stop before the first is awaited. The flag is
// set ahead of the order, so that a thread that takes the order finds it set.
void request_stop(plc_sThread& thread) {
  thread.exit = true;
  order(thread, Phase::kScan);
}

bool await_stop(plc_sThread& thread) {
  orv_tDeltaTime patience;
  // Leaves time for the scan under way: a scan time of 0.1 s gives 3.1 s.
  time_Dadd(&patience, &thread.scan_time, &kStopGrace);
  if (que_Get(nullptr, &thread.q_out, &patience, nullptr) != item_of(Phase::kEnded)) {
    // Not joined, as a join has no time limit and could block the main thread for good. The thread
    // may still be using its record.
    errh_Error("Thread \"%s\" did not stop", thread.name);
    return false;
  }

  pthread_join(thread.tid, nullptr);
  return true;
}

// The order matters: the I/O is initialized while the process still has the user it was started
// with, and only then is root left, so that the program's last `init` already runs as the new
// user.
void start_io(plc_sThread& thread) {
  init_io(thread);
  leave_root();
  init_program(thread, kInitLast);
  read_inputs(thread);
  init_redundancy(thread);
  copy_areas(thread, nullptr);
}

void start_periods(plc_sThread& thread) {
  orvb_PlcThread_Zero(&thread);
  thread.sync_time = monotonic_now();
  // No period has been measured yet, so the nominal scan time stands in for the actual one.
  thread.ActualScanTime = thread.f_scan_time;
}

}  // namespace orv::plc
