// Threads, their scheduling, and the mutexes and conditions of one process. Unless said otherwise a call returns
// `ERRNO__SUCCESS` or the code of the system's error number.
#pragma once

#include <pthread.h>

#include "base/codes.h"
#include "base/types.h"

struct orv_sClass_PlcThread;

using thread_s = pthread_t;
using thread_sMutex = pthread_mutex_t;  ///< Not recursive.

struct thread_sCond {
  pthread_cond_t c;
  orv_tBoolean f;  ///< Tells a signal from any other wake-up. Guarded by the mutex that is used with the condition.
};

/// Starts a joinable thread with the scheduling of the caller, whose signal handlers run on a `SignalStack` of its own.
/// `name` has no effect.
orv_tStatus thread_Create(thread_s* tp, const char* name, void* (*routine)(void*), void* arg);

/// Asks the thread to end at its next cancellation point, and does not wait. That unwinds its stack, so none of its
/// functions may be `noexcept` or swallow every exception.
orv_tStatus thread_Cancel(thread_s* tp);

orv_tStatus thread_MutexInit(thread_sMutex* mp);
orv_tStatus thread_MutexLock(thread_sMutex* mp);
orv_tStatus thread_MutexUnlock(thread_sMutex* mp);

/// The condition's timed waits go by the monotonic clock.
orv_tStatus thread_CondInit(thread_sCond* cp);

/// Wakes one waiter. Hold the mutex.
orv_tStatus thread_CondSignal(thread_sCond* cp);

/// Waits with `mp` held: `THREAD__SUCCESS` after a signal, `ERRNO__SUCCESS` after another wake-up. An earlier signal is
/// not seen, so test what is waited for before and after.
orv_tStatus thread_CondWait(thread_sCond* cp, thread_sMutex* mp);

/// Waits at most `time`: `ERRNO__SUCCESS` when woken, else `ERRNO__TIMEDOUT`. With a null `time`, or one of more than
/// 100,000,000 seconds, it is `thread_CondWait`.
orv_tStatus thread_CondTimedWait(thread_sCond* cp, thread_sMutex* mp, const orv_tDeltaTime* time);

/// Sleeps for `tp`, or for decades if that is null; `ERRNO__INTR` when a signal cuts it short. `THREAD__SUCCESS` at
/// once for a time that is not positive.
orv_tStatus thread_Wait(const orv_tDeltaTime* tp);

/// Gives the calling thread, whatever `tp` is, first-in-first-out scheduling `prio` steps above the lowest priority, or
/// at the highest.
orv_tStatus thread_SetPrio(thread_s* tp, int prio);

/// Gives the calling thread deadline scheduling: the period is `ScanTime`, the deadline `Deadline` or else the period,
/// and the runtime the greater of `Max` and `ScanTimeMax`.
orv_tStatus thread_SetDeadline(const orv_sClass_PlcThread* o);

namespace orv::threads {

/// Holds a mutex for a scope, which a cancelled thread leaves too. A null mutex is not locked.
class MutexLock {
 public:
  explicit MutexLock(thread_sMutex* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr) thread_MutexLock(mutex_);
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() {
    if (mutex_ != nullptr) thread_MutexUnlock(mutex_);
  }

 private:
  thread_sMutex* mutex_;
};

}  // namespace orv::threads
