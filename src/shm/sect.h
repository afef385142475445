// Named sections of shared memory and their locks. A section is a System V segment whose key comes from an empty
// anchor file; the file's name is the section's path, "_" and the first three characters of ORV_BUS_ID.
#pragma once

#include <string>
#include <string_view>

#include "base/types.h"
#include "shm/semaphore.h"

// The statuses of this layer are plain numbers.
inline constexpr orv_tStatus sect_cSuccess = 1;
inline constexpr orv_tStatus sect_cError = 2;
inline constexpr orv_tStatus sect_cNotAttached = 4;

using sect_mHead = orv_tBitMask;
inline constexpr sect_mHead sect_mHead_mapped = 1U << 0;

/// The `flags` of `sect_Alloc`.
using sect_mFlags = orv_tBitMask;
inline constexpr sect_mFlags sect_mFlags_Create = 1U << 0;  ///< Create the section if its anchor file is missing.

/// A section as one process sees it.
struct sect_sHead {
  void* base;
  orv_tUInt64 size;
  orv_tFileName name;  ///< Of the anchor file.
  sect_mHead flags;
};

/// Makes `sect_Alloc` replace a section that exists by a new one.
extern orv_tBoolean sect_must_create;

/// Attaches the section with the path `name` through `shp`; a null `shp` gives a new head, for the caller to `free`.
/// `*created` tells whether this call made the anchor file. An anchor file that has lost its segment gets a zero-filled
/// one, with `*created` 0. Null with `sect_cError` on failure; `sts` may be null.
sect_sHead* sect_Alloc(orv_tStatus* sts, orv_tBoolean* created, sect_sHead* shp, size_t size, const char* name,
                       sect_mFlags flags);

/// Marks the head as not attached; the memory stays mapped. False with `sect_cNotAttached` if it was not attached.
orv_tBoolean sect_Free(orv_tStatus* sts, sect_sHead* shp);

// The three lock calls end the process on failure when `sts` is null.

/// Creates the section's lock, free, and writes its handle to `mp`. Fails, leaving `mp` alone, if the lock exists.
orv_tBoolean sect_InitLock(orv_tStatus* sts, sect_sHead* shp, sect_sMutex* mp);

/// Takes the lock, which has no owner and is not recursive. The death of its holder frees it. If the lock has been
/// removed from the system, the process ends at once with exit code 255, without running exit handlers.
orv_tBoolean sect_Lock(orv_tStatus* sts, sect_sHead* shp, sect_sMutex* mp);

orv_tBoolean sect_Unlock(orv_tStatus* sts, sect_sHead* shp, sect_sMutex* mp);

namespace orv::shm {

/// The directory of the node's sections and pools: TMPDIR, or "/tmp/" where it is not set.
const char* node_directory();

/// Builds the path of one of the node's sections or pools: `node_directory()`, "/" and `file`. False if that leaves no
/// room for a pool's generation number and the bus suffix.
[[nodiscard]] bool make_node_path(orv_tFileName& path, const char* file);

/// A section's path or the name of its anchor, held without the heap so that a pool can grow when that has run out.
struct SectionName {
  orv_tFileName text{};

  const char* c_str() const { return text; }
  operator std::string_view() const { return text; }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const SectionName& name, std::string_view other) { return name.c_str() == other; }
};

/// The name of the anchor file of the section with `path`.
SectionName anchor_of(std::string_view path);

/// False if the section with `path` lacks its anchor file or its segment.
bool section_exists(const char* path);

/// Attaches a section that exists, whatever `sect_must_create` says. Gives the status.
orv_tStatus attach_section(sect_sHead& head, size_t size, const char* path);

/// Unmaps the section and marks the head as not attached. False if the system refuses.
bool detach_section(sect_sHead& head);

/// Removes the segment and the semaphore of `anchor` (see `anchor_of`), where they exist, and then the file. Needs no
/// attachment; processes that have one keep their memory. False if there was no such file, or it cannot be deleted.
bool remove_section(const char* anchor);

/// True once `sect_InitLock` has made `lock` usable, in whichever process.
bool is_initialized(const sect_sMutex& lock);

}  // namespace orv::shm
