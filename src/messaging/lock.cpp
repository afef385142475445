// The message lock.
#include "messaging/lock.h"

#include <atomic>
#include <cstdlib>

#include "base/codes.h"
#include "base/status.h"
#include "threads/sync.h"

namespace {

// Atomic because a signal handler uses them.
thread_local std::atomic<bool> inside_lock;
thread_local std::atomic<bool> exit_pending;

/// Other processes write this while the lock is tested here.
std::atomic_ref<pid_t> lock_owner() { return std::atomic_ref(qdb->g->lock_owner); }

// Tells processes apart, not threads: it is also true in a thread whose sibling holds the lock.
bool process_owns_lock() { return lock_owner().load(std::memory_order_relaxed) == qdb->my_pid; }

}  // namespace

void qdb_Lock(orv::Module caller, int line) {
  // Set before the mutex is taken, so a signal that arrives from here on waits for qdb_Unlock.
  const bool taken_by_this_thread = inside_lock.exchange(true);
  // A second attempt by the same thread skips the mutex, where it could block on itself, and goes
  // on to the bugcheck.
  if (!taken_by_this_thread) sync_MutexLock(&qdb->thread_lock.mutex);
  if (taken_by_this_thread || process_owns_lock()) caller.bugcheck(QDB__LOCKCHECK, "qdb_Lock was taken", line);

  sect_Lock(nullptr, &qdb->lock, &qdb->g->lock);
  lock_owner().store(qdb->my_pid, std::memory_order_relaxed);
  ++qdb->lock_count;
}

void qdb_Unlock(orv::Module caller, int line) {
  if (!process_owns_lock()) caller.bugcheck(QDB__LOCKCHECK, "qdb_Lock was not taken", line);

  // Cleared while the section is still held. Later, it could wipe out the entry of the next owner.
  lock_owner().store(0, std::memory_order_relaxed);
  sect_Unlock(nullptr, &qdb->lock, &qdb->g->lock);
  sync_MutexUnlock(&qdb->thread_lock.mutex);

  // Cleared last, when no lock is held. A signal before this line is found in exit_pending below;
  // one after it exits directly.
  inside_lock = false;
  if (exit_pending.exchange(false)) std::exit(EXIT_SUCCESS);
}

void qdb_AssumeLocked(orv::Module caller, int line) {
  if (qdb == nullptr || !process_owns_lock()) caller.bugcheck(QDB__LOCKCHECK, "qdb_AssumeLocked", line);
}

namespace orv::messaging {

Call::Call(orv_tStatus* status, Needs needs, int line) : locked_(qdb != nullptr) {
  // The lock is taken even if the registration turns out to be missing, because qdb->ap is tested
  // under it. The destructor therefore goes by locked_, not by admitted_.
  if (locked_) qdb_Lock(kQcom, line);
  admitted_ = locked_ && (needs == kDatabase || qdb->ap != nullptr);
  report(status, admitted_ ? QCOM__SUCCESS : QCOM__NOTINITED);
}

Call::~Call() {
  if (locked_) qdb_Unlock(kQcom);
}

void Call::count() const {
  ++qdb->ap->call_count;
  ++qdb->g->call_count;
}

bool is_registered() { return qdb != nullptr && std::atomic_ref(qdb->ap).load() != nullptr; }

void set_registration(qdb_sAppl* application) { std::atomic_ref(qdb->ap).store(application); }

bool is_inside_lock() { return inside_lock; }

void exit_on_signal(int /*signal*/) {
  // The first signal inside the lock only leaves its mark; a second one finds the mark and exits
  // at once.
  const bool can_wait = inside_lock && !exit_pending.exchange(true);
  if (!can_wait) std::exit(EXIT_SUCCESS);
}

}  // namespace orv::messaging
