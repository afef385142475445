// The main thread of a PLC executable: it takes the init process's orders, and walks the scan threads through them.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string_view>

#include "base/time.h"
#include "io/methods.h"
#include "plc/init_flags.h"
#include "plc/process.h"
#include "plc/saved_values.h"
#include "plc/scan_thread.h"
#include "plc/traps.h"
#include "shm/lck.h"
#include "threads/signal_stack.h"

using namespace orv;
using namespace orv::plc;

namespace {

/// Never freed, nor are the threads' records: a signal can end the process while they scan.
plc_sProcess* the_process;

std::span<plc_sThread> threads_of(const plc_sProcess& process) {
  return {process.thread, static_cast<std::size_t>(process.thread_count)};
}

/// No thread may be scanning.
[[noreturn]] void give_up(orv_tStatus sts) {
  errh_Fatal("Plc process terminated");
  clean_all();
  exit_failing(sts);
}

void require(orv_tStatus sts) {
  if (failed(sts)) give_up(sts);
}

/// Waits until any flag of `orders` is set, and leaves in `given` those that are.
orv_tStatus await_order(const plc_sProcess& process, int orders, int* given) {
  // A message that strays into the queue ends a wait too.
  for (*given = 0; *given == 0;) {
    orv_tStatus sts = QCOM__SUCCESS;
    qcom_WaitOr(&sts, &process.eventQ, &qcom_cQini, orders, qcom_cTmoEternal, given);
    if (failed(sts)) {
      errh_Error("qcom_WaitOr(eventQ), %m", sts);
      return sts;
    }
  }
  return PLC__SUCCESS;
}

orv_tStatus await_order(const plc_sProcess& process, int order) {
  int given = 0;
  return await_order(process, order, &given);
}

void answer(const plc_sProcess& process, int flag) {
  qcom_SignalOr(nullptr, &qcom_cQini, static_cast<int>(process.sigmask) | flag);
}

/// A row that was copied in the program's table and still names the PlcThread object of the row before: two threads
/// would share that object's statistics and serve its I/O twice.
bool names_thread_twice(std::span<plc_proctbl* const> table) {
  for (auto row = table.begin(); row != table.end(); ++row) {
    const auto same = [&](const plc_proctbl* earlier) { return cdh_ObjidIsEqual(earlier->thread, (*row)->thread); };
    if (std::any_of(table.begin(), row, same)) {
      errh_Error("PlcThread object %s is in the program's table of threads twice",
                 cdh_ObjidToString((*row)->thread, false));
      return true;
    }
  }
  return false;
}

/// A row that names a thread of another PlcProcess object: its process would run that thread too, and serve its I/O
/// twice, while this process's own threads did not run. A thread object that is missing is told of later.
bool names_thread_of_another(std::span<plc_proctbl* const> table, const plc_sProcess& process) {
  for (const plc_proctbl* row : table) {
    orv_tOid parent;
    if (failed(gdh_GetParent(row->thread, &parent)) || cdh_ObjidIsEqual(parent, process.oid)) continue;

    orv_tObjName name = "";
    gdh_ObjidToName(process.oid, name, sizeof name, cdh_mName_object);
    errh_Error("PlcThread object %s of the program's table of threads is not below PlcProcess object %s",
               cdh_ObjidToString(row->thread, false), name);
    return true;
  }
  return false;
}

orv_tStatus create_threads(plc_sProcess* pp) {
  while (plc_proctbllist[pp->thread_count] != nullptr) ++pp->thread_count;
  // The core PLC gives every row the node's first thread.
  const std::span<plc_proctbl* const> table{plc_proctbllist, static_cast<std::size_t>(pp->thread_count)};
  if (!pp->is_core && names_thread_twice(table)) return GDH__DUPLNAME;
  if (!pp->is_core && names_thread_of_another(table, *pp)) return GDH__BADPARENT;
  pp->thread = new plc_sThread[pp->thread_count]{};

  for (int i = 0; i < pp->thread_count; ++i) {
    if (const orv_tStatus sts = create_thread(&pp->thread[i], plc_proctbllist[i], pp); failed(sts)) return sts;
  }
  return PLC__SUCCESS;
}

void run_phase_in_all(const plc_sProcess* pp, Phase phase) {
  for (plc_sThread& thread : threads_of(*pp)) run_phase(thread, phase);
}

void init_threads(const plc_sProcess* pp) { run_phase_in_all(pp, Phase::kBindSignals); }
void start_threads(const plc_sProcess* pp) { run_phase_in_all(pp, Phase::kStartIo); }
void run_threads(const plc_sProcess* pp) { run_phase_in_all(pp, Phase::kScan); }

/// False if a thread is stuck in its scan.
bool stop_threads(const plc_sProcess* pp) {
  for (plc_sThread& thread : threads_of(*pp)) request_stop(thread);

  bool all_stopped = true;
  for (plc_sThread& thread : threads_of(*pp)) all_stopped &= await_stop(thread);
  return all_stopped;
}

void initialise(plc_sProcess* pp) {
  require(init_plc(pp));
  require(create_threads(pp));
  init_threads(pp);
  answer(*pp, kInitialised);
}

void start(plc_sProcess* pp) {
  set_values(pp);
  start_threads(pp);
  run_threads(pp);
  time_Uptime(nullptr, &pp->PlcProcess->StartTime, nullptr);
  answer(*pp, kRunning);
  errh_SetStatus(ORV__SRUN);
}

void stop_for_restart(plc_sProcess* pp) {
  errh_SetStatus(ORV__SRVTERM);
  time_Uptime(nullptr, &pp->PlcProcess->StopTime, nullptr);
  stop_threads(pp);
  save_values(pp);
  answer(*pp, kStopped);
  clean_all();
}

void terminate(plc_sProcess* pp) {
  errh_SetStatus(ORV__SRVTERM);
  const bool all_stopped = stop_threads(pp);
  clean_all();

  // A thread that still runs may be inside a lock. The end of the process detaches them all the same.
  if (!all_stopped) return;
  for (const lck_eLock lock : {lck_eLock_RUvi, lck_eLock_Time, lck_eLock_Str}) lck_Unlink(nullptr, lock);
}

}  // namespace

int main(int argc, char** argv) {
  const threads::SignalStack signal_stack;
  report_traps();
  if (argc >= 2 && argv[1] == std::string_view("-m")) {
    io_methods_print();
    return EXIT_SUCCESS;
  }

  plc_sProcess* const pp = the_process = init_process(argc > 0 ? argv[0] : "");
  if (pp == nullptr) give_up(EXIT_FAILURE);

  require(await_order(*pp, kInitialise));
  initialise(pp);

  require(await_order(*pp, kStart));
  start(pp);

  int orders = 0;
  const orv_tStatus sts = await_order(*pp, kStop | kTerminate, &orders);
  if (orders == kStop) {
    stop_for_restart(pp);
  } else {
    terminate(pp);
  }

  if (failed(sts)) exit_failing(sts);
  return EXIT_SUCCESS;
}
