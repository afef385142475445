/*
 * Takes the PLC process from its first log line to a filled record, before any scan thread exists.
 * `init_process` must come first, since it attaches the database and settles which PlcProcess
 * object is the process's own; `init_plc` then works on the record it returned. The identity also
 * picks the application index, and thereby the slot of the Node object in which the process later
 * registers. Failures go three ways: some end the process through `exit_failing`, some return null
 * or a failing status to the caller, and some are only logged.
 */
#include "plc/process.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "base/errh.h"
#include "base/str.h"
#include "base/text.h"
#include "io/numbers.h"
#include "plc/areas.h"
#include "plc/bodies.h"
#include "plc/init_flags.h"
#include "plc/node_supervision.h"
#include "shm/lck.h"
#include "shm/sect.h"

namespace orv::plc {
namespace {

constexpr char kProcessName[] = "orv_plc";
constexpr int kSubscriptionTimeout = 10'000;  ///< In milliseconds.

// `failure_text` is used as a format with the status as its one argument, so it must hold one
// matching conversion, such as %m.
void require(orv_tStatus sts, const char* failure_text) {
  if (ok(sts)) return;

  errh_Fatal(failure_text, sts);
  exit_failing(sts);
}

// The two below say in plain words, on standard error, what a person who starts the program by hand has not given it.

void tell_missing_node() {
  // Nothing is printed when the bus is set and the lock's section exists: the cause then lies
  // elsewhere, and the log has the status.
  const char* bus = std::getenv("ORV_BUS_ID");
  if (bus == nullptr) {
    std::fprintf(stderr, "%s: ORV_BUS_ID is not set, so there is no node to run on\n", kProcessName);
  } else if (orv_tFileName lock; shm::make_node_path(lock, "orv_db_lock") && !shm::section_exists(lock)) {
    std::fprintf(stderr, "%s: there is no node database on bus %s in %s\n", kProcessName, bus, shm::node_directory());
  }
}

void tell_missing_object(const plc_sProcess& process, std::string_view program, const char* wanted, qcom_tBus bus) {
  if (process.is_core) {
    std::fprintf(stderr, "%s: the node has no PlcProcess object\n", kProcessName);
  } else if (*wanted == '\0') {
    // A `string_view` need not end in a null character, so its length goes along as the precision,
    // which must be an `int`.
    std::fprintf(stderr,
                 "%s: the name \"%.*s\" holds no PlcProcess object: it must hold _%04d_ and the object's name\n",
                 kProcessName, static_cast<int>(program.size()), program.data(), bus);
  } else {
    std::fprintf(stderr, "%s: the node on bus %d has no PlcProcess object named \"%s\"\n", kProcessName, bus, wanted);
  }
}

void create_locks() {
  constexpr struct {
    lck_eLock lock;
    const char* failure_text;
  } kLocks[] = {{lck_eLock_Time, "lock create time, %m"},
                {lck_eLock_Str, "lock create str, %m"},
                {lck_eLock_RUvi, "lock create RUvi, %m"}};

  for (const auto& [lock, failure_text] : kLocks) {
    // Starting from a failure means that a lock counts as created only if `lck_Create` says so. A
    // failure is logged, and the start goes on.
    orv_tStatus sts = lck_cFailure;
    lck_Create(&sts, lock);
    if (failed(sts)) errh_Fatal(failure_text, sts);
  }
}

/// Empty if the program's name does not hold the bus number.
std::string_view object_name_in(std::string_view program, qcom_tBus bus) {
  orv_tString16 marker;
  format_text(marker, "_%04d_", bus);

  // On bus 517 the marker is "_0517_". In "orv_plc_0517_plc1.x" it is found at 7, the rest from 13
  // on is "plc1.x", and the cut at the dot leaves "plc1". Without a dot, `find` returns `npos` and
  // the whole rest is taken.
  const std::size_t position = program.find(marker);
  if (position == std::string_view::npos) return {};

  const std::string_view rest = program.substr(position + text_of(marker).size());
  return rest.substr(0, rest.find('.'));
}

bool find_process_object(plc_sProcess& process, const char* wanted, std::string_view program, qcom_tBus bus) {
  // `process.index` must be 0 on entry. It is raised for each object passed over, so at a match it
  // is that object's place in the class list. The core process takes the first object whatever its
  // name.
  for (orv_tStatus walk = gdh_GetClassList(orv_eClass_PlcProcess, &process.oid); ok(walk);
       walk = gdh_GetNextObject(process.oid, &process.oid), ++process.index) {
    if (process.is_core) return true;

    orv_tObjName name;
    // This failure ends the search without the message below, which would wrongly say that the
    // object does not exist.
    if (failed(gdh_ObjidToName(process.oid, name, sizeof name, cdh_mName_object))) return false;
    if (str_NoCaseStrcmp(name, wanted) == 0) return true;
  }

  errh_Error("PlcProcess object not found, %s", wanted);
  tell_missing_object(process, program, wanted, bus);
  return false;
}

bool take_identity(plc_sProcess& process, std::string_view program) {
  process.is_core = program.find("rt_plc_core") != std::string_view::npos;

  orv_tString80 wanted = "";
  qcom_tBus bus = 0;
  // The core process needs neither bus nor name: `find_process_object` returns before it looks at
  // them.
  if (!process.is_core) {
    orv_tStatus sts = QCOM__SUCCESS;
    bus = qcom_MyBus(&sts);
    if (failed(sts)) return false;
    copy_text(wanted, object_name_in(program, bus));
  }
  if (!find_process_object(process, wanted, program, bus)) return false;

  process.sigmask = own_bit(process.index);
  // Index 0 gives plc1 and index 2 gives plc3. If the sum reaches `errh_eAnix__`, the index given
  // to `errh_Init` stays.
  if (const int anix = errh_eAnix_plc1 + process.index; anix < errh_eAnix__)
    errh_SetAnix(static_cast<errh_eAnix>(anix));
  if (!process.is_core) errh_SetName(wanted);
  return true;
}

bool link_own_objects(plc_sProcess& process) {
  if (failed(get_body(process.oid, &process.PlcProcess))) return false;

  orv_tOid simulator;
  // A node without a SimulateConfig object is normal and leaves the pointer null. One that exists
  // but cannot be linked is a failure.
  return failed(gdh_GetClassList(orv_eClass_SimulateConfig, &simulator)) || ok(get_body(simulator, &process.SimConfig));
}

/// The scan threads inherit it.
void set_affinity(orv_tMask mask) {
  if (mask == 0) return;

  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // Bit n stands for CPU n: a mask of 5 allows CPUs 0 and 2.
  for (int cpu = 0; cpu < std::numeric_limits<orv_tMask>::digits; ++cpu) {
    if (mask & 1U << cpu) CPU_SET(cpu, &cpus);
  }

  // The 0 means the calling thread alone, so this must run in the thread that later creates the
  // scan threads, and before it does.
  if (sched_setaffinity(0, sizeof cpus, &cpus) == 0) {
    errh_Info("Affinity mask set to %d", mask);
  } else {
    errh_Error("Unable to set affinity mask");
  }
}

orv_tStatus list_thread_objects(const plc_sProcess& process) {
  // The span shrinks from the front as slots are filled, so what is left of it is always the
  // unused part.
  std::span<orv_tOid> free_slots = process.PlcProcess->PlcThreadObjects;

  orv_tOid child;
  // The walk also ends when the slots run out; further threads are then not listed. Children of
  // other classes take no slot.
  for (orv_tStatus walk = gdh_GetChild(process.oid, &child); ok(walk) && !free_slots.empty();
       walk = gdh_GetNextSibling(child, &child)) {
    orv_tCid cid = orv_cNCid;
    if (const orv_tStatus sts = gdh_GetObjectClass(child, &cid); failed(sts)) return sts;
    if (cid != orv_eClass_PlcThread) continue;

    free_slots.front() = child;
    free_slots = free_slots.subspan(1);
  }

  // Clears what the remaining slots held before, so that no thread from an earlier start stays
  // listed.
  std::ranges::fill(free_slots, orv_cNOid);
  return PLC__SUCCESS;
}

orv_tStatus link_io_handler(plc_sProcess& process) {
  orv_tOid handler;
  const orv_tStatus sts = gdh_GetClassList(orv_eClass_IOHandler, &handler);
  if (ok(sts)) return get_body(handler, &process.IOHandler);

  errh_Error("Found no IOHandler-object\n%m", sts);
  return sts;
}

void set_subscription_defaults(float interval) {
  gdh_SetSubscriptionDefaults(io::saturated<int>(1000.0 * interval), kSubscriptionTimeout);

  // An interval of 2.25 seconds is set as 2250 milliseconds and logged as 2.250; the zero padding
  // keeps 50 milliseconds from reading as .50.
  const int seconds = io::saturated<int>(interval);
  const int milliseconds = io::saturated<int>(1000.0 * (interval - seconds));
  errh_Info("Setting subscription defaults to %d.%03d seconds", seconds, milliseconds);
}

/// Only at the very first start: after a restart a sequence goes on where it was.
void init_grafcet() {
  orv_tOid oid;
  for (orv_tStatus walk = gdh_GetClassList(orv_eClass_initstep, &oid); ok(walk); walk = gdh_GetNextObject(oid, &oid)) {
    orv_sClass_initstep* step = nullptr;
    // One step that cannot be linked ends the walk, and the steps after it are left as they are.
    // `init_plc` goes on all the same.
    if (const orv_tStatus sts = get_body(oid, &step); failed(sts))
      return errh_Error("Initialize all GRAFCET init steps, %m", sts);

    // `StatusInit` is the mark that the step has been started once, and it is set together with
    // the status.
    if (!step->StatusInit) step->Status[0] = step->StatusInit = 1;
  }
}

}  // namespace

plc_sProcess* init_process(const char* name) {
  // What the drivers print goes out as it happens, among the log's lines, and not only when the process ends.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  errh_Init(kProcessName, errh_eAnix_plc);
  errh_SetStatus(ORV__SRVSTARTUP);

  // The braces zero the record. The search counts `index` up from there, and `SimConfig` stays
  // null unless an object is linked.
  std::unique_ptr<plc_sProcess> process(new (std::nothrow) plc_sProcess{});
  if (process == nullptr) {
    errh_Fatal("Out of virtual memory");
    std::exit(EXIT_FAILURE);
  }

  if (const orv_tStatus sts = gdh_Init(kProcessName); failed(sts)) {
    errh_Fatal("gdh_Init, %m", sts);
    tell_missing_node();
    exit_failing(sts);
  }
  create_locks();
  // The order is needed, as the links start from the `oid` that the identity search finds. On
  // failure the record is freed here.
  if (!take_identity(*process, name) || !link_own_objects(*process)) return nullptr;

  orv_tStatus sts = QCOM__SUCCESS;
  qcom_CreateQ(&sts, &process->eventQ, nullptr, "plcEvent");
  require(sts, "qcom_CreateQ(eventQ), %m");
  require(thread_MutexInit(&process->io_copy_mutex), "thread_MutexInit(io_copy_mutex), %m");
  return process.release();
}

orv_tStatus init_plc(plc_sProcess* pp) {
  orv_tOid node;
  require(gdh_GetNodeObject(orv_cNNid, &node), "gdh_GetNodeObject, %m");
  if (const orv_tStatus sts = get_body(node, &pp->Node); failed(sts)) return sts;

  set_affinity(pp->PlcProcess->CpuMask);
  if (const orv_tStatus sts = list_thread_objects(*pp); failed(sts)) return sts;
  // Writes to the slot of the application index, so `take_identity` must have set that before. The
  // result is ignored.
  aproc_RegisterObject(pp->oid);

  if (const orv_tStatus sts = link_io_handler(*pp); failed(sts)) return sts;
  set_subscription_defaults(pp->PlcProcess->SubscriptionInterval);

  if (const orv_tStatus sts = gdh_ObjidToName(node, pp->nodeName, sizeof pp->nodeName, access::kFullName); failed(sts))
    return sts;

  init_grafcet();
  if (const orv_tStatus sts = link_io_base_areas(pp); failed(sts)) return sts;

  // Valid only after the base areas are linked, and null if the ATv area is empty.
  pp->system_time = static_cast<orv_tTime*>(pp->base.atv_a.p);
  return PLC__SUCCESS;
}

void clean_all() {
  if (const orv_tStatus sts = gdh_UnrefObjectInfoAll(); failed(sts)) errh_Error("gdh_UnrefObjectInfoAll, %m", sts);
}

// A status of 0x1200 has a low byte of 0, which a parent would read as success, so `EXIT_FAILURE`
// is passed instead.
void exit_failing(orv_tStatus sts) {
  errh_SetStatus(ORV__SRVTERM);

  // Only the low byte reaches the parent, and that of a warning can be 0.
  std::exit(static_cast<unsigned char>(sts) != 0 ? sts : EXIT_FAILURE);
}

}  // namespace orv::plc
