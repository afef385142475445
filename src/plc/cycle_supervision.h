// Watching the ends of scans against the limits of the node's CycleSup objects. Every thread holds all of those: it
// moves the limits of its own, and checks those of the others that may stop the I/O, in case their thread has stalled.
// `status` may be null.
#pragma once

#include "classes/supervision.h"
#include "threads/lst.h"

struct csup_sObject {
  lst_sEntry le;
  orv_sClass_CycleSup* o;
  orv_sAttrRef aref;
  orv_tDlid dlid;
  int is_owner;  ///< The object is a child of the list's thread object.
};

/// The list for the thread object `tid`. Null with a link's status if that fails, and with the status that ended the
/// walk of the class if the node has no CycleSup object. `scanTime` is not used.
lst_sEntry* csup_Init(orv_tStatus* status, orv_tObjid tid, orv_tFloat32 scanTime);

/// Checks the scan that ended at `stop`, and sets the limits for the period that begins at `next_start`: both on the
/// monotonic clock. Delays are stamped with `now`. Returns the greatest `DelayAction` among them, or 0.
int csup_Exec(orv_tStatus* status, lst_sEntry* lh, const orv_tTime* next_start, const orv_tTime* stop,
              const orv_tTime* now);

/// Frees a list, which may be null. Its direct links stay.
void csup_Exit(orv_tStatus* status, lst_sEntry* lh);

namespace orv::plc {

// While a thread mirrors its twin, its periods go by the twin's messages and not by the clock, so its limits would
// stop the I/O falsely once another thread of the process has taken over. They stand lifted until it takes over. So
// they do while the simulator halts the thread, until its next scan.

/// Lifts the limits of the list's own objects, also of a thread that has stopped. The list may be null.
void lift_cycle_limits(lst_sEntry* lh);

/// Supervision of a scan that mirrored the twin: counts the own objects' cycles, with their limits left lifted, and
/// counts delays in other threads' objects as `csup_Exec` does. The list may be null.
void supervise_mirroring(lst_sEntry* lh, const orv_tTime& stop, const orv_tTime& now);

/// Sets the limits of the list's own objects for a scan that begins at `start`, on the monotonic clock, so that a
/// thread that stalls in its first scan after a takeover or a halt trips the others' supervision. The list may be null.
void restart_cycle_limits(lst_sEntry* lh, const orv_tTime& start);

}  // namespace orv::plc
