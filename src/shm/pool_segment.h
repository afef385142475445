// What the files of the pool share: units, the segment directory, and the way a failure is reported.
#pragma once

#include "base/bugcheck.h"
#include "shm/pool.h"

namespace orv::shm {

inline constexpr Module kPoolModule{"rt_pool"};

inline constexpr orv_tUInt64 kHeaderUnits = sizeof(pool_sEntry) / pool_cDataSize;

constexpr orv_tUInt64 units_of(orv_tUInt64 bytes) { return bytes / pool_cDataSize + (bytes % pool_cDataSize != 0); }

/// The units that an item of `bytes` takes with its header.
constexpr orv_tUInt64 item_units(orv_tUInt64 bytes) { return kHeaderUnits + units_of(bytes); }

inline pool_sEntry* entry_at(const pool_sSegment& segment, pool_tOffset offset) {
  return reinterpret_cast<pool_sEntry*>(segment.base + offset * pool_cDataSize);
}

/// Stores the failure `code`; without a place for it, ends the process.
inline void report_or_exit(orv_tStatus* sts, orv_tStatus code, int line = __builtin_LINE()) {
  if (sts == nullptr) kPoolModule.bugcheck(code, "", line);
  *sts = code;
}

/// The first segment in use whose descriptor satisfies `wanted`, attached or not; null if there is none.
template <class Predicate>
pool_sSegment* find_segment(pool_sHead& pool, Predicate wanted) {
  for (const pool_sGsegment& descriptor : pool.gphp->seg) {
    if (descriptor.generation == 0) break;
    if (wanted(descriptor)) return &pool.seg[&descriptor - pool.gphp->seg];
  }
  return nullptr;
}

/// Makes a segment in use reachable from this process. Reports a failure with `report_or_exit`.
bool ensure_attached(orv_tStatus* sts, const pool_sHead& pool, pool_sSegment& segment);

/// Adds a segment of `units` in the first free slot, described as one free entry. Only a dynamic segment has that entry
/// written into it. Null with the reason in `sts`, if that is given.
pool_sSegment* add_segment(orv_tStatus* sts, pool_sHead& pool, orv_tUInt64 units, pool_eSegType type);

/// A byte of a segment. Unlike a reference it can tell the first byte of segment 0 from nothing.
struct Place {
  pool_sSegment* segment = nullptr;  ///< Null for an address outside the pool.
  orv_tUInt64 offset = 0;

  pool_tRef reference() const {
    return segment == nullptr ? pool_cNRef : pool_uRefBits{segment->seg, offset}.reference();
  }
};

/// Finds `address`, attaching segments on the way. Reports a failed attach with `report_or_exit`.
Place locate(orv_tStatus* sts, pool_sHead& pool, const void* address);

/// Finds what `r` leads to, without attaching it.
Place locate(pool_sHead& pool, pool_tRef r);

}  // namespace orv::shm
