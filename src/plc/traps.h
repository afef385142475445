// The line that a PLC process writes on standard error when a fault or an exception that nothing catches ends it: which
// thread, doing what, and by which signal or exception. The process then ends as it would have without the line.
#pragma once

#include <atomic>

#include "plc/records.h"

namespace orv::plc {

/// What a thread of the process is doing, as far as a trap tells it.
enum class Activity : unsigned char { kRuntime, kInit, kExec, kIo };

/// The calling thread's. Lock-free, so that a signal handler may read it, and only ever loaded and stored relaxed: a
/// plain move, so that marking the calls of a scan costs no call, lock or allocation.
inline constinit thread_local std::atomic<Activity> current_activity{Activity::kRuntime};
static_assert(std::atomic<Activity>::is_always_lock_free);

/// Runs `call` as `activity`, and sets the activity before it back after it. An exception that leaves `call` leaves
/// the activity as it was in it.
template <typename Call>
void during(Activity activity, const Call& call) {
  const Activity outer = current_activity.load(std::memory_order_relaxed);
  current_activity.store(activity, std::memory_order_relaxed);
  call();
  current_activity.store(outer, std::memory_order_relaxed);
}

/// Installs the handlers of the faults and of an exception that nothing catches, and makes the calling thread the one
/// that a trap calls the main thread. Once, in the main thread, before any other starts. The handlers run on the
/// thread's `threads::SignalStack` where it has one, so that a stack that has run out is told too.
void report_traps();

/// Makes the calling thread `thread`'s scan thread in what a trap tells, by the name of its PlcThread object, which
/// must not change while it runs.
void report_traps_as(const plc_sThread& thread);

}  // namespace orv::plc
