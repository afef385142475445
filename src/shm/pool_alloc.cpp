// Allocating and freeing in a pool: first fit in dynamic segments, lookaside lists, and named segments.
#include <algorithm>
#include <cstring>
#include <span>

#include "base/codes.h"
#include "base/status.h"
#include "base/text.h"
#include "shm/pool.h"
#include "shm/pool_segment.h"

using namespace orv;
using namespace orv::shm;

namespace {

/// What freed memory is filled with, so that a stale use shows.
constexpr int kFreedFill = 0x55;

/// An entry of an attached segment.
struct Item {
  pool_sSegment* segment = nullptr;  ///< Null for no item.
  pool_tOffset offset = 0;

  // Offsets count 8-byte units from the start of the segment, and the 16-byte header takes the
  // first two units of an item.
  pool_sEntry& entry() const { return *entry_at(*segment, offset); }
  void* data() const { return &entry() + 1; }
  size_t data_size() const { return (entry().size - kHeaderUnits) * pool_cDataSize; }
  pool_tOffset end() const { return offset + static_cast<pool_tOffset>(entry().size); }
  // Refers to the data, not the header: an item at unit 10 of segment 0 has the reference (10 + 2)
  // * 8 = 96.
  pool_tRef reference() const { return Place{segment, (offset + kHeaderUnits) * pool_cDataSize}.reference(); }
};

std::span<pool_sList> lookaside_lists(pool_sHead& pool) { return {pool.gphp->la, pool.gphp->la_idx}; }

/// Takes a free entry of `units` into `fragmax` and `fragmaxcnt`.
void note_free_entry(pool_sGsegment& descriptor, orv_tUInt64 units) {
  // A larger entry starts the count anew, an equal one adds to it and a smaller one changes
  // nothing. With free entries of 6, 9 and 9 units, `fragmax` is 9 and `fragmaxcnt` is 2.
  if (units > descriptor.fragmax) {
    descriptor.fragmax = units;
    descriptor.fragmaxcnt = 1;
  } else if (units == descriptor.fragmax) {
    ++descriptor.fragmaxcnt;
  }
}

// Walks the whole free list, so `carve` calls it only when the last entry of the largest size has
// gone. An empty list leaves `fragmax` at 0, and no request is then sent to this segment.
void recount_largest(const pool_sSegment& segment) {
  pool_sGsegment& descriptor = *segment.gpsp;
  descriptor.fragmax = 0;
  descriptor.fragmaxcnt = 1;
  for (pool_tOffset at = descriptor.freeroot.next; at != pool_cNOffset; at = entry_at(segment, at)->next) {
    note_free_entry(descriptor, entry_at(segment, at)->size);
  }
}

/// The free entry, or the list's root, that comes before the first one of at least `units`.
pool_sEntry& before_first_fit(const pool_sSegment& segment, orv_tUInt64 units) {
  // The links run one way, so the caller needs the predecessor to unlink or replace the entry. The
  // caller must know from `fragmax` that a fit exists; a list without one contradicts the
  // descriptor and ends the process.
  for (pool_sEntry* before = &segment.gpsp->freeroot; before->next != pool_cNOffset;) {
    pool_sEntry* entry = entry_at(segment, before->next);
    if (entry->size >= units) return *before;
    before = entry;
  }
  kPoolModule.bugcheck(POOL__BUGCHECK, "");
}

/// Takes `units` off the front of the free entry after `before`.
Item carve(pool_sSegment& segment, pool_sEntry& before, orv_tUInt64 units) {
  pool_sGsegment& descriptor = *segment.gpsp;
  const Item item{&segment, before.next};
  pool_sEntry& entry = item.entry();
  const orv_tUInt64 available = entry.size;

  // A rest too small for a header cannot be a free entry, so the item keeps it. Taking 9 of 10
  // units gives all 10 away and the list loses an entry; taking 4 leaves a free entry of 6 units,
  // four units further on.
  if (const orv_tUInt64 rest = available - units; rest < kHeaderUnits) {
    before.next = entry.next;
    --descriptor.fragcnt;
  } else {
    entry.size = units;
    *entry_at(segment, item.end()) = {.next = entry.next, .size = rest};
    // The rest takes the old entry's place in the list, which keeps the address order and leaves
    // `fragcnt` as it was.
    before.next = item.end();
  }

  // By now `entry.size` is what was really taken, including a rest that was too small to split
  // off.
  descriptor.fragsize -= entry.size;
  // `available` is the size before the split, the one that was counted in `fragmaxcnt`. The rest
  // is always smaller than that, so it cannot be a new maximum.
  if (available == descriptor.fragmax && --descriptor.fragmaxcnt == 0) recount_largest(segment);
  return item;
}

// Decides by the shared descriptors alone and attaches a segment only once it is chosen, since
// another process may have added it.
pool_sSegment* segment_with_room(orv_tStatus* sts, pool_sHead& pool, orv_tUInt64 units) {
  pool_sSegment* segment = find_segment(pool, [units](const pool_sGsegment& descriptor) {
    return descriptor.type == pool_eSegType_dynamic && descriptor.fragmax >= units;
  });
  if (segment != nullptr) return ensure_attached(sts, pool, *segment) ? segment : nullptr;

  // The failure is caught in a local status so that `report_or_exit` can end the process when
  // `sts` is null. The named and lookaside calls hand their `sts` straight to `add_segment`
  // instead.
  orv_tStatus result = POOL__SUCCESS;
  segment = add_segment(&result, pool, std::max<orv_tUInt64>(units, pool.gphp->extendsize), pool_eSegType_dynamic);
  if (segment == nullptr) report_or_exit(sts, result);
  return segment;
}

Item take_first_fit(orv_tStatus* sts, pool_sHead& pool, orv_tUInt32 size) {
  // An empty item in the last two units of a segment would have its address outside the segment.
  const orv_tUInt64 room = item_units(std::max(size, 1U));

  pool_sSegment* segment = segment_with_room(sts, pool, room);
  if (segment == nullptr) return {};
  return carve(*segment, before_first_fit(*segment, room), item_units(size));
}

Item take_from_list(orv_tStatus* sts, pool_sHead& pool, pool_sList& list) {
  pool_sSegment& segment = pool.seg[list.seg];
  if (!ensure_attached(sts, pool, segment)) return {};

  const Item item{&segment, list.next};
  // Each item of the list was laid out with the same size, so another size here means that the
  // header was overwritten.
  kPoolModule.require(item.entry().size == item_units(list.size),
                      "entryUnits(lp->size + sizeof(pool_sEntry)) == ep->size");
  // The link must be read now: `allocate_item` replaces it with the item's reference.
  list.next = item.entry().next;
  return item;
}

Item take(orv_tStatus* sts, pool_sHead& pool, orv_tUInt32 size) {
  for (pool_sList& list : lookaside_lists(pool)) {
    // A list that has run empty is passed over, and the item then comes from a dynamic segment.
    // Freeing goes by the segment's type and not by the size, so such an item returns to where it
    // came from.
    if (list.size == size && list.next != pool_cNOffset) return take_from_list(sts, pool, list);
  }
  return take_first_fit(sts, pool, size);
}

Item allocate_item(orv_tStatus* sts, pool_sHead& pool, orv_tUInt32 size) {
  const Item item = take(sts, pool, size);
  if (item.segment == nullptr) return item;

  // Clears all the units of the item, including the padding beyond `size`.
  std::memset(item.data(), 0, item.data_size());
  // The item's own reference marks it as allocated; `is_allocated` looks for it before anything is
  // freed.
  item.entry().next = static_cast<pool_tOffset>(item.reference());
  ++item.segment->gpsp->alloccnt;
  return item;
}

/// The first link of the free list that takes the items of `segment`.
pool_tOffset& free_list_of(pool_sHead& pool, const pool_sSegment& segment) {
  // Lookaside items hang on the list in the pool's header, dynamic ones on the root in their
  // segment's descriptor.
  pool_sGsegment& descriptor = *segment.gpsp;
  return descriptor.type == pool_eSegType_lookaside ? pool.gphp->la[descriptor.la_idx].next : descriptor.freeroot.next;
}

bool is_on_free_list(pool_sHead& pool, const Item& item) {
  for (pool_tOffset at = free_list_of(pool, *item.segment); at != pool_cNOffset;) {
    if (at == item.offset) return true;
    at = entry_at(*item.segment, at)->next;
  }
  return false;
}

bool is_allocated(pool_sHead& pool, const Item& item) {
  const pool_sEntry& entry = item.entry();
  const orv_tUInt64 segment_units = item.segment->gpsp->size / pool_cDataSize;
  // Freeing an item puts a list link in place of its reference, so a second free normally fails
  // here.
  if (static_cast<pool_tRef>(entry.next) != item.reference()) return false;
  // The size may be arbitrary data if the address was not an item's. Comparing it with the units
  // left in the segment avoids a sum that could overflow.
  if (entry.size < kHeaderUnits || entry.size > segment_units - item.offset) return false;

  // Early in segment 0 a reference is a small number, which a free entry's link can happen to equal.
  const bool could_be_link = item.reference() < segment_units;
  return !(could_be_link && is_on_free_list(pool, item));
}

void absorb_next_if_adjacent(const Item& item) {
  pool_sEntry& entry = item.entry();
  // The end of the list, -1, never equals an end offset, so the last entry stops here.
  if (entry.next != item.end()) return;

  pool_sEntry* next = entry_at(*item.segment, entry.next);
  entry = {.next = next->next, .size = entry.size + next->size};
  // The swallowed header is now inside a free entry. It is overwritten only after its link and
  // size have been read.
  std::memset(next, kFreedFill, sizeof *next);

  --item.segment->gpsp->fragcnt;
  // Neither part needs to be taken out of `fragmaxcnt`: if one of them had the largest size, the
  // sum exceeds it and the count starts again at 1.
  note_free_entry(*item.segment->gpsp, entry.size);
}

void return_to_dynamic_segment(const Item& item) {
  pool_sGsegment& descriptor = *item.segment->gpsp;

  // Stays -1 if the item becomes the first free entry. Its predecessor is then the root, which is
  // no memory of the segment and cannot be merged.
  pool_tOffset previous = pool_cNOffset;
  pool_sEntry* before = &descriptor.freeroot;
  while (before->next != pool_cNOffset && before->next < item.offset) {
    previous = before->next;
    before = entry_at(*item.segment, previous);
  }
  item.entry().next = before->next;
  before->next = item.offset;

  ++descriptor.fragcnt;
  descriptor.fragsize += item.entry().size;
  note_free_entry(descriptor, item.entry().size);

  // Both merges rely on the item being linked and counted already. With units 0 to 3 and 10 to 15
  // free, freeing 4 to 9 brings `fragcnt` from 2 to 3, and the merges bring it to 1: one entry of
  // 16 units at 0. `fragsize` goes from 10 to 16 and is not touched by merging.
  absorb_next_if_adjacent(item);
  if (previous != pool_cNOffset) absorb_next_if_adjacent({item.segment, previous});
}

// Puts the item at the front without merging, so the item freed last is allocated next.
void return_to_list(pool_tOffset& list, const Item& item) {
  item.entry().next = list;
  list = item.offset;
}

/// Frees the item whose data is at `place`, in an attached segment or nowhere.
orv_tStatus free_item(pool_sHead& pool, const Place& place) {
  if (place.segment == nullptr) return POOL__NOMARK;
  pool_sGsegment& descriptor = *place.segment->gpsp;
  if (descriptor.type == pool_eSegType_named) return POOL__FREENAMED;
  // The data of an item has a whole header before it and starts on a unit; checking this first
  // keeps the header read below inside the segment.
  if (place.offset < sizeof(pool_sEntry) || place.offset % pool_cDataSize != 0) return POOL__NOMARK;

  const Item item{place.segment, static_cast<pool_tOffset>(place.offset / pool_cDataSize - kHeaderUnits)};
  if (!is_allocated(pool, item)) return POOL__NOMARK;

  // Fills the data only. The header's size is still needed to put the item back.
  std::memset(item.data(), kFreedFill, item.data_size());
  --descriptor.alloccnt;
  if (descriptor.type == pool_eSegType_lookaside) {
    return_to_list(free_list_of(pool, *item.segment), item);
  } else {
    return_to_dynamic_segment(item);
  }
  return POOL__SUCCESS;
}

// `line` defaults to the line of the call, so a report carries the place in the public function
// and not one in here.
orv_tBoolean conclude(orv_tStatus* sts, orv_tStatus result, int line = __builtin_LINE()) {
  if (failed(result)) report_or_exit(sts, result, line);
  return ok(result);
}

void lay_out_items(const pool_sSegment& segment, orv_tUInt32 count, orv_tUInt64 units) {
  const auto step = static_cast<pool_tOffset>(units);
  // Three items of 5 units start at 0, 5 and 10 and hold the links 5, 10 and -1.
  for (pool_tOffset index = 0; index < count; ++index) {
    *entry_at(segment, index * step) = {.next = index + 1 < count ? (index + 1) * step : pool_cNOffset, .size = units};
  }
}

void open_lookaside_list(pool_sGhead& header, const pool_sSegment& segment, orv_tUInt32 count, orv_tUInt32 size) {
  pool_sGsegment& descriptor = *segment.gpsp;
  descriptor.la_size = size;
  descriptor.la_idx = header.la_idx;
  descriptor.fragcnt = count;
  descriptor.freeroot = {.next = 0, .size = item_units(size)};

  lay_out_items(segment, count, item_units(size));
  header.la[header.la_idx] = {.size = size, .seg = segment.seg, .next = 0};
  // `lookaside_lists` shows only the lists below `la_idx`, so the new one counts from here on.
  ++header.la_idx;
}

}  // namespace

void* pool_Alloc(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size) {
  const Item item = allocate_item(sts, *php, size);
  return item.segment != nullptr ? item.data() : nullptr;
}

pool_tRef pool_RefAlloc(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size) {
  // A failed allocation also goes through `reference`, with a null segment.
  return allocate_item(sts, *php, size).reference();
}

orv_tBoolean pool_Free(orv_tStatus* sts, pool_sHead* php, void* p) {
  if (p == nullptr) return conclude(sts, POOL__NULLADDR);

  orv_tStatus located = POOL__SUCCESS;
  const Place place = locate(&located, *php, p);
  return conclude(sts, ok(located) ? free_item(*php, place) : located);
}

orv_tBoolean pool_FreeReference(orv_tStatus* sts, pool_sHead* php, pool_tRef r) {
  if (r == pool_cNRef) return conclude(sts, POOL__NULLREF);

  const Place place = locate(*php, r);
  // The reference may come from another process and lead into a segment that this one has not
  // attached yet; `free_item` reads the item's header and needs it mapped.
  if (place.segment != nullptr && !ensure_attached(sts, *php, *place.segment)) return false;
  return conclude(sts, free_item(*php, place));
}

void* pool_AllocNamedSegment(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 size, const char* name) {
  // Cut to what the descriptor can hold, for the search as well as for storing. Otherwise a longer
  // name would never match its stored form, and each call would make another segment.
  const std::string_view stored_name = std::string_view(name).substr(0, sizeof(orv_tFileName) - 1);
  pool_sSegment* segment = find_segment(*php, [stored_name](const pool_sGsegment& descriptor) {
    return descriptor.type == pool_eSegType_named && text_of(descriptor.name) == stored_name;
  });
  // An existing segment is returned as it is, with its contents; `size` counts only when the
  // segment is made.
  if (segment != nullptr) return ensure_attached(sts, *php, *segment) ? segment->base : nullptr;

  segment = add_segment(sts, *php, units_of(size), pool_eSegType_named);
  if (segment == nullptr) return nullptr;

  std::memset(segment->base, 0, size);
  copy_text(segment->gpsp->name, stored_name);
  return segment->base;
}

orv_tBoolean pool_AllocLookasideSegment(orv_tStatus* sts, pool_sHead* php, orv_tUInt32 count, orv_tUInt32 size) {
  // Looking for the size comes before the limit is checked, so a size that has its list succeeds
  // even when all four are in use.
  for (const pool_sList& list : lookaside_lists(*php)) {
    if (list.size == size) return ensure_attached(sts, *php, php->seg[list.seg]);
  }
  if (php->gphp->la_idx == pool_cLists) return report(sts, POOL__NOLIST, false);

  // A spare unit keeps the address of the last empty item inside the segment.
  const orv_tUInt64 spare = size == 0 && count > 0 ? 1 : 0;
  const pool_sSegment* segment = add_segment(sts, *php, count * item_units(size) + spare, pool_eSegType_lookaside);
  if (segment == nullptr) return false;

  open_lookaside_list(*php->gphp, *segment, count, size);
  return true;
}
