// The three node-wide locks with fixed names, which keep times and strings from being read half written.
#pragma once

#include "base/types.h"
#include "shm/sect.h"

enum lck_eLock : orv_tUInt32 {
  lck_eLock_RUvi = 0,
  lck_eLock_Time = 1,
  lck_eLock_Str = 2,
  lck_eLock__ = 3,  ///< Their number.
};

/// The status for a bad index, a lock that this process has not created, and a failed detach. The other statuses are
/// those of the section layer.
inline constexpr orv_tStatus lck_cFailure = 0;

inline constexpr orv_tString40 lck_cName[lck_eLock__] = {"orv_ruvi_lock", "orv_time_lock", "orv_str_lock"};

/// Each lock's section, which holds only its `sect_sMutex`; null while the lock is not usable in this process.
extern sect_sHead* lck_locksect[lck_eLock__];

/// Attaches the lock, creating it if no process of the node has. A second call is harmless.
void lck_Create(orv_tStatus* sts, lck_eLock lock);

/// Detaches the lock from this process. No thread may be using it.
void lck_Unlink(orv_tStatus* sts, lck_eLock lock);

/// Removes from the node a lock that this process has attached.
void lck_Delete(orv_tStatus* sts, lck_eLock lock);

namespace orv::shm {

/// Holds a named lock for a scope: `const shm::NamedLock lock(lck_eLock_Time);`. A thread holds one at most.
/// Calls `lck_Create` if this process has not yet; any failure ends the process.
class NamedLock {
 public:
  explicit NamedLock(lck_eLock lock);
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();

 private:
  sect_sHead* section_;
};

}  // namespace orv::shm
