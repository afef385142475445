// Counting semaphores on System V semaphore sets, with a handle small enough to lie in shared memory.
#pragma once

#include <sys/types.h>

#include "base/types.h"

/// The handle of a semaphore. `semid` is system-wide, so one process's handle serves every process that can see it.
struct sect_sMutex {
  orv_tInt64 semkey;       ///< The key it was created with; 0 for a private one.
  orv_tInt32 semid;        ///< -1 after a failed creation.
  orv_tInt32 initialized;  ///< 1 once the semaphore exists.
};
static_assert(sizeof(sect_sMutex) == 16 && offsetof(sect_sMutex, semid) == 8 &&
              offsetof(sect_sMutex, initialized) == 12);

/// What `posix_sem_open` gives on failure.
inline sect_sMutex* const posix_sem_cFailed = reinterpret_cast<sect_sMutex*>(-1);

// The calls that return an int give 0, or -1 with `errno` set.

/// Opens the semaphore keyed from the file `name`, which is created if missing; a null `name` gives a private one.
/// With `O_CREAT` (and `O_EXCL`) in `oflag` it is created with `mode`, and `value` is added, also to one that exists.
/// Without, the call waits until its creator is done. The handle is freed by `posix_sem_close`.
sect_sMutex* posix_sem_open(const char* name, int oflag, mode_t mode = 0, int value = 0);

/// Frees a handle of `posix_sem_open`. The semaphore stays.
int posix_sem_close(sect_sMutex* sem);

/// Removes the semaphore keyed from the file `name`, and the file. Without such a semaphore the file stays.
int posix_sem_unlink(const char* name);

/// Creates the semaphore with `key`; fails if it exists.
int posix_sem_init_shared(sect_sMutex* sem, int key, unsigned int value);

/// Creates a private semaphore or, with `pshared`, opens or creates one keyed from the handle's address.
int posix_sem_init(sect_sMutex* sem, int pshared, unsigned int value);

/// Removes the semaphore from the system.
int posix_sem_destroy(sect_sMutex* sem);

// The kernel undoes a process's posts and waits when it ends, however it ends.
int posix_sem_post(sect_sMutex* sem);
int posix_sem_wait(sect_sMutex* sem);
int posix_sem_trywait(sect_sMutex* sem);

int posix_sem_getvalue(const sect_sMutex* sem, int* sval);

namespace orv::shm {

/// The System V key of the segment and the semaphore that belong to the anchor file `name`; -1 if it is missing.
key_t key_of(const char* name);

}  // namespace orv::shm
