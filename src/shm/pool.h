// Pools: heaps in shared memory that grow by whole sections, and the references that stand for pointers into them.
//
// A pool has no lock. Every call runs under the lock of the structure that owns the pool, except that any thread may
// convert between the reference and the address of an item that stays in place.
// The calls write `*sts` only on failure. With a null `sts` a failure ends the process, except where noted.
#pragma once

#include <atomic>

#include "base/types.h"
#include "shm/sect.h"

/// A place in a pool, the same in every process: a segment's index above a byte offset of `pool_cOffsetBits` bits.
using pool_tRef = orv_tUInt64;

/// A place in a segment, in units of `pool_cDataSize` bytes.
using pool_tOffset = orv_tInt64;

inline constexpr pool_tRef pool_cNRef = 0;
inline constexpr pool_tOffset pool_cNOffset = -1;
inline constexpr int pool_cOffsetBits = 54;
inline constexpr orv_tUInt32 pool_cDataSize = 8;
inline constexpr orv_tUInt32 pool_cSegs = 1024;
inline constexpr orv_tUInt32 pool_cLists = 4;
inline constexpr orv_tUInt32 pool_cCreated = 4711;

/// A reference taken apart.
struct pool_uRefBits {
  orv_tUInt32 seg;
  orv_tUInt64 offs;  ///< In bytes.

  static constexpr pool_uRefBits of(pool_tRef r) {
    return {static_cast<orv_tUInt32>(r >> pool_cOffsetBits), r & ((pool_tRef{1} << pool_cOffsetBits) - 1)};
  }
  constexpr pool_tRef reference() const { return pool_tRef{seg} << pool_cOffsetBits | offs; }
};

/// Precedes every item of a dynamic or lookaside segment.
struct pool_sEntry {
  pool_tOffset next;  ///< Free: unit offset of the next free entry, or -1. Allocated: the item's own reference.
  orv_tUInt64 size;   ///< In units, this header included.
};
static_assert(sizeof(pool_sEntry) == 16 && offsetof(pool_sEntry, size) == 8);

/// The free items of a lookaside segment.
struct pool_sList {
  orv_tUInt32 size;  ///< Of an item, in bytes.
  orv_tUInt32 seg;
  pool_tOffset next;
};
static_assert(sizeof(pool_sList) == 16 && offsetof(pool_sList, next) == 8);

enum pool_eSegType : orv_tUInt32 {
  pool_eSegType_dynamic = 1,    ///< Items of any size, first fit.
  pool_eSegType_lookaside = 2,  ///< Items of one size.
  pool_eSegType_named = 3,      ///< Taken whole, and found again by name.
};

/// The shared descriptor of a segment.
struct pool_sGsegment {
  pool_sEntry freeroot;    ///< Heads the free entries of a dynamic segment, which are in address order.
  orv_tUInt32 size;        ///< In bytes.
  orv_tUInt32 generation;  ///< The number in its section's name; 0 while the slot is free.
  orv_tUInt32 alloccnt;    ///< Items allocated and not freed.
  orv_tUInt32 fragcnt;     ///< Free entries.
  orv_tUInt32 fragmax;     ///< Units of the largest free entry.
  orv_tUInt32 fragmaxcnt;  ///< Free entries of that size.
  orv_tUInt32 fragsize;    ///< Free units in all.
  orv_tUInt32 seg;         ///< The slot's own index.
  pool_eSegType type;
  orv_tFileName name;   ///< Named: its name.
  orv_tUInt32 la_size;  ///< Lookaside: bytes of an item.
  orv_tUInt32 la_idx;   ///< Lookaside: the index of its list.
  orv_tUInt32 next_la_seg;
};
static_assert(sizeof(pool_sGsegment) == 520 && offsetof(pool_sGsegment, size) == 16 &&
              offsetof(pool_sGsegment, type) == 48 && offsetof(pool_sGsegment, la_size) == 508);

/// The header section of a pool.
struct pool_sGhead {
  orv_tUInt32 created;     ///< `pool_cCreated` once the creator is done.
  orv_tUInt32 generation;  ///< Of the next new segment.
  orv_tUInt32 initsize;    ///< In units.
  orv_tUInt32 extendsize;  ///< The least size of a new dynamic segment, in units.
  orv_tFileName name;
  orv_tUInt32 la_idx;  ///< Lookaside lists in use.
  pool_sList la[pool_cLists];
  pool_sGsegment seg[pool_cSegs];  ///< Used in index order and never given back.
};
static_assert(sizeof(pool_sGhead) == 533024 && offsetof(pool_sGhead, la_idx) == 472 &&
              offsetof(pool_sGhead, la) == 480 && offsetof(pool_sGhead, seg) == 544);

/// A segment as one process sees it.
struct pool_sSegment {
  sect_sHead sect;
  char* base;
  pool_sGsegment* gpsp;
  orv_tUInt32 generation;  ///< 0 until this process has attached it.
  orv_tUInt32 seg;
};

/// A pool as one process sees it; all zero before `pool_Create`. Half a megabyte: not for the stack.
struct pool_sHead {
  sect_sHead sect;
  orv_tUInt32 created;  ///< `pool_cCreated` while attached.
  pool_sGhead* gphp;
  pool_sSegment seg[pool_cSegs];
  orv_tUInt32 recent;  ///< The segment in which an address was last found.
};

/// Attaches the pool with the path `name` through `php`, creating it if it is missing; the sizes, in bytes, count only
/// then. A null `php` gives a new handle, for the caller to `free`. Writes 1 to `*sts` on success. Null with
/// `POOL__ALLRMAPPED`, `POOL__NOTCREATED` (its creator has not finished), `POOL__TOOBIG`, `POOL__INSVIRMEM` or
/// `sect_cError`; these do not end the process.
pool_sHead* pool_Create(orv_tStatus* sts, pool_sHead* php, const char* name, size_t initsize, size_t extendsize);

/// A zero-filled item, aligned to 8 bytes. Adds a segment if none has room. Null with `POOL__TOOBIG`, `POOL__NOSLOT` or
/// `sect_cError`.
void* pool_Alloc(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size);

/// As `pool_Alloc`, but gives the item's reference, or `pool_cNRef`.
pool_tRef pool_RefAlloc(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size);

/// False with `POOL__NULLADDR`, `POOL__FREENAMED`, or `POOL__NOMARK` for anything else that is not an allocated item.
orv_tBoolean pool_Free(orv_tStatus* sts, pool_sHead* php, void* p);

/// As `pool_Free`; the null reference gives `POOL__NULLREF`.
orv_tBoolean pool_FreeReference(orv_tStatus* sts, pool_sHead* php, pool_tRef r);

/// The segment called `name`, made zero-filled if there is none. It is never freed. A failure to make it does not end
/// the process.
void* pool_AllocNamedSegment(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size, const char* name);

/// Sets `count` items of `size` bytes aside, to be allocated and freed in constant time; true also if that size has its
/// list already. False with `POOL__NOLIST` for a fifth size. A failure to make it does not end the process.
orv_tBoolean pool_AllocLookasideSegment(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 count, orv_tUInt32 size);

/// The reference of any address in the pool; `pool_cNRef`, and no status, for one outside it.
pool_tRef pool_Reference(orv_tStatus* sts, pool_sHead* php, const void* adrs);

/// As `pool_Reference`, if all `size` bytes from `adrs` lie in one segment.
pool_tRef pool_InPool(orv_tStatus* sts, pool_sHead* php, const void* adrs, orv_tUInt32 size);

/// The reference of the item at `p`; of any other address, what `pool_Reference` gives.
pool_tRef pool_ItemReference(orv_tStatus* sts, pool_sHead* php, const void* p);

/// Logs the pool's directory.
void pool_Dump(orv_tStatus* sts, const pool_sHead* php);

namespace orv::shm {

/// The slow path of `pool_Address`: attaches the segment, or refuses the reference.
void* attach_and_resolve(orv_tStatus* sts, pool_sHead* php, pool_tRef r);

}  // namespace orv::shm

namespace orv::shm {

/// A segment's generation, in this process's view or in the shared one. Whoever attaches or adds a segment writes it
/// last, so a thread that reads it first, without the pool's lock, then sees the base and size that go with it.
inline orv_tUInt32 published(const orv_tUInt32& generation) {
  return std::atomic_ref(const_cast<orv_tUInt32&>(generation)).load(std::memory_order_acquire);
}

/// The address of `r` if this process has its segment attached as it is now, else null. It attaches, reports and ends
/// nothing, so it may be given anything: for a hint such as a prefetch.
inline void* attached_address(const pool_sHead* php, pool_tRef r) {
  const auto [seg, offs] = pool_uRefBits::of(r);
  const pool_sSegment& segment = php->seg[seg];
  const orv_tUInt32 generation = published(segment.generation);
  if (generation != 0 && generation == published(segment.gpsp->generation) && offs < segment.sect.size) [[likely]]
    return segment.base + offs;
  return nullptr;
}

}  // namespace orv::shm

/// The address of `r` in this process. Null, and no status, for `pool_cNRef`; null with `POOL__BADOFFS` for a reference
/// that leads into no segment.
inline void* pool_Address(orv_tStatus* sts, pool_sHead* php, pool_tRef r) {
  if (r == pool_cNRef) return nullptr;

  if (void* address = orv::shm::attached_address(php, r)) [[likely]]
    return address;
  return orv::shm::attach_and_resolve(sts, php, r);
}

namespace orv::shm {

/// `pool_Address`, typed: `auto* volume = shm::address<gdb_sVolume>(pool, object->l.vr);`
template <class Record>
Record* address(pool_sHead* php, pool_tRef r, orv_tStatus* sts = nullptr) {
  return static_cast<Record*>(pool_Address(sts, php, r));
}

/// `pool_Alloc`, typed. `size` is for records that end in an array.
template <class Record>
Record* allocate(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size = sizeof(Record)) {
  return static_cast<Record*>(pool_Alloc(sts, php, size));
}

/// Removes the header and the segments of the pool with the path `name` from the system, without attaching them.
void remove_pool(const char* name);

}  // namespace orv::shm
