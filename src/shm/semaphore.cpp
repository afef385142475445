/*
 * Builds counting semaphores from System V semaphore sets, whose members can change together in
 * one step. Two kinds of set share the wait and post calls: `posix_sem_open` makes sets of two
 * members, where the second tells openers that the count has its starting value, while the init
 * calls make sets of one. Waits and posts are undone by the kernel when a process ends; starting
 * values are not.
 */
#include "shm/semaphore.h"

#include <fcntl.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/descriptor.h"

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

using orv::shm::key_of;

namespace {

// Every process has to use the same number, or `ftok` gives it another key for the same file.
constexpr int kProjectId = 0x50;
constexpr mode_t kMode = 0777;

// The members of a set. Only those of `posix_sem_open` have the second.
constexpr unsigned short kCount = 0;
constexpr unsigned short kReady = 1;

// The thread sanitizer has to be told that a System V semaphore orders memory.
#ifdef __SANITIZE_THREAD__
void note_release(sect_sMutex* sem) { __tsan_release(sem); }
void note_acquire(sect_sMutex* sem) { __tsan_acquire(sem); }
#else
void note_release(sect_sMutex*) {}
void note_acquire(sect_sMutex*) {}
#endif

int fail(int error) {
  errno = error;
  return -1;
}

int change_count(int semid, short amount, short flags) {
  sembuf operation{kCount, amount, flags};
  return semop(semid, &operation, 1);
}

int take(sect_sMutex* sem, short flags) {
  if (change_count(sem->semid, -1, flags) != 0) return -1;
  note_acquire(sem);
  return 0;
}

int create(sect_sMutex* sem, key_t key, int flags, unsigned int value) {
  *sem = {.semkey = key, .semid = -1, .initialized = 0};
  // The amount of a semaphore operation is a short: 32768 would become -32768 and wait instead of
  // adding.
  if (value > SHRT_MAX) return fail(ERANGE);

  const int semid = semget(key, 1, kMode | IPC_CREAT | flags);
  if (semid == -1) return -1;
  sem->semid = semid;
  sem->initialized = 1;

  // No undo here: the value has to outlive its creator.
  return value == 0 ? 0 : change_count(semid, static_cast<short>(value), 0);
}

key_t key_of_new_or_existing(const char* name) {
  const orv::Descriptor file(open(name, O_WRONLY | O_CREAT | O_CLOEXEC, kMode));
  return file ? key_of(name) : -1;
}

int create_set(key_t key, int flags, int value) {
  if (value < 0 || value > SHRT_MAX) return fail(EINVAL);

  const int semid = semget(key, 2, IPC_CREAT | flags);
  if (semid == -1) return -1;

  // An operation of 0 would wait for the count to fall to zero.
  sembuf operations[] = {{kReady, 1, 0}, {kCount, static_cast<short>(value), 0}};
  // Both members change in one step, so no opener can see a new set ready without its count. With
  // `value` 3 a new set goes from 0, 0 to 3, 1; with 0 only the second member is raised.
  return semop(semid, operations, value == 0 ? 1 : 2) == 0 ? semid : -1;
}

int await_set(key_t key, int flags) {
  const int semid = semget(key, 2, flags);
  if (semid == -1) return -1;

  // Blocks until the second member is at least 1 and puts back what it took in the same step, so
  // any number of openers can pass.
  sembuf operations[] = {{kReady, -1, 0}, {kReady, 1, 0}};
  return semop(semid, operations, 2) == 0 ? semid : -1;
}

}  // namespace

key_t orv::shm::key_of(const char* name) { return ftok(name, kProjectId); }

sect_sMutex* posix_sem_open(const char* name, int oflag, mode_t mode, int value) {
  const key_t key = name != nullptr ? key_of_new_or_existing(name) : IPC_PRIVATE;
  if (key == -1) return posix_sem_cFailed;

  const int exclusive = (oflag & O_EXCL) != 0 ? IPC_EXCL : 0;
  const int semid =
      (oflag & O_CREAT) != 0 ? create_set(key, static_cast<int>(mode) | exclusive, value) : await_set(key, exclusive);
  if (semid == -1) return posix_sem_cFailed;

  auto* sem = static_cast<sect_sMutex*>(std::malloc(sizeof(sect_sMutex)));
  if (sem == nullptr) return posix_sem_cFailed;
  *sem = {.semkey = key, .semid = semid, .initialized = 1};
  return sem;
}

int posix_sem_close(sect_sMutex* sem) {
  std::free(sem);
  return 0;
}

int posix_sem_unlink(const char* name) {
  const key_t key = key_of(name);
  if (key == -1) return -1;
  // Asking for one member finds both kinds of set, since `semget` accepts a set that has more
  // members than asked.
  const int semid = semget(key, 1, 0);
  if (semid == -1) return -1;

  // The file goes last: once it is gone, a new file may get its inode number and with it its key.
  const int result = semctl(semid, 0, IPC_RMID);
  const int error = errno;
  unlink(name);
  return result == 0 ? 0 : fail(error);
}

int posix_sem_init_shared(sect_sMutex* sem, int key, unsigned int value) { return create(sem, key, IPC_EXCL, value); }

int posix_sem_init(sect_sMutex* sem, int pshared, unsigned int value) {
  const key_t key = pshared != 0 ? static_cast<key_t>(reinterpret_cast<std::uintptr_t>(sem)) : IPC_PRIVATE;
  return create(sem, key, 0, value);
}

int posix_sem_destroy(sect_sMutex* sem) { return semctl(sem->semid, 0, IPC_RMID); }

int posix_sem_post(sect_sMutex* sem) {
  // Has to come first: once the count has risen, another thread may take the semaphore before this
  // one runs on.
  note_release(sem);
  return change_count(sem->semid, 1, SEM_UNDO);
}

int posix_sem_wait(sect_sMutex* sem) { return take(sem, SEM_UNDO); }

// With `IPC_NOWAIT`, a count of 0 gives -1 with `EAGAIN` at once.
int posix_sem_trywait(sect_sMutex* sem) { return take(sem, SEM_UNDO | IPC_NOWAIT); }

int posix_sem_getvalue(const sect_sMutex* sem, int* sval) {
  if (sval == nullptr) return fail(EINVAL);

  const int value = semctl(sem->semid, kCount, GETVAL);
  if (value == -1) return -1;
  *sval = value;
  return 0;
}
