// A queue's wait lock. A waiter takes the wait mutex before it releases the message lock, and a signaller holds the
// message lock while it takes the wait mutex, so no signal is lost.
#include "messaging/wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

#include "base/clock.h"
#include "base/errh.h"
#include "messaging/lists.h"
#include "messaging/lock.h"

namespace orv::messaging {
namespace {

constexpr Module kQos{"rt_qos"};

/// The queue that this thread is inside a wait on. Atomic because an exit from a signal handler reads it.
thread_local std::atomic<qdb_sQue*> sleeping_on;

/// Takes the result of a call that locks the wait mutex. All that it guards is one flag, which a holder that was killed
/// cannot have left half written.
int recovered(qdb_sQlock& lock, int error) {
  return error == EOWNERDEAD ? pthread_mutex_consistent(&lock.mutex) : error;
}

/// Holds the wait mutex for a scope.
class WaitMutex {
 public:
  explicit WaitMutex(qdb_sQlock& lock) : lock_(lock) { recovered(lock, pthread_mutex_lock(&lock.mutex)); }
  WaitMutex(const WaitMutex&) = delete;
  WaitMutex& operator=(const WaitMutex&) = delete;
  ~WaitMutex() { pthread_mutex_unlock(&lock_.mutex); }

 private:
  qdb_sQlock& lock_;
};

/// Trades the message lock for the wait mutex, and back at the end of the scope.
class TradedLocks {
 public:
  explicit TradedLocks(qdb_sQlock& lock) : wait_mutex_(std::in_place, lock) {
    lock.waiting = 1;
    lock.pid = 0;
    qdb_Unlock(kQos);
  }
  TradedLocks(const TradedLocks&) = delete;
  TradedLocks& operator=(const TradedLocks&) = delete;
  ~TradedLocks() {
    wait_mutex_.reset();
    qdb_Lock(kQos);
  }

 private:
  std::optional<WaitMutex> wait_mutex_;
};

bool sleeper_is_alive(const qdb_sQue& queue) {
  // An earlier process may have had this one's identity.
  if (queue.sleeper_pid == qdb->my_pid) return qdb->sleepers > 0;
  return kill(queue.sleeper_pid, 0) == 0 || errno != ESRCH;
}

/// A waiter that was killed stays on the books of the condition, where it would block a later signaller for good.
void forget_dead_sleepers(qdb_sQue& queue) {
  if (queue.sleepers == 0 || sleeper_is_alive(queue)) return;

  queue.sleepers = 0;
  init_wait_lock(queue.lock);
}

void enter_wait(qdb_sQue* queue) {
  forget_dead_sleepers(*queue);
  ++queue->sleepers;
  queue->sleeper_pid = qdb->my_pid;
  ++qdb->sleepers;
  sleeping_on = queue;
}

void leave_wait() {
  qdb_sQue* queue = sleeping_on.exchange(nullptr);
  --qdb->sleepers;
  if (--queue->sleepers == 0 && (queue->flags & qdb_mQue_removed)) deallocate(queue);
}

/// Keeps the queue's record for a scope, which a cancelled thread leaves too.
class Sleeper {
 public:
  explicit Sleeper(qdb_sQue* queue) { enter_wait(queue); }
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;
  ~Sleeper() { leave_wait(); }
};

/// True if a signal came before the deadline.
bool sleep_on(qdb_sQlock& lock, const Deadline& deadline) {
  const TradedLocks traded(lock);

  int error = 0;
  while (lock.waiting != 0 && error == 0) {
    error = recovered(lock, deadline ? pthread_cond_timedwait(&lock.cond, &lock.mutex, &*deadline)
                                     : pthread_cond_wait(&lock.cond, &lock.mutex));
  }
  return lock.waiting == 0;
}

/// Clears `waiting`, and gives false if it was clear. Whoever then wakes the sleeper does so without the wait mutex,
/// which is the first thing that the sleeper needs.
bool end_wait(qdb_sQlock& lock) {
  const WaitMutex held(lock);
  return std::exchange(lock.waiting, 0) != 0;
}

bool has_sleeping_threads() {
  const ScopeLock lock;
  return qdb->sleepers > 0;
}

}  // namespace

Deadline deadline_after(int tmo) {
  if (tmo == qcom_cTmoEternal) return std::nullopt;
  return kernel_deadline(to_delta_time(std::chrono::milliseconds(std::max(tmo, 0))));
}

void init_wait_lock(qdb_sQlock& lock) {
  pthread_mutexattr_t mutex_attributes;
  pthread_mutexattr_init(&mutex_attributes);
  pthread_mutexattr_setpshared(&mutex_attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&mutex_attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&mutex_attributes, PTHREAD_MUTEX_ERRORCHECK);
  if (const int error = pthread_mutex_init(&lock.mutex, &mutex_attributes))
    errh_Error("pthread_mutex_init, errno %d", error);
  pthread_mutexattr_destroy(&mutex_attributes);

  pthread_condattr_t cond_attributes;
  pthread_condattr_init(&cond_attributes);
  pthread_condattr_setpshared(&cond_attributes, PTHREAD_PROCESS_SHARED);
  pthread_condattr_setclock(&cond_attributes, CLOCK_MONOTONIC);
  if (const int error = pthread_cond_init(&lock.cond, &cond_attributes))
    errh_Error("pthread_cond_init, errno %d", error);
  pthread_condattr_destroy(&cond_attributes);
}

orv_tStatus wait_until(qdb_sQue* queue, const Deadline& deadline) {
  const Sleeper sleeper(queue);

  // A signal that comes after the deadline, but before the message lock is back, counts too.
  const bool signalled = sleep_on(queue->lock, deadline) || !end_wait(queue->lock);

  if (queue->flags & qdb_mQue_removed) return QCOM__NOQ;
  return signalled ? QCOM__SUCCESS : QCOM__TMO;
}

void retire(qdb_sQue* queue) {
  forget_dead_sleepers(*queue);
  if (queue->sleepers == 0) return deallocate(queue);

  queue->flags |= qdb_mQue_removed;
  end_wait(queue->lock);
  pthread_cond_broadcast(&queue->lock.cond);
}

void abandon_wait() {
  qdb_sQue* queue = sleeping_on;
  if (queue == nullptr) return;

  // The thread may have held the wait mutex when the signal came. Then locking it is refused, and it is free
  // afterwards.
  recovered(queue->lock, pthread_mutex_lock(&queue->lock.mutex));
  pthread_mutex_unlock(&queue->lock.mutex);

  const ScopeLock lock;
  if (queue->sleepers == 1) init_wait_lock(queue->lock);
  leave_wait();
}

void let_sleepers_leave() {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && has_sleeping_threads(); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace orv::messaging

using namespace orv;
using namespace orv::messaging;

orv_tBoolean qos_WaitQue(orv_tStatus* status, qdb_sQue* qp, int tmo) {
  qdb_AssumeLocked(kQos);
  if (tmo == qcom_cTmoNone) return report(status, QCOM__SUCCESS, false);

  const orv_tStatus sts = wait_until(qp, deadline_after(tmo));
  return report(status, sts, ok(sts));
}

orv_tStatus qos_SignalQue(orv_tStatus* status, qdb_sQue* qp) {
  qdb_AssumeLocked(kQos);

  end_wait(qp->lock);
  pthread_cond_signal(&qp->lock.cond);
  return report(status, QCOM__SUCCESS, QCOM__SUCCESS);
}

qdb_sQlock* qos_CreateQlock(orv_tStatus* /*status*/, qdb_sQue* qp) {
  qdb_AssumeLocked(kQos);
  return &qp->lock;
}

void qos_DeleteQlock(orv_tStatus* /*status*/, qdb_sQue* /*qp*/) { qdb_AssumeLocked(kQos); }
