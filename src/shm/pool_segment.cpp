// A pool's directory: creating and attaching the pool and its segments, and finding places in them.
#include "shm/pool_segment.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "base/codes.h"
#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"

using namespace orv;
using namespace orv::shm;

namespace {

/// What the 32-bit `size` of a descriptor can hold.
constexpr orv_tUInt64 kMaxSegmentUnits = std::numeric_limits<orv_tUInt32>::max() / pool_cDataSize;

// A process attaches a pool before it can take the lock that lies in it, so the two fields that tell it what is
// complete are written last and read first.
void publish(orv_tUInt32& field, orv_tUInt32 value) { std::atomic_ref(field).store(value, std::memory_order_release); }

/// Cut to a file name, which keeps all of the anchor.
SectionName segment_path(const char* pool_name, orv_tUInt32 generation) {
  SectionName path;
  // Generation 26 of a pool "abc" gives "abc001a". The four digits are a minimum, so numbers above
  // ffff just get longer.
  format_text(path.text, "%s%4.4x", pool_name, generation);
  return path;
}

// The base is stored before the generation is published, because threads without the lock take a
// matching generation as leave to use the base.
void mark_attached(pool_sSegment& segment, orv_tUInt32 generation) {
  segment.base = static_cast<char*>(segment.sect.base);
  publish(segment.generation, generation);
}

orv_tStatus attach_segment(const pool_sHead& pool, pool_sSegment& segment) {
  const pool_sGsegment& descriptor = *segment.gpsp;
  const SectionName path = segment_path(pool.gphp->name, descriptor.generation);
  // The descriptor says that the segment is in use, so a missing section means a broken pool and
  // not an ordinary failure.
  if (!section_exists(path.c_str())) kPoolModule.bugcheck(POOL__NOTCREATED, "pool was not created");

  const orv_tStatus sts = attach_section(segment.sect, descriptor.size, path.c_str());
  if (ok(sts)) mark_attached(segment, descriptor.generation);
  return sts;
}

/// Scan threads convert references without the pool's lock, so several may come upon a new segment together.
orv_tStatus attach_once(const pool_sHead& pool, pool_sSegment& segment) {
  static std::recursive_mutex attaching;  // A bugcheck's exit handlers may come here again.
  const std::lock_guard lock(attaching);
  // Looks again under the mutex: another thread may have attached the segment while this one
  // waited, and a second attach would overwrite a section in use.
  if (segment.generation == 0) return attach_segment(pool, segment);
  // A slot attached under another generation than the descriptor's is not mapped anew; the caller
  // gets a failure.
  return segment.generation == segment.gpsp->generation ? sect_cSuccess : POOL__REMAPNYI;
}

pool_sSegment* first_free_slot(pool_sHead& pool) {
  const auto slot = std::ranges::find(pool.gphp->seg, 0U, &pool_sGsegment::generation);
  // The shared directory and the handle's slots run in parallel, so the index found in one serves
  // for the other.
  return slot == std::end(pool.gphp->seg) ? nullptr : &pool.seg[slot - pool.gphp->seg];
}

// Counts are in units but size is in bytes; the limit in add_segment keeps the product within 32
// bits. The generation is left out on purpose of order: the segment must not look used until
// add_segment publishes it.
void describe_as_free(pool_sGsegment& descriptor, orv_tUInt32 units, pool_eSegType type) {
  descriptor.type = type;
  descriptor.size = units * pool_cDataSize;
  descriptor.freeroot.next = 0;
  descriptor.alloccnt = 0;
  descriptor.fragcnt = 1;
  descriptor.fragmax = units;
  descriptor.fragmaxcnt = 1;
  descriptor.fragsize = units;
}

// The pointers lead into this process's own mapping of the header, so they are set at each attach,
// before a descriptor is read through a slot.
void bind_slots(pool_sHead& pool) {
  for (orv_tUInt32 index = 0; index < pool_cSegs; ++index) {
    pool.seg[index].seg = index;
    pool.seg[index].gpsp = &pool.gphp->seg[index];
  }
}

/// A size that the header cannot hold must stay too big, not wrap to a small one.
orv_tUInt32 saturated_units(size_t bytes) {
  return std::min<orv_tUInt64>(units_of(bytes), std::numeric_limits<orv_tUInt32>::max());
}

orv_tStatus set_up_new_pool(pool_sHead& pool, const char* name, size_t initsize, size_t extendsize) {
  pool_sGhead& header = *pool.gphp;
  copy_text(header.name, name);
  header.initsize = saturated_units(initsize);
  header.extendsize = saturated_units(extendsize);
  header.generation = 1;
  for (orv_tUInt32 index = 0; index < pool_cSegs; ++index) header.seg[index].seg = index;

  orv_tStatus sts = sect_cSuccess;
  // The first segment gets the larger of the two sizes. With an initsize of 0 the pool starts
  // without a segment.
  if (initsize != 0) add_segment(&sts, pool, std::max(header.initsize, header.extendsize), pool_eSegType_dynamic);
  // Comes last, as attach_existing_pool takes this mark as proof that the header and the first
  // segment are complete.
  if (ok(sts)) publish(header.created, pool_cCreated);
  return sts;
}

orv_tStatus attach_existing_pool(pool_sHead& pool) {
  if (published(pool.gphp->created) != pool_cCreated) return POOL__NOTCREATED;

  for (pool_sSegment& segment : pool.seg) {
    // add_segment takes the first free slot, so a generation of 0 ends the used ones. Segments
    // added later are attached on demand by ensure_attached.
    if (published(segment.gpsp->generation) == 0) break;
    if (const orv_tStatus sts = attach_segment(pool, segment); failed(sts)) return sts;
  }
  return sect_cSuccess;
}

void detach_pool(pool_sHead& pool) {
  for (pool_sSegment& segment : pool.seg) {
    if (segment.generation != 0) detach_section(segment.sect);
  }
  detach_section(pool.sect);
  // Must follow the detaching, which needs the sections and generations wiped here. The zeroed
  // handle can go to pool_Create again.
  std::memset(&pool, 0, sizeof pool);
}

orv_tStatus create_or_attach(pool_sHead& pool, const char* name, size_t initsize, size_t extendsize) {
  orv_tStatus sts = sect_cSuccess;
  orv_tBoolean created = false;
  if (sect_Alloc(&sts, &created, &pool.sect, sizeof(pool_sGhead), name, sect_mFlags_Create) == nullptr) return sts;

  pool.gphp = static_cast<pool_sGhead*>(pool.sect.base);
  bind_slots(pool);

  sts = created ? set_up_new_pool(pool, name, initsize, extendsize) : attach_existing_pool(pool);
  if (failed(sts)) {
    // Only the process that created the section removes it, as others may be using an existing
    // one. The name is gone once detach_pool has run.
    if (created) remove_section(pool.sect.name);
    detach_pool(pool);
    return sts;
  }

  pool.created = pool_cCreated;
  return sts;
}

Place place_in(pool_sSegment& segment, const void* address) {
  const orv_tUInt32 generation = published(segment.generation);
  // Without a matching generation the base cannot be used, so such a segment counts as not holding
  // the address.
  if (generation == 0 || generation != published(segment.gpsp->generation)) return {};

  // An address below the base wraps to an offset beyond every size.
  const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(segment.base);
  return offset < segment.sect.size ? Place{&segment, offset} : Place{};
}

// Prints the shared descriptor first and this process's view last, so a segment not attached here
// shows by its local gen of 0.
void dump_segment(const pool_sSegment& segment) {
  const pool_sGsegment& shared = *segment.gpsp;
  const orv_tUInt32 index = segment.seg;

  errh_Error("%s", std::string(74, '-').c_str());
  errh_Error("[%d]      : gpsp = %d, psp = %d", index, &shared, &segment);
  errh_Error("[%d]      : size = %d, gen = %d, allo = %d, type = %d, seg = %d", index, shared.size, shared.generation,
             shared.alloccnt, shared.type, shared.seg);
  errh_Error("[%d] frag : cnt = %d, max = %d, maxcnt = %d, size = %d", index, shared.fragcnt, shared.fragmax,
             shared.fragmaxcnt, shared.fragsize);
  errh_Error("[%d] local: sect = %d, base = %d, gpsp = %d, gen = %d, seg = %d", index, &segment.sect, segment.base,
             segment.gpsp, segment.generation, segment.seg);
}

}  // namespace

namespace orv::shm {

bool ensure_attached(orv_tStatus* sts, const pool_sHead& pool, pool_sSegment& segment) {
  // The usual case, which takes no mutex: a matching generation was published after the base was
  // stored.
  if (published(segment.generation) == published(segment.gpsp->generation)) return true;

  const orv_tStatus result = attach_once(pool, segment);
  // Without a status this ends the process, so false is returned only to callers that gave one.
  if (failed(result)) report_or_exit(sts, result);
  return ok(result);
}

pool_sSegment* add_segment(orv_tStatus* sts, pool_sHead& pool, orv_tUInt64 units, pool_eSegType type) {
  // Tested before the multiplication below, whose result must fit the descriptor's 32-bit size.
  if (units > kMaxSegmentUnits) return report(sts, POOL__TOOBIG, nullptr);
  pool_sSegment* segment = first_free_slot(pool);
  if (segment == nullptr) return report(sts, POOL__NOSLOT, nullptr);

  pool_sGhead& header = *pool.gphp;
  const SectionName path = segment_path(header.name, header.generation);
  orv_tStatus result = sect_cSuccess;
  orv_tBoolean created = false;
  sect_Alloc(&result, &created, &segment->sect, units * pool_cDataSize, path.c_str(), sect_mFlags_Create);
  if (failed(result)) return report(sts, result, nullptr);
  // The pool has not handed out this generation yet, so a section already there is not its own and
  // must not be overwritten.
  if (!created) kPoolModule.bugcheck(POOL__ALLREXIST, "");

  // The segment gets the number that is in its path, and the header moves on: the first takes 1
  // and leaves 2. The failures returned above use up no number.
  mark_attached(*segment, header.generation++);
  describe_as_free(*segment->gpsp, units, type);
  // This is the one free entry that describe_as_free has counted. It lies at offset 0, where
  // freeroot.next leads.
  if (type == pool_eSegType_dynamic) *entry_at(*segment, 0) = {.next = pool_cNOffset, .size = units};
  // Other processes may attach as soon as they see the generation, so the descriptor and the free
  // entry must be complete by now.
  publish(segment->gpsp->generation, segment->generation);
  return segment;
}

Place locate(orv_tStatus* sts, pool_sHead& pool, const void* address) {
  // Conversions come in runs on one record, so this keeps their cost from growing with the pool. Threads that convert
  // at once may each leave their own here.
  const std::atomic_ref recent(pool.recent);
  // The index is only a hint: place_in tests the address itself, and a stale hint just costs the
  // walk below. Relaxed order is therefore enough.
  if (const Place place = place_in(pool.seg[recent.load(std::memory_order_relaxed)], address); place.segment != nullptr)
    return place;

  for (pool_sSegment& segment : pool.seg) {
    // A failed attach ends the search too, so an address in a later segment then counts as outside
    // the pool.
    if (published(segment.gpsp->generation) == 0 || !ensure_attached(sts, pool, segment)) break;

    if (const Place place = place_in(segment, address); place.segment != nullptr) {
      recent.store(segment.seg, std::memory_order_relaxed);
      return place;
    }
  }
  return {};
}

Place locate(pool_sHead& pool, pool_tRef r) {
  const auto [seg, offs] = pool_uRefBits::of(r);
  const pool_sGsegment& descriptor = pool.gphp->seg[seg];
  // Reads the shared descriptor alone, which is why an unattached segment can be checked. Both
  // offs and size are in bytes.
  if (descriptor.generation == 0 || offs >= descriptor.size) return {};
  return {&pool.seg[seg], offs};
}

void* attach_and_resolve(orv_tStatus* sts, pool_sHead* php, pool_tRef r) {
  const Place place = locate(*php, r);
  // The reference is checked before anything is mapped, so a bad one attaches no segment.
  if (place.segment == nullptr) {
    report_or_exit(sts, POOL__BADOFFS);
    return nullptr;
  }
  return ensure_attached(sts, *php, *place.segment) ? place.segment->base + place.offset : nullptr;
}

void remove_pool(const char* name) {
  if (!remove_section(anchor_of(name).c_str())) return;

  // Segment files are numbered from 1. With three of them the loop removes 1, 2 and 3 and stops
  // when 4 is not there.
  orv_tUInt32 generation = 1;
  while (remove_section(anchor_of(segment_path(name, generation)).c_str())) ++generation;
}

}  // namespace orv::shm

pool_sHead* pool_Create(orv_tStatus* sts, pool_sHead* php, const char* name, size_t initsize, size_t extendsize) {
  // A handle from the caller must be zeroed before its first use, because its created mark and
  // slot generations are read before they are set.
  auto* pool = php != nullptr ? php : static_cast<pool_sHead*>(std::calloc(1, sizeof(pool_sHead)));
  if (pool == nullptr) return report(sts, POOL__INSVIRMEM, nullptr);
  if (pool->created == pool_cCreated) return report(sts, POOL__ALLRMAPPED, nullptr);

  const orv_tStatus result = create_or_attach(*pool, name, initsize, extendsize);
  if (ok(result)) return report(sts, result, pool);

  // Only a handle allocated here is freed; one passed in stays with the caller.
  if (php == nullptr) std::free(pool);
  return report(sts, result, nullptr);
}

pool_tRef pool_Reference(orv_tStatus* sts, pool_sHead* php, const void* adrs) {
  return locate(sts, *php, adrs).reference();
}

pool_tRef pool_InPool(orv_tStatus* sts, pool_sHead* php, const void* adrs, orv_tUInt32 size) {
  const Place place = locate(sts, *php, adrs);
  // The whole range must lie in one segment: at offset 4000 of 4096 bytes, a size of 96 fits and
  // 97 does not. The sum has 64 bits and cannot wrap.
  const bool fits = place.segment != nullptr && place.offset + size <= place.segment->gpsp->size;
  return fits ? place.reference() : pool_cNRef;
}

// An item's header holds its reference, but may be read only once the segment is known, which gives the answer too.
pool_tRef pool_ItemReference(orv_tStatus* sts, pool_sHead* php, const void* p) { return pool_Reference(sts, php, p); }

void pool_Dump(orv_tStatus*, const pool_sHead* php) {
  const pool_sGhead& header = *php->gphp;
  errh_Error("pooldump: gen = %d, isize = %d, esize = %d, name = %s", header.generation, header.initsize,
             header.extendsize, header.name);

  for (const pool_sSegment& segment : php->seg) {
    // Asks the descriptor and goes through all slots, so segments that this process has not
    // attached are printed too.
    if (segment.gpsp->generation != 0) dump_segment(segment);
  }
}
