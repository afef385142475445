/*
 * Drives the shared pool allocator through allocation, freeing, growth by segments, lookaside
 * lists, named segments and exhaustion. A reference holds the segment index from bit 54 upwards
 * and the byte offset below it, and many expected values are built that way. The heap check reads
 * entries, free list and counters straight from shared memory and compares them. Child processes
 * and second attachments show whether a mapping catches up with segments added elsewhere.
 */
#include "shm/pool.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <span>
#include <thread>

#include "base/bytes.h"
#include "tests/shm/shm_test.h"
#include "tests/support/heap_shortage.h"

namespace test {
namespace {

namespace fs = std::filesystem;

class Pool : public PoolTest {
 protected:
  char* alloc(orv_tUInt32 size) { return static_cast<char*>(pool_Alloc(nullptr, pool, size)); }
  const pool_sGsegment& segment(int index) const { return pool->gphp->seg[index]; }

  // The entry header lies directly in front of the item. Its size counts units of 8 bytes and
  // includes the header's own two units.
  static orv_tUInt64 units_of(const void* item) { return static_cast<const pool_sEntry*>(item)[-1].size; }

  static bool filled_with(char byte, const char* data, size_t size) {
    return std::all_of(data, data + size, [byte](char actual) { return actual == byte; });
  }

  /// Walks a dynamic segment entry by entry, and holds its free list and its statistics against what it finds.
  void check_heap(const pool_sSegment& walked) const {
    const pool_sGsegment& claimed = *walked.gpsp;
    std::vector<orv_tUInt64> free_sizes;
    orv_tUInt32 allocated = 0;
    orv_tUInt32 free_units = 0;
    // The free list runs in ascending order of offset, so one pass over the entries must meet its
    // members one after another. A list out of order leaves next_free behind the walk and fails
    // the check for -1 at the end.
    pool_tOffset next_free = claimed.freeroot.next;

    pool_tOffset at = 0;
    while (at * 8 < claimed.size) {
      const auto& entry = *reinterpret_cast<const pool_sEntry*>(walked.base + at * 8);
      // Two units are the header alone. Stopping here also keeps a damaged size of 0 from holding
      // the walk at the same place for good.
      ASSERT_GE(entry.size, 2U);
      const pool_tOffset end = at + entry.size;
      if (at == next_free) {
        ASSERT_NE(entry.next, end) << "free neighbours were not merged";
        next_free = entry.next;
        free_sizes.push_back(entry.size);
        free_units += entry.size;
      } else {
        // In an allocated entry, next holds the item's own reference as a mark. For an entry at
        // unit 4 of segment 0 that is 4 * 8 + 16 = 48.
        ASSERT_EQ(entry.next, (pool_tOffset{walked.seg} << 54) + at * 8 + 16);
        ++allocated;
      }
      at = end;
    }

    ASSERT_EQ(at * 8, claimed.size);
    ASSERT_EQ(next_free, -1);
    ASSERT_EQ(claimed.alloccnt, allocated);
    ASSERT_EQ(claimed.fragcnt, free_sizes.size());
    ASSERT_EQ(claimed.fragsize, free_units);
    ASSERT_EQ(claimed.fragmax, free_sizes.empty() ? 0 : std::ranges::max(free_sizes));
    // A segment without free entries keeps a fragmaxcnt of 1 beside a fragmax of 0, not a count of
    // 0.
    ASSERT_EQ(claimed.fragmaxcnt, free_sizes.empty() ? 1 : std::ranges::count(free_sizes, claimed.fragmax));
  }

  // The generation is one more than the number of segments: a pool with a single segment has
  // generation 2.
  std::span<const pool_sSegment> segments() const { return {pool->seg, pool->gphp->generation - 1}; }
};

TEST_F(Pool, SplitsAnEntryUnlessOneUnitWouldRemain) {
  create(80, 80);
  // Bytes are rounded up to units and two header units added: 9 bytes give 2 + 2 = 4. The segment
  // has 10 units, so 56 bytes, needing 9, would leave one unit, too small for a header, and the
  // item gets all 10.
  const struct {
    orv_tUInt32 bytes;
    orv_tUInt64 units;
  } cases[] = {{0, 2}, {1, 3}, {8, 3}, {9, 4}, {48, 8}, {56, 10}, {64, 10}};
  for (const auto& c : cases) {
    char* item = alloc(c.bytes);
    EXPECT_EQ(pool_ItemReference(nullptr, pool, item), 16U) << c.bytes;
    EXPECT_EQ(units_of(item), c.units) << c.bytes;
    EXPECT_EQ(segment(0).fragsize, 10 - c.units) << c.bytes;

    pool_Free(nullptr, pool, item);
    // Freeing overwrites the item's bytes with 0x55; the free list's link lies in the header
    // before them and does not disturb the pattern.
    EXPECT_TRUE(filled_with(0x55, item, c.bytes));
  }
}

TEST_F(Pool, TakesTheFirstHoleThatFits) {
  create(1024, 1024);
  std::vector<char*> holes;
  for (const orv_tUInt32 size : {8, 100, 40}) {
    holes.push_back(alloc(size));
    // The small items between the holes stay allocated and keep the holes from merging when they
    // are freed.
    alloc(8);
  }
  for (char* hole : holes) pool_Free(nullptr, pool, hole);

  // 40 bytes need 7 units. The first hole has 3 and the second 15, so the second is taken although
  // the third would fit exactly.
  EXPECT_EQ(alloc(40), holes[1]);
  EXPECT_EQ(alloc(8), holes[0]);
}

TEST_F(Pool, AnEmptyItemNeverLiesAtTheEndOfASegment) {
  create(80, 80);
  // This takes 8 of the 10 units. The two left could hold a bare header, but the empty item would
  // then have reference 80, which is already outside the segment.
  alloc(48);

  const pool_tRef empty = pool_RefAlloc(nullptr, pool, 0);
  EXPECT_EQ(empty, (pool_tRef{1} << 54) + 16);
  EXPECT_TRUE(pool_FreeReference(&sts, pool, empty));

  ASSERT_TRUE(pool_AllocLookasideSegment(&sts, pool, 1, 0));
  EXPECT_TRUE(pool_Free(&sts, pool, alloc(0)));
}

TEST_F(Pool, StaysExactUnderRandomUse) {
  create(4096, 2048);
  std::mt19937 random(1);
  std::vector<std::span<char>> items;
  const auto free_one = [&] {
    // Swapping the chosen item to the back frees items in random order without shifting the
    // vector.
    std::swap(items[random() % items.size()], items.back());
    const std::span<char> item = items.back();
    items.pop_back();
    // Each item was filled with its own size cut to a char, so a neighbour that wrote beyond its
    // end shows up here.
    ASSERT_TRUE(filled_with(static_cast<char>(item.size()), item.data(), item.size()));
    ASSERT_TRUE(random() % 2 ? pool_Free(&sts, pool, item.data())
                             : pool_FreeReference(&sts, pool, pool_Reference(&sts, pool, item.data())));
  };

  for (int step = 0; step < 4000; ++step) {
    // Allocations win slightly more often than frees, so the pool tends to fill and grow as the
    // steps go on.
    if (items.empty() || random() % 100 < 53) {
      // Every 50th step may ask for up to 2999 bytes, more than the extension size of 2048, so
      // some segments must be made larger for their item.
      const orv_tUInt32 size = random() % (step % 50 == 0 ? 3000 : 100);
      items.emplace_back(alloc(size), size);
      // Reused memory must come back zeroed as well, although freeing had left its pattern there.
      ASSERT_TRUE(filled_with(0, items.back().data(), size));
      std::ranges::fill(items.back(), static_cast<char>(size));
    } else {
      free_one();
    }
    // A failed ASSERT inside check_heap returns from that function alone; the wrapper makes it end
    // the test too.
    for (const pool_sSegment& each : segments()) ASSERT_NO_FATAL_FAILURE(check_heap(each)) << "step " << step;
  }

  while (!items.empty()) free_one();
  EXPECT_GT(segments().size(), 3U);
  // With everything freed, merging must have left one free entry that spans the whole segment.
  for (const pool_sSegment& each : segments()) EXPECT_EQ(each.gpsp->fragmax * 8, each.gpsp->size);
  EXPECT_EQ(sts, 0) << "success writes no status";
}

TEST_F(Pool, ConvertsBetweenAddressesAndReferences) {
  create(80, 160);
  char* first = alloc(8);
  // 144 bytes and the 16-byte header fill a segment of 160 exactly, so the item ends where its
  // segment does. That is why a length of 144 is in the pool below and 145 is not.
  char* second = alloc(144);
  const pool_tRef second_ref = (pool_tRef{1} << 54) + 16;
  ASSERT_TRUE(fs::exists(anchor("pool0002")));

  // An address inside an item converts too: the item starts at offset 16, and 3 bytes further on
  // is 19.
  EXPECT_EQ(pool_Reference(&sts, pool, first + 3), 19U);
  EXPECT_EQ(pool_Address(&sts, pool, second_ref + 143), second + 143);
  EXPECT_EQ(pool_InPool(&sts, pool, second, 144), second_ref);
  EXPECT_EQ(pool_InPool(&sts, pool, second, 145), pool_cNRef);
  EXPECT_EQ(pool_ItemReference(&sts, pool, second - 16), second_ref - 16);
  EXPECT_EQ(pool_ItemReference(&sts, pool, &sts), pool_cNRef);
  EXPECT_EQ(pool_Address(&sts, pool, pool_cNRef), nullptr);
  EXPECT_EQ(sts, 0);
}

TEST_F(Pool, RefusesMisuseAndChangesNothing) {
  create(1024, 1024);
  // Once freed, the first item's link to the next free entry, at unit 16, equals its own reference.
  char* freed = alloc(8);
  // The first item takes units 0 to 2 and this one 13 units, 3 to 15, which puts the next entry at
  // unit 16.
  char* item = alloc(88);
  char* merged = alloc(8);
  // This item goes first and merges with the free space behind it, so that the next free finds an
  // entry at unit 16 to link to.
  pool_Free(nullptr, pool, merged);
  pool_Free(nullptr, pool, freed);
  void* named = pool_AllocNamedSegment(nullptr, pool, 64, "directory");
  const pool_tRef unused_slot = (pool_tRef{5} << 54) + 16;

  const struct {
    const char* what;
    orv_tStatus status;
    std::function<bool(orv_tStatus*)> call;
  } cases[] = {
      {"null address", POOL__NULLADDR, [&](auto* s) { return pool_Free(s, pool, nullptr); }},
      {"null reference", POOL__NULLREF, [&](auto* s) { return pool_FreeReference(s, pool, pool_cNRef); }},
      {"freed twice", POOL__NOMARK, [&](auto* s) { return pool_Free(s, pool, merged); }},
      {"freed twice, link like a mark", POOL__NOMARK, [&](auto* s) { return pool_Free(s, pool, freed); }},
      {"the same by reference", POOL__NOMARK, [&](auto* s) { return pool_FreeReference(s, pool, 16); }},
      {"inside an item", POOL__NOMARK, [&](auto* s) { return pool_Free(s, pool, item + 16); }},
      {"segment base", POOL__NOMARK, [&](auto* s) { return pool_Free(s, pool, pool->seg[0].base); }},
      {"foreign address", POOL__NOMARK, [&](auto* s) { return pool_Free(s, pool, pool); }},
      {"free in unused slot", POOL__NOMARK, [&](auto* s) { return pool_FreeReference(s, pool, unused_slot); }},
      {"named segment", POOL__FREENAMED, [&](auto* s) { return pool_Free(s, pool, named); }},
      {"offset at the end", POOL__BADOFFS, [&](auto* s) { return pool_Address(s, pool, 1024) != nullptr; }},
      {"unused slot", POOL__BADOFFS, [&](auto* s) { return pool_Address(s, pool, unused_slot) != nullptr; }},
      {"4 GiB", POOL__TOOBIG, [&](auto* s) { return pool_Alloc(s, pool, 0xFFFFFFF0) != nullptr; }},
  };
  // Each misuse is tried twice: with a status pointer it returns failure, and without one it ends
  // in a bugcheck. The size in the last case, 0xFFFFFFF0, reaches exactly 2^32 once the 16-byte
  // header is added, so a 32-bit sum would wrap to 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sts = 0;
    EXPECT_FALSE(c.call(&sts));
    EXPECT_EQ(sts, c.status);
    expect_bugcheck(c.status, "<>, in file rt_pool", [&] { c.call(nullptr); });
    check_heap(pool->seg[0]);
    // The single allocation left is item, whose interior address and reference the cases must not
    // have released.
    EXPECT_EQ(segment(0).alloccnt, 1U);
  }
}

TEST_F(Pool, FollowsSegmentsThatAnotherProcessAdded) {
  create(80, 80);
  const Outcome other = run_in_child([&] {
    // The child works through a mapping of its own, so the parent's local table knows nothing of
    // segments 1, 2 and 3 until a lookup leads there.
    const auto own = attach();
    orv::store<int>(pool_Alloc(nullptr, own.get(), 500), 42);
    orv::store<int>(pool_AllocNamedSegment(nullptr, own.get(), 4, "directory"), 43);
    pool_AllocLookasideSegment(nullptr, own.get(), 2, 24);
  });
  ASSERT_EQ(other.exit_code, 0) << other.output;

  EXPECT_EQ(*orv::shm::address<int>(pool, (pool_tRef{1} << 54) + 16), 42);
  // An existing name returns the existing segment, and the size asked for has no influence.
  EXPECT_EQ(orv::load<int>(pool_AllocNamedSegment(nullptr, pool, 9999, "directory")), 43);
  EXPECT_EQ(pool_RefAlloc(nullptr, pool, 24), (pool_tRef{3} << 54) + 16);

  // A generation that differs from the one noted on attaching means the segment has been replaced;
  // the lookup must refuse instead of using the old mapping.
  ++pool->gphp->seg[1].generation;
  EXPECT_EQ(pool_Address(&sts, pool, (pool_tRef{1} << 54) + 16), nullptr);
  EXPECT_EQ(sts, POOL__REMAPNYI);
}

TEST_F(Pool, GivesAnAttachedAddressOnlyAndAttachesNothingForIt) {
  create(80, 80);
  char* item = alloc(8);
  const Outcome other = run_in_child([&] { pool_Alloc(nullptr, attach().get(), 500); });
  ASSERT_EQ(other.exit_code, 0) << other.output;
  const pool_tRef in_new_segment = (pool_tRef{1} << 54) + 16;

  EXPECT_EQ(orv::shm::attached_address(pool, 16), item);
  // These are the end of segment 0, a segment that exists but is not attached here, and an index
  // not in use.
  for (const pool_tRef r : {pool_tRef{80}, in_new_segment, (pool_tRef{5} << 54) + 16}) {
    EXPECT_EQ(orv::shm::attached_address(pool, r), nullptr) << r;
  }
  // A local generation of 0 marks a slot that is not attached, so the lookups above have mapped
  // nothing.
  EXPECT_EQ(pool->seg[1].generation, 0U);

  void* attached = pool_Address(&sts, pool, in_new_segment);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(orv::shm::attached_address(pool, in_new_segment), attached);
  EXPECT_EQ(sts, 0);
}

TEST_F(Pool, ThreadsMayComeUponANewSegmentTogether) {
  create(80, 80);
  const auto other = attach();

  for (orv_tUInt32 seg = 1; seg <= 20; ++seg) {
    // 500 bytes never fit what earlier rounds left over, so each round opens one segment and the
    // loop counter equals its index.
    char* item = alloc(500);
    const pool_tRef r = (pool_tRef{seg} << 54) + 16;
    ASSERT_EQ(pool_ItemReference(nullptr, pool, item), r);
    orv::store<orv_tUInt32>(item, seg);

    // The threads spin until all four have arrived, so that their first lookups in the new segment
    // overlap.
    std::atomic<int> ready = 0;
    std::vector<std::jthread> threads;
    std::vector<pool_tRef> found(4);
    for (pool_tRef& reference : found) {
      threads.emplace_back([&] {
        ++ready;
        while (ready < 4) std::this_thread::yield();
        const void* address = pool_Address(nullptr, other.get(), r);
        // A thread that gets no address or reads a wrong number leaves its element at 0, which the
        // check after the join reports.
        if (address != nullptr && orv::load<orv_tUInt32>(address) == seg)
          reference = pool_Reference(nullptr, other.get(), address);
      });
    }
    // Destroying the jthreads joins them, so the results are complete before they are read and
    // ready outlives its users.
    threads.clear();
    EXPECT_THAT(found, testing::Each(r)) << seg;
  }
}

TEST_F(Pool, GrowsAndFollowsAnotherProcessWithoutTheHeap) {
  create(80, 80);
  orv::store<int>(alloc(500), 42);

  const Outcome other = run_in_child([&] {
    const auto own = attach();
    const orv_tUInt32 generation = own->gphp->generation;
    // The shortage starts after attaching, so the test covers following and growing but not the
    // attachment itself.
    const HeapShortage shortage;
    EXPECT_EQ(*orv::shm::address<int>(own.get(), (pool_tRef{1} << 54) + 16), 42);
    EXPECT_NE(pool_Alloc(nullptr, own.get(), 500), nullptr);
    EXPECT_GT(own->gphp->generation, generation);
    EXPECT_FALSE(shortage.has_struck());
  });
  EXPECT_EQ(other.exit_code, 0) << other.output;
}

TEST_F(Pool, LookasideListServesItsSizeUntilItIsEmpty) {
  create(0, 1024);
  ASSERT_TRUE(pool_AllocLookasideSegment(&sts, pool, 5, 16));
  std::vector<pool_tRef> items;
  for (int i = 0; i < 6; ++i) items.push_back(pool_RefAlloc(nullptr, pool, 16));
  // Items lie 32 bytes apart, 16 for the header and 16 of data. The sixth finds the list empty and
  // comes from a new segment.
  EXPECT_THAT(items, testing::ElementsAre(16, 48, 80, 112, 144, (pool_tRef{1} << 54) + 16));

  // The fifth item's entry is at unit 16, which is also the first one's reference.
  pool_FreeReference(nullptr, pool, items[4]);
  pool_FreeReference(nullptr, pool, items[0]);
  EXPECT_FALSE(pool_FreeReference(&sts, pool, items[0]));
  EXPECT_EQ(segment(0).alloccnt, 3U);

  // The list hands out the item freed last first, cleared again.
  EXPECT_EQ(pool_RefAlloc(nullptr, pool, 16), items[0]);
  EXPECT_TRUE(filled_with(0, orv::shm::address<char>(pool, items[0]), 16));
}

TEST_F(Pool, HasFourLookasideLists) {
  create(0, 0);
  // 0x40000000 items of 32 bytes with their headers come to 2^35 bytes, which 32 bits cannot hold.
  EXPECT_FALSE(pool_AllocLookasideSegment(&sts, pool, 0x40000000, 16));
  EXPECT_EQ(sts, POOL__TOOBIG);

  // The second request for size 8 succeeds without another segment, so four lists and four
  // segments exist when size 40 asks for a fifth.
  for (const orv_tUInt32 size : {8, 16, 24, 32, 8}) EXPECT_TRUE(pool_AllocLookasideSegment(&sts, pool, 2, size));
  EXPECT_FALSE(pool_AllocLookasideSegment(&sts, pool, 2, 40));
  EXPECT_EQ(sts, POOL__NOLIST);
  EXPECT_EQ(segments().size(), 4U);
}

TEST_F(Pool, HasRoomFor1024SegmentsAndRemovesThemAll) {
  if (!has_ipc_namespace()) GTEST_SKIP() << "would take a quarter of the machine's segments";
  // With an extension size of 0, a segment is just large enough for its item, so every alloc(8)
  // below uses up a slot.
  create(0, 0);
  for (int i = 0; i < 1024; ++i) alloc(8);
  EXPECT_TRUE(fs::exists(anchor("pool03ff")));

  EXPECT_EQ(pool_Alloc(&sts, pool, 8), nullptr);
  EXPECT_EQ(sts, POOL__NOSLOT);
  // With no slot left this call returns null even without a status pointer; it does not end the
  // process.
  EXPECT_EQ(pool_AllocNamedSegment(nullptr, pool, 8, "directory"), nullptr);

  orv::shm::remove_pool(path_of("pool").c_str());
  EXPECT_TRUE(fs::is_empty(directory()));
}

TEST_F(Pool, AFailedCreationCanBeRepeated) {
  const std::string name = path_of("pool");
  // The refused size must leave neither the head nor the name in a state that blocks the next
  // attempt.
  EXPECT_EQ(pool_Create(&sts, pool, name.c_str(), size_t{1} << 35, 0), nullptr);
  EXPECT_EQ(sts, POOL__TOOBIG);

  EXPECT_EQ(pool_Create(&sts, pool, name.c_str(), 100, 200), pool);
  EXPECT_EQ(sts, 1);
  // The first segment is raised to the extension size when that is larger, here from 100 to 200.
  EXPECT_EQ(segment(0).size, 200U);

  EXPECT_EQ(pool_Create(&sts, pool, name.c_str(), 100, 200), nullptr);
  EXPECT_EQ(sts, POOL__ALLRMAPPED);
}

TEST_F(Pool, NeverTakesZeroFilledMemoryForALostSection) {
  create(80, 80);
  const std::string lost = anchor("pool0001");

  // First the anchor stays while its segment goes, then the anchor goes too. Attaching must
  // neither make a new segment nor a new anchor, since fresh zeroes would pass for the lost
  // contents.
  remove_segment_of(lost);
  expect_bugcheck(POOL__NOTCREATED, "<pool was not created>", [&] { attach(); });
  EXPECT_EQ(segment_of(lost), -1);

  fs::remove(lost);
  expect_bugcheck(POOL__NOTCREATED, "<pool was not created>", [&] { attach(); });
  EXPECT_FALSE(fs::exists(lost));

  remove_segment_of(anchor("pool"));
  EXPECT_EQ(pool_Create(&sts, nullptr, path_of("pool").c_str(), 80, 80), nullptr);
  EXPECT_EQ(sts, POOL__NOTCREATED);
}

TEST_F(Pool, EndsTheProcessRatherThanUseADamagedDirectory) {
  create(80, 80);
  // The next segment would use this anchor, so growth collides with it and ends the process
  // although a status pointer is given.
  std::ofstream{anchor("pool0002")};
  expect_bugcheck(POOL__ALLREXIST, "", [&] { pool_Alloc(&sts, pool, 500); });

  // The directory now promises 100 free units in a segment of 10. The request needs 65, so the
  // allocator trusts the promise, searches and finds nothing.
  pool->gphp->seg[0].fragmax = 100;
  expect_bugcheck(POOL__BUGCHECK, "", [&] { pool_Alloc(&sts, pool, 500); });
}

TEST_F(Pool, DumpsItsDirectory) {
  create(80, 16);
  alloc(8);
  log.clear();

  pool_Dump(&sts, pool);

  using testing::StartsWith;
  EXPECT_THAT(log.lines(), testing::ElementsAre("E pooldump: gen = 2, isize = 10, esize = 2, name = " + path_of("pool"),
                                                "E " + std::string(74, '-'), StartsWith("E [0]      : gpsp = "),
                                                "E [0]      : size = 80, gen = 1, allo = 1, type = 1, seg = 0",
                                                "E [0] frag : cnt = 1, max = 7, maxcnt = 1, size = 7",
                                                StartsWith("E [0] local: sect = ")));
}

}  // namespace
}  // namespace test
