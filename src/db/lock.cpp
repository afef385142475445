// The database lock.
#include "db/lock.h"

#include <atomic>

#include "db/internal.h"

namespace {

constexpr orv::Module kModule{"rt_gdb"};

// A process asks whether it is the owner while another one may be writing the field.
std::atomic_ref<pid_t> owner() { return std::atomic_ref(gdbroot->db->lock_owner); }

bool is_exclusive() { return gdbroot->db->excl_owner == gdbroot->my_pid; }

}  // namespace

// Relaxed order is enough, since the value is only compared with this process's own pid. Before
// `gdbroot` exists the answer is false.
bool gdb_LockOwned() { return gdbroot != nullptr && owner().load(std::memory_order_relaxed) == gdbroot->my_pid; }

void gdb_Lock() {
  if (gdb_LockOwned()) {
    if (!is_exclusive()) kModule.bugcheck(GDB__LOCKCHECK, "gdb_Lock: lock was allready taken");
    ++gdbroot->lock_count;
    return;
  }

  sect_Lock(nullptr, gdbroot->lock, &gdbroot->db->lock);
  // Stored only once the section is held, and cleared in `gdb_Unlock` before it is released. The
  // other order could wipe out the next owner's pid.
  owner().store(gdbroot->my_pid, std::memory_order_relaxed);
}

void gdb_Unlock() {
  orv::db::require_lock(kModule);

  if (is_exclusive()) {
    // Exclusive mode keeps a base count of 1: a nested lock makes it 2, its unlock 1 again, and
    // one unlock more is a bugcheck.
    kModule.require(gdbroot->lock_count > 1, "gdbroot->lock_count > 1");
    --gdbroot->lock_count;
    return;
  }

  kModule.require(gdbroot->lock_count == 0, "gdbroot->lock_count == 0");
  owner().store(0, std::memory_order_relaxed);
  sect_Unlock(nullptr, gdbroot->lock, &gdbroot->db->lock);
}

void gdb_ScopeLock() {
  pthread_mutex_lock(&gdbroot->thread_lock);
  gdb_Lock();
}

void gdb_ScopeUnlock() {
  gdb_Unlock();
  pthread_mutex_unlock(&gdbroot->thread_lock);
}
