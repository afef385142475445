/*
 * Wraps POSIX threads, mutexes and conditions so that the calls answer with a status. A new thread
 * starts in `run_on_signal_stack`, which sets up its signal stack before the caller's routine
 * runs. A waiter clears the condition's flag and a signal sets it, both under the caller's mutex,
 * so that `thread_CondWait` can tell a signal from another wake-up. Sleeps go through
 * `active_clock`.
 */
#include "threads/thread.h"

#include <cerrno>
#include <memory>
#include <new>

#include "base/clock.h"
#include "base/msg.h"
#include "threads/signal_stack.h"
#include "threads/sync.h"

namespace {

/// A longer time-out means none.
constexpr orv_tInt64 kLongestTimeoutSeconds = 100'000'000;

// 100 naps of 9,999,999 s make about 31.7 years. A signal ends only the current nap, and the
// status is that of the last.
orv_tStatus sleep_for_decades() {
  constexpr int kNaps = 100;
  constexpr orv_tDeltaTime kNap{9'999'999, 0};

  int error = 0;
  for (int nap = 0; nap < kNaps; ++nap) error = orv::active_clock->sleep_for(kNap);
  return errno_Status(error);
}

// `pthread_create` passes on one pointer, so the routine and its argument travel together in this.
struct Start {
  void* (*routine)(void*);
  void* arg;
};

/// A cancelled thread unwinds through it too, and frees both.
void* run_on_signal_stack(void* record) {
  const std::unique_ptr<Start> start(static_cast<Start*>(record));
  const orv::threads::SignalStack signal_stack;
  return start->routine(start->arg);
}

}  // namespace

orv_tStatus thread_Create(thread_s* tp, const char* /*name*/, void* (*routine)(void*), void* arg) {
  std::unique_ptr<Start> start(new (std::nothrow) Start{routine, arg});
  if (!start) return errno_Status(ENOMEM);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
  const int error = pthread_create(tp, &attributes, run_on_signal_stack, start.get());
  pthread_attr_destroy(&attributes);
  // The new thread owns the record now and may already have freed it; `release` only forgets the
  // pointer. After a failure the record is freed here.
  if (error == 0) start.release();
  return errno_Status(error);
}

orv_tStatus thread_Cancel(thread_s* tp) { return errno_Status(pthread_cancel(*tp)); }

orv_tStatus thread_MutexInit(thread_sMutex* mp) { return errno_Status(pthread_mutex_init(mp, nullptr)); }

orv_tStatus thread_MutexLock(thread_sMutex* mp) { return errno_Status(pthread_mutex_lock(mp)); }

orv_tStatus thread_MutexUnlock(thread_sMutex* mp) { return errno_Status(pthread_mutex_unlock(mp)); }

orv_tStatus thread_CondInit(thread_sCond* cp) {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  cp->f = false;
  const int error = pthread_cond_init(&cp->c, &attributes);
  pthread_condattr_destroy(&attributes);
  return errno_Status(error);
}

orv_tStatus sync_CondInit(thread_sCond* cp) {
  cp->f = false;
  return errno_Status(pthread_cond_init(&cp->c, nullptr));
}

orv_tStatus thread_CondSignal(thread_sCond* cp) {
  cp->f = true;
  return errno_Status(pthread_cond_signal(&cp->c));
}

orv_tStatus thread_CondWait(thread_sCond* cp, thread_sMutex* mp) {
  cp->f = false;

  orv_tStatus sts;
  do {
    sts = errno_Status(pthread_cond_wait(&cp->c, mp));
  } while (!cp->f && sts == ERRNO__INTR);

  return cp->f ? THREAD__SUCCESS : sts;
}

orv_tStatus thread_CondTimedWait(thread_sCond* cp, thread_sMutex* mp, const orv_tDeltaTime* time) {
  if (time == nullptr || time->tv_sec > kLongestTimeoutSeconds) return thread_CondWait(cp, mp);

  cp->f = false;
  const timespec deadline = orv::kernel_deadline(*time);
  // The flag is not read here: a signal and a spurious wake-up both give success, so the caller
  // tests again, as `que_Get` does.
  return errno_Status(pthread_cond_timedwait(&cp->c, mp, &deadline));
}

orv_tStatus thread_Wait(const orv_tDeltaTime* tp) {
  if (tp == nullptr) return sleep_for_decades();
  if (tp->tv_sec < 0 || (tp->tv_sec == 0 && tp->tv_nsec <= 0)) return THREAD__SUCCESS;
  return errno_Status(orv::active_clock->sleep_for(*tp));
}
