// The database lock. Order: the process's mutex, the node-wide lock, then the locks of the message system.
#pragma once

#include "base/bugcheck.h"

/// Takes the node-wide lock for this process. Taking it twice is a bugcheck, except in exclusive mode.
void gdb_Lock();
void gdb_Unlock();

/// Takes the process's mutex and then the node-wide lock: the way in for every thread.
void gdb_ScopeLock();
void gdb_ScopeUnlock();

/// True while this process, though not necessarily this thread, holds the node-wide lock.
bool gdb_LockOwned();

namespace orv::db {

inline void require_lock(const Module& module, int line = __builtin_LINE()) {
  module.require(gdb_LockOwned(), "gdb_LockOwned", line);
}

inline void require_no_lock(const Module& module, int line = __builtin_LINE()) {
  module.require(!gdb_LockOwned(), "!gdb_LockOwned", line);
}

/// Calls `Enter` now and `Leave` at the end of the scope.
template <void (*Enter)(), void (*Leave)()>
class [[nodiscard]] LockSpan {
 public:
  LockSpan() { Enter(); }
  ~LockSpan() { Leave(); }
  LockSpan(const LockSpan&) = delete;
  LockSpan& operator=(const LockSpan&) = delete;
};

/// Holds the mutex and the lock.
using ScopeLock = LockSpan<gdb_ScopeLock, gdb_ScopeUnlock>;

/// Holds the lock alone: for a caller that has the mutex already, or no other threads.
using Locked = LockSpan<gdb_Lock, gdb_Unlock>;

/// Inside a `ScopeLock`: lets other processes in, around a request to another node. Other threads stay out. Pointers to
/// records that are not pinned are stale afterwards, so keep identities across it.
using Unlocked = LockSpan<gdb_Unlock, gdb_Lock>;

/// Inside a `ScopeLock`: as `Unlocked`, but lets this process's other threads in too.
using ScopeUnlocked = LockSpan<gdb_ScopeUnlock, gdb_ScopeLock>;

}  // namespace orv::db
