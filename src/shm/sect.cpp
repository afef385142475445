/*
 * Maps System V shared memory by path and gives a section its lock. The path becomes the name of
 * an anchor file, from which the key of both the segment and the semaphore is derived, so the file
 * has to exist before either can be made or found, and goes last on removal. `sect_Alloc` settles
 * the anchor first, then the segment, and reports the section as new only to the process that made
 * the anchor. `sect_InitLock` then publishes the lock, which `is_initialized` lets other processes
 * see.
 */
#include "shm/sect.h"

#include <fcntl.h>
#include <sys/shm.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/bugcheck.h"
#include "base/descriptor.h"
#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"

using namespace orv;
using namespace orv::shm;

orv_tBoolean sect_must_create = false;

namespace {

constexpr Module kModule{"rt_sect"};

constexpr mode_t kMode = 0660;
constexpr size_t kBusSuffixLength = 3;
constexpr size_t kGenerationLength = 4;
// `sizeof("_")` is 2, as it counts the closing zero too. In an array of 256 bytes, 251 would be
// left for the path: 251 + 1 + 3 + 1 = 256.
constexpr size_t kMaxPathLength = sizeof(orv_tFileName) - sizeof("_") - kBusSuffixLength;

const char* variable_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

enum class Anchor { kFailed, kFound, kCreated };

// `O_EXCL` lets one of several racing processes make the file and fails the others, so no two of
// them both take the section for new.
bool create_file(const char* name) {
  return static_cast<bool>(Descriptor(open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kMode)));
}

Anchor replace_anchor(const char* name) {
  errh_Info("sect_Alloc: %s already exists. It will be unlinked and created\n", name);
  if (!remove_section(name)) {
    errh_Error("sect_Alloc: unlink failed on !%s! errno: %d", name, errno);
    return Anchor::kFailed;
  }
  if (!create_file(name)) {
    errh_Error("sect_Alloc: open O_CREATE failed errno: %d", errno);
    return Anchor::kFailed;
  }
  return Anchor::kCreated;
}

Anchor find_or_create_anchor(const char* name, sect_mFlags flags) {
  if (Descriptor(open(name, O_RDWR | O_CLOEXEC))) return sect_must_create ? replace_anchor(name) : Anchor::kFound;

  if (errno != ENOENT) {
    errh_Error("sect_Alloc: open failed errno: %d", errno);
    return Anchor::kFailed;
  }
  if ((flags & sect_mFlags_Create) == 0) {
    errh_Error("sect_Alloc: Couldn't attach shm section size");
    return Anchor::kFailed;
  }
  if (!create_file(name)) {
    errh_Error("sect_Alloc: open O_CREATE | O_EXCL failed errno: %d", errno);
    return Anchor::kFailed;
  }
  return Anchor::kCreated;
}

/// The id of the segment of `anchor`, or -1.
int get_segment(const char* anchor, size_t size, int flags) {
  // `shmget` would accept the -1 of a failed `ftok` as an ordinary key, and sections without an
  // anchor would share one segment. `errno` keeps the cause for `section_exists`.
  const key_t key = key_of(anchor);
  return key == -1 ? -1 : shmget(key, size, kMode | flags);
}

bool map_segment(sect_sHead& head, size_t size, int flags, Anchor anchor) {
  // A new anchor that stayed would make the next caller take the section for initialised.
  const int id = get_segment(head.name, size, flags);
  if (id == -1) {
    // There is no segment yet, so deleting the file is enough. After a failed `shmat` there is
    // one, and `remove_section` has to take it along. An anchor that was found stays, since others
    // may be using it.
    if (anchor == Anchor::kCreated) unlink(head.name);
    errh_Error("sect_Alloc: Couldn't attach/create shm section size: %d. Check shmmax.", static_cast<int>(size));
    return false;
  }

  void* base = shmat(id, nullptr, 0);
  if (base == reinterpret_cast<void*>(-1)) {
    if (anchor == Anchor::kCreated) remove_section(head.name);
    errh_Error("sect_Alloc: shmat failed");
    return false;
  }

  head.base = base;
  head.size = size;
  head.flags |= sect_mHead_mapped;
  return true;
}

bool attach_or_create(sect_sHead& head, orv_tBoolean& created, size_t size, const char* path, sect_mFlags flags) {
  if (head.flags & sect_mHead_mapped) return false;

  head.base = nullptr;
  copy_text(head.name, anchor_of(path));
  created = false;

  const Anchor anchor = find_or_create_anchor(head.name, flags);
  // `IPC_CREAT` is passed for a found anchor too, because its maker may not have reached `shmget`
  // yet. Whichever process comes first makes the segment, and the key leads both to the same one.
  if (anchor == Anchor::kFailed || !map_segment(head, size, IPC_CREAT, anchor)) return false;

  created = anchor == Anchor::kCreated;
  if (created) errh_Info("Mapped %s, base: %x, size: %d", head.name, head.base, static_cast<int>(size));
  return true;
}

orv_tBoolean lock_failed(orv_tStatus* sts, int line = __builtin_LINE()) {
  if (sts == nullptr) kModule.bugcheck(sect_cError, "", line);
  return report(sts, sect_cError, false);
}

}  // namespace

sect_sHead* sect_Alloc(orv_tStatus* sts, orv_tBoolean* created, sect_sHead* shp, size_t size, const char* name,
                       sect_mFlags flags) {
  auto* head = shp != nullptr ? shp : static_cast<sect_sHead*>(std::calloc(1, sizeof(sect_sHead)));
  if (head != nullptr && attach_or_create(*head, *created, size, name, flags)) return report(sts, sect_cSuccess, head);

  if (shp == nullptr) std::free(head);
  return report(sts, sect_cError, nullptr);
}

orv_tBoolean sect_Free(orv_tStatus* sts, sect_sHead* shp) {
  if ((shp->flags & sect_mHead_mapped) == 0) return report(sts, sect_cNotAttached, false);

  shp->flags &= ~sect_mHead_mapped;
  return report(sts, sect_cSuccess, true);
}

orv_tBoolean sect_InitLock(orv_tStatus* sts, sect_sHead* shp, sect_sMutex* mp) {
  // Other processes may be watching `*mp`, or locking through it: it changes only for a semaphore that is ready.
  sect_sMutex lock{};
  const key_t key = key_of(shp->name);
  if (key == -1 || posix_sem_init_shared(&lock, key, 1) != 0) {
    errh_Error("sect_InitLock: sem_init(%s), errno: %d", shp->name, errno);
    return lock_failed(sts);
  }

  mp->semkey = lock.semkey;
  mp->semid = lock.semid;
  // Stored last and with release order, so that a process that reads 1 through `is_initialized`
  // also sees `semid`.
  std::atomic_ref(mp->initialized).store(1, std::memory_order_release);
  return report(sts, sect_cSuccess, true);
}

orv_tBoolean sect_Lock(orv_tStatus* sts, sect_sHead*, sect_sMutex* mp) {
  while (posix_sem_wait(mp) != 0) {
    if (errno == EINTR) continue;

    // The node has been removed, and the exit handlers would need its locks.
    if (errno == EINVAL || errno == EIDRM) _exit(-1);

    std::perror("sect_Lock: sem_wait ");
    return lock_failed(sts);
  }
  return report(sts, sect_cSuccess, true);
}

// Only for the process that holds the lock: the post adds 1 whatever the count is, so a surplus
// one makes it 2 and lets two holders in.
orv_tBoolean sect_Unlock(orv_tStatus* sts, sect_sHead*, sect_sMutex* mp) {
  if (posix_sem_post(mp) == 0) return report(sts, sect_cSuccess, true);

  std::perror("sect_Unlock: sem_signal ");
  return lock_failed(sts);
}

namespace orv::shm {

const char* node_directory() { return variable_or("TMPDIR", "/tmp/"); }

bool make_node_path(orv_tFileName& path, const char* file) {
  // The text may be four characters shorter than what `anchor_of` keeps; the 1 is for the closing
  // zero. A generation number can then be appended without being cut off.
  const std::span<char> room(path, kMaxPathLength - kGenerationLength + 1);
  return format_text(room, "%s/%s", node_directory(), file);
}

SectionName anchor_of(std::string_view path) {
  const std::string_view bus = variable_or("ORV_BUS_ID", "XXX");
  const std::string_view kept = path.substr(0, kMaxPathLength);
  const std::string_view suffix = bus.substr(0, kBusSuffixLength);

  SectionName anchor;
  format_text(anchor.text, "%.*s_%.*s", static_cast<int>(kept.size()), kept.data(), static_cast<int>(suffix.size()),
              suffix.data());
  return anchor;
}

bool section_exists(const char* path) {
  const SectionName anchor = anchor_of(path);
  // `ftok` without a file and `shmget` without a segment both set `ENOENT`. Another error, such as
  // `EACCES`, does not prove the section missing and counts as existing.
  return get_segment(anchor.c_str(), 0, 0) != -1 || errno != ENOENT;
}

orv_tStatus attach_section(sect_sHead& head, size_t size, const char* path) {
  copy_text(head.name, anchor_of(path));
  // Without `IPC_CREAT` a lost segment is an error and is not replaced by an empty one; `kFound`
  // keeps a failure from deleting the anchor.
  return map_segment(head, size, 0, Anchor::kFound) ? sect_cSuccess : sect_cError;
}

bool detach_section(sect_sHead& head) {
  const bool detached = shmdt(head.base) == 0;
  head.base = nullptr;
  head.size = 0;
  head.flags &= ~sect_mHead_mapped;
  return detached;
}

bool remove_section(const char* anchor) {
  // The key comes from the file, so the segment is looked up while the file is there.
  // `posix_sem_unlink` deletes the file only if it finds a semaphore; for a section without a
  // lock, the plain `unlink` does it.
  if (const int id = get_segment(anchor, 0, 0); id != -1) shmctl(id, IPC_RMID, nullptr);
  return posix_sem_unlink(anchor) == 0 || unlink(anchor) == 0;
}

bool is_initialized(const sect_sMutex& lock) {
  return std::atomic_ref(const_cast<orv_tInt32&>(lock.initialized)).load(std::memory_order_acquire) == 1;
}

}  // namespace orv::shm
