/*
 * Puts the calling thread under one of Linux's real-time policies: first-in-first-out through the
 * pthread call, or deadline scheduling through raw system calls. Both setters act on the caller
 * alone, so a thread has to call them for itself. Times in seconds become whole nanoseconds before
 * they reach the kernel.
 */
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "base/msg.h"
#include "base/text.h"
#include "classes/plc.h"
#include "threads/sched_attr.h"
#include "threads/thread.h"

namespace {

constexpr std::uint64_t kNanosPerMilli = 1'000'000;

/// Multiplies in single precision, whose rounding makes 0.1 s exactly 100,000,000 ns.
std::uint64_t toNs(orv_tFloat32 seconds) {
  const float nanos = seconds * 1e9F;
  // Converting a float of 2^64 or more to 64 bits is undefined, so it saturates; a negative or NaN
  // fails both tests and gives 0.
  if (nanos >= 0x1p64F) return UINT64_MAX;
  return nanos > 0 ? static_cast<std::uint64_t>(nanos) : 0;
}

void warn_of_overload(const orv_sClass_PlcThread& thread, const sched_attr& attributes) {
  orv_tString80 description;
  orv::copy_text(description, orv::text_of(thread.Description));
  std::fprintf(stderr, "Warning! PLC thread %s has a period %lu ms shorter than its WCET %lu ms\n", description,
               attributes.sched_period / kNanosPerMilli, attributes.sched_runtime / kNanosPerMilli);
}

}  // namespace

int sched_setattr(pid_t pid, const sched_attr* attr, unsigned flags) {
  return static_cast<int>(syscall(SYS_sched_setattr, pid, attr, flags));
}

int sched_getattr(pid_t pid, sched_attr* attr, unsigned size, unsigned flags) {
  return static_cast<int>(syscall(SYS_sched_getattr, pid, attr, size, flags));
}

orv_tStatus thread_SetPrio(thread_s* /*tp*/, int prio) {
  const int lowest = sched_get_priority_min(SCHED_FIFO);
  const int highest = sched_get_priority_max(SCHED_FIFO);
  // With Linux's range of 1 to 99, `prio` 10 gives 11, and 200 is cut to 98 and gives 99.
  const sched_param parameters{.sched_priority = lowest + std::min(prio, highest - lowest)};
  return errno_Status(pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters));
}

orv_tStatus thread_SetDeadline(const orv_sClass_PlcThread* o) {
  const sched_attr attributes{
      .size = sizeof attributes,
      .sched_policy = SCHED_DEADLINE,
      .sched_runtime = std::max(toNs(o->Max), toNs(o->ScanTimeMax)),
      .sched_deadline = toNs(o->Deadline > FLT_EPSILON ? o->Deadline : o->ScanTime),
      .sched_period = toNs(o->ScanTime),
  };
  // This only warns: a period of 10 ms with a runtime of 20 ms still goes to the kernel, whose
  // answer decides.
  if (attributes.sched_period < attributes.sched_runtime) warn_of_overload(*o, attributes);

  const int result = sched_setattr(0, &attributes, 0);
  // Taken before the print, which may change `errno`.
  const orv_tStatus sts = errno_Pstatus(result);
  if (result != 0) std::fprintf(stderr, "sched_setattr returned %d\n", result);
  return sts;
}
