/*
 * Gives the processes of a node named locks, each a mutex at the start of a shared section of its
 * own. `attach` maps the section and settles which process initializes the mutex; `lck_Create`
 * then publishes the section in `lck_locksect`, where the other functions look it up. The slot is
 * stored with release order once the mutex is ready and loaded with acquire order, so a thread
 * that finds it set needs no `creation` mutex. Unlinking and deleting clear the slot before they
 * detach.
 */
#include "shm/lck.h"

#include <sys/shm.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "base/bugcheck.h"
#include "base/status.h"

using namespace orv;
using namespace orv::shm;
using namespace std::chrono_literals;

sect_sHead* lck_locksect[lck_eLock__];

namespace {

constexpr Module kModule{"rt_lck"};

/// How long another process may take from creating a lock's section to creating its semaphore.
constexpr auto kCreatorPatience = 250ms;

sect_sHead heads[lck_eLock__];

/// Any thread may be the first to need a lock.
std::mutex creation;

// An index out of range gives null, just like a lock that is not attached.
sect_sHead* section_of(lck_eLock lock) {
  return lock < lck_eLock__ ? std::atomic_ref(lck_locksect[lock]).load(std::memory_order_acquire) : nullptr;
}

void set_section(lck_eLock lock, sect_sHead* section) {
  std::atomic_ref(lck_locksect[lock]).store(section, std::memory_order_release);
}

sect_sMutex* mutex_in(const sect_sHead& section) { return static_cast<sect_sMutex*>(section.base); }

// Polls about once a millisecond. False after the patience has run out tells `attach` to
// initialize the mutex itself.
bool await_creator(const sect_sMutex& mutex) {
  const auto deadline = std::chrono::steady_clock::now() + kCreatorPatience;
  while (!is_initialized(mutex)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

orv_tStatus attach(sect_sHead& section, const char* file) {
  orv_tFileName path;
  if (!make_node_path(path, file)) return sect_cError;

  orv_tStatus sts = sect_cSuccess;
  orv_tBoolean created = false;
  if (sect_Alloc(&sts, &created, &section, sizeof(sect_sMutex), path, sect_mFlags_Create) == nullptr) return sts;
  if (!created && await_creator(*mutex_in(section))) return sts;

  // The section is new, or its creator died, or its anchor file outlived the segment.
  if (!sect_InitLock(&sts, &section, mutex_in(section))) detach_section(section);
  return sts;
}

}  // namespace

void lck_Create(orv_tStatus* sts, lck_eLock lock) {
  if (lock >= lck_eLock__) return report(sts, lck_cFailure);

  const std::lock_guard guard(creation);
  // Two threads can both find the slot empty and come here. The second then sees the first one's
  // section and does not attach `heads[lock]` again.
  if (section_of(lock) != nullptr) return report(sts, sect_cSuccess);

  const orv_tStatus result = attach(heads[lock], lck_cName[lock]);
  if (ok(result)) set_section(lock, &heads[lock]);
  report(sts, result);
}

void lck_Unlink(orv_tStatus* sts, lck_eLock lock) {
  sect_sHead* section = section_of(lock);
  if (section == nullptr) return report(sts, lck_cFailure);

  set_section(lock, nullptr);
  report(sts, detach_section(*section) ? sect_cSuccess : lck_cFailure);
}

void lck_Delete(orv_tStatus* sts, lck_eLock lock) {
  sect_sHead* section = section_of(lock);
  if (section == nullptr) return report(sts, lck_cFailure);
  set_section(lock, nullptr);

  // Size 0 without flags only looks up an existing segment. A failed lookup gives -1 and shows as
  // a failed remove below.
  const int segment = shmget(key_of(section->name), 0, 0);
  if (shmdt(section->base) != 0) std::puts("Detach of timesig lock failed");
  if (shmctl(segment, IPC_RMID, nullptr) != 0) std::puts("Remove of timesig lock failed");
  posix_sem_unlink(section->name);
  sect_Free(sts, section);
}

namespace orv::shm {

NamedLock::NamedLock(lck_eLock lock) : section_(section_of(lock)) {
  if (section_ == nullptr) {
    orv_tStatus sts = lck_cFailure;
    lck_Create(&sts, lock);
    if (failed(sts)) kModule.bugcheck(sect_cError, "");
    section_ = section_of(lock);
  }
  sect_Lock(nullptr, section_, mutex_in(*section_));
}

// Unlocks through the section kept since construction, without looking at the slot again.
NamedLock::~NamedLock() { sect_Unlock(nullptr, section_, mutex_in(*section_)); }

}  // namespace orv::shm
