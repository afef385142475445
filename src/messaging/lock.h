// What the message system's own files need of its lock: the frame of a call, and the ways out of the process.
#pragma once

#include "messaging/qdb.h"

namespace orv::messaging {

inline constexpr Module kQcom{"rt_qcom"};

/// The frame of one call: sets the status, and holds the message lock for the scope. It tests false, with
/// `QCOM__NOTINITED`, if the process lacks what the call needs.
class Call {
 public:
  enum Needs { kDatabase, kRegistration };

  Call(orv_tStatus* status, Needs needs, int line = __builtin_LINE());
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ~Call();

  explicit operator bool() const { return admitted_; }

  /// Counts the call for the application and for the node.
  void count() const;

 private:
  bool locked_;
  bool admitted_;
};

/// Releases the message lock for a scope.
class ScopeUnlock {
 public:
  explicit ScopeUnlock(Module caller) : caller_(caller) { qdb_Unlock(caller_); }
  ScopeUnlock(const ScopeUnlock&) = delete;
  ScopeUnlock& operator=(const ScopeUnlock&) = delete;
  ~ScopeUnlock() { qdb_Lock(caller_); }

 private:
  Module caller_;
};

/// Needs no lock, and so may be out of date at once.
bool is_registered();

/// Sets `qdb->ap`, under the lock.
void set_registration(qdb_sAppl* application);

/// True from when this thread starts to take the message lock until it has released it.
bool is_inside_lock();

/// The signal handler that exits with 0. A thread inside the lock may be half way through a change of the shared lists,
/// so it exits when it has released the lock, or at a second signal.
void exit_on_signal(int signal);

}  // namespace orv::messaging
