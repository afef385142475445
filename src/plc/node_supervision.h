// The Node object's slots, in which each process shows its state, and the supervision of them. Only the first of these
// calls in a process takes the database lock.
#pragma once

#include "base/replaceable.h"
#include "base/types.h"

enum orv_eSystemEventTypeEnum : orv_tEnum {
  orv_eSystemEventTypeEnum_EmergBreakReboot = 4,
  orv_eSystemEventTypeEnum_EmergBreakFixedOutput = 5,
  orv_eSystemEventTypeEnum_EmergBreakStopIO = 6,
  orv_eSystemEventTypeEnum_SystemStatusError = 8,
  orv_eSystemEventTypeEnum_SystemStatusWarning = 9,
};

// The next two write the caller's slot: `PROC__ANIX` for a process without an application index.

/// Names the process's main object.
orv_tStatus aproc_RegisterObject(orv_tOid oid);

/// Promises the next sign of life within `cycletime` + `maxdelay` seconds.
orv_tStatus aproc_TimeStamp(float cycletime, float maxdelay);

/// Times the event monitor out, and the system with it, when its sign of life is more than three seconds overdue.
void orvs_Node_SupEmon();

/// Sums the slots up into the PLC's status and the system's, times out the processes that are overdue, and reboots the
/// machine if an emergency break asks for that. `handler_event_cb`, which may be null, hears 1 when a system event
/// begins and 0 when it ends; of the system's status only from the 32nd call on. For one thread of one process.
void orvs_Node_Exec(void (*handler_event_cb)(int event, int value));

namespace orv::plc {

class RebootCommand {
 public:
  /// Returns 0, or the command's wait status, or -1 if it could not be run.
  virtual int run() = 0;

 protected:
  ~RebootCommand() = default;
};

/// By default /sbin/reboot.
extern Replaceable<RebootCommand> reboot_command;

}  // namespace orv::plc
