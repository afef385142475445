// The system calls of deadline scheduling, for which the C library has no entries.
#pragma once

#include <sys/types.h>

#include <cstdint>

struct sched_attr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;  ///< In nanoseconds, as are the next two.
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};
static_assert(sizeof(sched_attr) == 48);

/// Return 0, or -1 with the reason in `errno`. `pid` 0 is the calling thread.
int sched_setattr(pid_t pid, const sched_attr* attr, unsigned flags);
int sched_getattr(pid_t pid, sched_attr* attr, unsigned size, unsigned flags);
