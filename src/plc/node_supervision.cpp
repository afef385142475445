/*
 * Processes write their own slots in the Node object through the two `aproc_` calls, while
 * `orvs_Node_Exec` reads the slots back, marks late ones as timed out and condenses them into a
 * status for the PLC and one for the system. A time stamp is not the last sign of life but the
 * moment by which the next one is due. Each entry point reaches the Node object through a pointer
 * cached at the first successful lookup. What has to be compared between calls, such as the last
 * reported status, lies in one static supervisor that has no lock.
 */
#include "plc/node_supervision.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include "base/clock.h"
#include "base/errh.h"
#include "base/time.h"
#include "plc/bodies.h"

using namespace orv;
using namespace orv::plc;

namespace {

using EventHandler = void (*)(int event, int value);

// Index 1 owns slot 0. An index of 0 gives -1, which `get_own_slot` turns down before anything is
// indexed with it.
constexpr int slot_of(errh_eAnix anix) { return anix - 1; }

constexpr int kEventMonitorSlot = slot_of(errh_eAnix_emon);
constexpr int kPlcSlot = slot_of(errh_eAnix_plc);
constexpr int kFirstPlcSlot = slot_of(errh_eAnix_plc1);
constexpr int kLastPlcSlot = slot_of(errh_eAnix_plc20);

/// The servers that stamp their slots. All applications do, and no PLC process.
constexpr int kTimedServerSlots[] = {4, 5, 6, 8, 9, 10, 11, 12, 15, 17, 18, 19, 20, 21, 22, 25, 26};

// In seconds, on top of the delay that the event monitor has itself promised, since its stamp
// already lies ahead.
constexpr float kEventMonitorPatience = 3.0F;

/// Lets the processes of a starting node settle before their states are reported.
constexpr int kSilentCalls = 31;

class SystemReboot final : public RebootCommand {
 public:
  int run() override {
    char path[] = "/sbin/reboot";
    char* const arguments[] = {path, nullptr};
    pid_t child = 0;
    // `posix_spawn` returns an error number and need not set `errno`. Any such number becomes -1
    // here.
    if (posix_spawn(&child, path, nullptr, nullptr, arguments, environ) != 0) return -1;

    // Starting from -1 keeps a failed wait from passing for the 0 of a command that went well.
    // Only an interruption by a signal repeats the wait.
    int status = -1;
    while (waitpid(child, &status, 0) == -1 && errno == EINTR) continue;
    return status;
  }
};

constinit SystemReboot system_reboot;

// Only a successful lookup is kept, so after a failure the next call tries again. Two threads may
// both find null and look the body up; the atomic keeps their loads and stores from racing.
orv_tStatus get_node(orv_sNode** node) {
  static std::atomic<orv_sNode*> np;

  *node = np;
  if (*node != nullptr) return PROC__SUCCESS;
  if (const orv_tStatus sts = get_node_body(node); failed(sts)) return sts;

  np = *node;
  return PROC__SUCCESS;
}

// The status must be tested before `*slot` is used, as a rejected index is still written there.
orv_tStatus get_own_slot(orv_sNode** node, int* slot) {
  *slot = slot_of(errh_Anix());
  return *slot >= 0 && *slot < orv_cProcessSlots ? get_node(node) : PROC__ANIX;
}

bool is_fatal(orv_tStatus sts) { return errh_Severity(sts) == errh_eSeverity_Fatal; }
bool is_error_or_fatal(orv_tStatus sts) { return errh_Severity(sts) >= errh_eSeverity_Error; }
bool is_warning(orv_tStatus sts) { return errh_Severity(sts) == errh_eSeverity_Warning; }

/// The last of the gravest failures in `slots`, if it is as grave as `summary`. Else `summary`, or `healthy` in place
/// of a failure that no slot bears out any longer.
orv_tStatus summed_up(orv_tStatus summary, std::span<const orv_tStatus> slots, orv_tStatus healthy) {
  orv_tStatus result = failed(summary) ? healthy : summary;
  // The rank starts from the old summary even when `result` is already `healthy`. If the summary
  // was an error and the slots now hold only lesser failures, this call returns `healthy`, and a
  // later one, starting from the lower rank, can pick those up.
  errh_eSeverity rank = errh_Severity(summary);
  for (const orv_tStatus sts : slots) {
    if (sts == 0 || ok(sts) || errh_Severity(sts) < rank) continue;
    result = sts;
    rank = errh_Severity(sts);
  }
  return result;
}

// The list holds slots and not application indices: its 4 belongs to index 5.
bool is_timed(int slot) { return slot > kLastPlcSlot || std::ranges::count(kTimedServerSlots, slot) != 0; }

void supervise_time_stamps(orv_sNode& node) {
  const orv_tTime now = wall_now();
  for (int slot = 0; slot < orv_cProcessSlots; ++slot) {
    orv_tStatus& sts = node.ProcStatus[slot];
    if (sts == 0 || !is_timed(slot)) continue;

    // With a stamp of 10:00:05, a process is on time at 10:00:04 and overdue at 10:00:06.
    const bool overdue = time_Acomp_NE(&node.ProcTimeStamp[slot], &now) < 0;
    // A fatal status stays, so that the timeout does not hide the graver news.
    if (overdue && !is_fatal(sts)) sts = ORV__PTIMEOUT;
    // The status from before the timeout was overwritten, so a process that stamps again gets the
    // general running status of its kind.
    if (!overdue && sts == ORV__PTIMEOUT) sts = slot < kFirstPlcSlot ? ORV__SRUN : ORV__ARUN;
  }
}

void report_emergency_break(orv_eEmergBreakSelect action, bool begins, EventHandler handler) {
  switch (action) {
    case orv_eEmergBreakSelect_Reboot: return handler(orv_eSystemEventTypeEnum_EmergBreakReboot, begins);
    case orv_eEmergBreakSelect_FixedOutput: return handler(orv_eSystemEventTypeEnum_EmergBreakFixedOutput, begins);
    case orv_eEmergBreakSelect_StopIO: return handler(orv_eSystemEventTypeEnum_EmergBreakStopIO, begins);
    default: return;
  }
}

void reboot() {
  errh_Fatal("Emergency break action: reboot");
  if (const int sts = reboot_command->run(); sts != 0) errh_Fatal("Unable to reboot, sts %d", sts);
}

/// What `orvs_Node_Exec` remembers from call to call.
class NodeSupervisor {
 public:
  void watch_emergency_break(const orv_sNode& node, EventHandler handler) {
    const bool broken = node.EmergBreakTrue != 0;
    // The exchange stands first in the condition so that the change is noted even without a
    // handler. A null handler thus misses the event for good.
    if (broken != std::exchange(broken_, broken) && handler != nullptr)
      report_emergency_break(node.EmergBreakSelect, broken, handler);

    // One attempt is made per break: a failed reboot is not repeated in every call, and releasing
    // the break arms it again. The exchange comes last, so a break that begins with another action
    // can still reboot if the selection changes later.
    if (!broken) reboot_tried_ = false;
    if (broken && node.EmergBreakSelect == orv_eEmergBreakSelect_Reboot && !std::exchange(reboot_tried_, true))
      reboot();
  }

  void watch_system_status(orv_tStatus sts, EventHandler handler) {
    if (calls_ < kSilentCalls) {
      ++calls_;
      return;
    }

    // Until the 32nd call `reported_status_` keeps its initial value, so an error already present
    // then is reported as beginning.
    const orv_tStatus before = std::exchange(reported_status_, sts);
    if (handler == nullptr) return;
    // Classes are compared, not statuses. Going from error to fatal tells nothing, while going
    // from error to warning sends 0 for the first event and then 1 for the second.
    if (is_error_or_fatal(sts) != is_error_or_fatal(before))
      handler(orv_eSystemEventTypeEnum_SystemStatusError, is_error_or_fatal(sts));
    if (is_warning(sts) != is_warning(before)) handler(orv_eSystemEventTypeEnum_SystemStatusWarning, is_warning(sts));
  }

 private:
  bool broken_ = false;
  bool reboot_tried_ = false;
  int calls_ = 0;
  orv_tStatus reported_status_ = 1;
};

}  // namespace

constinit Replaceable<RebootCommand> orv::plc::reboot_command(system_reboot);

orv_tStatus aproc_RegisterObject(orv_tOid oid) {
  orv_sNode* node = nullptr;
  int slot = 0;
  if (const orv_tStatus sts = get_own_slot(&node, &slot); failed(sts)) return sts;

  node->ProcObject[slot] = oid;
  return PROC__SUCCESS;
}

orv_tStatus aproc_TimeStamp(float cycletime, float maxdelay) {
  orv_sNode* node = nullptr;
  int slot = 0;
  if (const orv_tStatus sts = get_own_slot(&node, &slot); failed(sts)) return sts;

  const orv_tTime now = wall_now();
  orv_tDeltaTime promise;
  // A cycle of 0.5 and a delay of 2.0 seconds put the stamp 2.5 seconds ahead of now.
  time_Aadd_NE(&node->ProcTimeStamp[slot], &now, time_FloatToD(&promise, cycletime + maxdelay));
  return PROC__SUCCESS;
}

void orvs_Node_SupEmon() {
  orv_sNode* node = nullptr;
  if (failed(get_node(&node))) return;

  orv_tStatus& sts = node->ProcStatus[kEventMonitorSlot];
  if (sts == 0 || is_fatal(sts)) return;

  const orv_tTime now = wall_now();
  orv_tDeltaTime overdue;
  time_Adiff_NE(&overdue, &now, &node->ProcTimeStamp[kEventMonitorSlot]);
  // The difference is now minus the promise. Two seconds late gives 2.0 and changes nothing; four
  // gives 4.0 and writes both statuses.
  if (time_DToFloat(nullptr, &overdue) > kEventMonitorPatience) sts = node->SystemStatus = ORV__PTIMEOUT;
}

void orvs_Node_Exec(void (*handler_event_cb)(int event, int value)) {
  static NodeSupervisor supervisor;

  orv_sNode* node = nullptr;
  if (failed(get_node(&node))) return;

  supervisor.watch_emergency_break(*node, handler_event_cb);

  const std::span<orv_tStatus> slots = node->ProcStatus;
  // The order matters: the PLC's slot is itself one of those summed up below, and timeouts must be
  // set before the system's sum to count in the same call. The range includes both its first and
  // last PLC slot, hence the + 1.
  slots[kPlcSlot] = summed_up(slots[kPlcSlot], slots.first(kLastPlcSlot + 1).subspan(kFirstPlcSlot), ORV__SRUN);
  supervise_time_stamps(*node);
  node->SystemStatus = summed_up(node->SystemStatus, slots, ORV__RUNNING);

  supervisor.watch_system_status(node->SystemStatus, handler_event_cb);
}
