/*
 * Tests an ordered tree kept in a shared pool. The descriptor in the pool holds the root and
 * counters, while each ptree_sTable binds it to one mapping and a comparison function. Insertions
 * and removals go through one table and lookups through a second on another mapping, with a
 * std::map giving the expected answers. Block counts, a full pool and a broken link are tested
 * after that.
 */
#include "shm/ptree.h"

#include <map>
#include <random>

#include "tests/shm/shm_test.h"

namespace test {
namespace {

namespace shm = orv::shm;
using testing::HasSubstr;
using testing::StartsWith;

struct Record {
  // The node must stay first: key_of receives node addresses and casts them straight to Record.
  ptree_sNode node;
  int key;
};

class PoolTree : public PoolTest {
 protected:
  void SetUp() override {
    create(512, 512);
    shared = shm::allocate<ptree_sGtable>(nullptr, pool);
    ptree_Init(pool, shared, sizeof(int), offsetof(Record, key), sizeof(Record), 10);
    ptree_Create(&sts, pool, &tree, shared, ptree_Comp_int32);
  }

  pool_tRef insert(int key) { return ptree_Insert(&sts, &tree, &key); }

  // No record gives -1, so the tests keep to keys from 0 upwards.
  static int key_of(const void* record) { return record != nullptr ? static_cast<const Record*>(record)->key : -1; }

  std::string printed() {
    const auto print_node = [](ptree_sNode* node, pool_tRef) { std::printf("%d ", key_of(node)); };
    return run_in_child([&] { ptree_PrintTable(&sts, &tree, print_node, [](ptree_sNode*) { return "key"; }); }).output;
  }

  ptree_sGtable* shared = nullptr;
  ptree_sTable tree{};
};

TEST_F(PoolTree, BehavesLikeAMapInEveryProcess) {
  const auto other_pool = attach();
  ptree_sTable other{};
  ptree_Create(&sts, other_pool.get(), &other, shared, ptree_Comp_int32);
  std::map<int, pool_tRef> model;
  std::mt19937 random(4);

  for (int step = 0; step < 3000; ++step) {
    const int changed = random() % 200;
    if (random() % 2 == 0) {
      // The insertion runs even for a known key. emplace then keeps the first reference, and later
      // lookups must still lead to it.
      const bool is_new = model.emplace(changed, insert(changed)).second;
      ASSERT_EQ(sts, is_new ? TREE__INSERTED : TREE__FOUND);
    } else {
      ptree_Remove(&sts, &tree, &changed);
      model.erase(changed);
    }

    const int key = random() % 200;
    const auto below = model.lower_bound(key);
    const auto above = model.upper_bound(key);
    // The two bounds coincide exactly when the key is absent.
    ASSERT_EQ(ptree_Find(&sts, &other, &key), below != above ? shm::address<void>(other.php, below->second) : nullptr);
    ASSERT_EQ(key_of(ptree_FindSuccessor(&sts, &other, &key)), above != model.end() ? above->first : -1);
    ASSERT_EQ(key_of(ptree_FindPredecessor(&sts, &other, &key)), below != model.begin() ? std::prev(below)->first : -1);
  }

  void* rising = ptree_Minimum(&sts, &other);
  for (const auto& [key, reference] : model) {
    // The successor is worked out before exchange hands back the current record for comparison.
    ASSERT_EQ(key_of(std::exchange(rising, ptree_Successor(&sts, &other, rising))), key);
  }
  EXPECT_EQ(rising, nullptr);
  EXPECT_EQ(key_of(ptree_Predecessor(&sts, &other, ptree_Maximum(&sts, &other))), std::next(model.rbegin())->first);
  EXPECT_THAT(printed(), testing::Not(HasSubstr("error")));
}

TEST_F(PoolTree, AnEmptiedTreeFindsNothingAndReusesItsRecords) {
  // A block has 10 places and the first loses two, so the ninth key needs a second block. Emptying
  // then leaves 20 - 2 = 18 free places.
  for (int key = 0; key < 9; ++key) insert(key);
  EXPECT_EQ(shared->nMalloc, 2) << "the sentinel and the key record take two places of the first block";
  const int key = 100;
  EXPECT_EQ(key_of(ptree_FindPredecessor(&sts, &tree, &key)), 8);

  ptree_EmptyTable(&sts, &tree);

  EXPECT_TRUE(ptree_TableIsEmpty(&sts, &tree));
  EXPECT_EQ(shared->nFree, 18);
  for (const auto find : {ptree_Find, ptree_FindSuccessor, ptree_FindPredecessor}) {
    sts = 0;
    EXPECT_EQ(find(&sts, &tree, &key), nullptr);
    EXPECT_EQ(sts, TREE__NOTFOUND);
  }
  for (int again = 0; again < 18; ++again) insert(again);
  EXPECT_EQ(shared->nMalloc, 2);
}

TEST_F(PoolTree, GivesAllItsBlocksBack) {
  for (int key = 0; key < 50; ++key) insert(key);

  ptree_DeleteTable(&sts, &tree);

  orv_tUInt32 items = 0;
  // Slots not in use contribute 0, so the sum over the whole table is the number of live items.
  for (const pool_sGsegment& segment : pool->gphp->seg) items += segment.alloccnt;
  EXPECT_EQ(items, 1U) << "only the descriptor";
}

TEST_F(PoolTree, AFullPoolRefusesAnInsertionAndEndsAnInitialisation) {
  for (int key = 0; key < 8; ++key) insert(key);
  // No segment of this size can be made. Eight keys have filled the first block, so the ninth
  // needs growth and is refused.
  pool->gphp->extendsize = 0xFFFFFFFF;

  EXPECT_EQ(insert(8), pool_cNRef);
  EXPECT_EQ(sts, TREE__ERROR);
  EXPECT_THAT(printed(), StartsWith("7 6 5 4 3 2 1 0 count: 8,"));

  ptree_sGtable another{};
  // ptree_Init has no status to report through, so the same shortage ends the process.
  expect_bugcheck(POOL__TOOBIG, "", [&] { ptree_Init(pool, &another, 4, 32, 40, 100); });
}

TEST_F(PoolTree, ABadReferenceHidesRecordsAndShowsInThePrint) {
  for (const int key : {1, 2, 3}) insert(key);
  // Segment 9 does not exist, so the root's left subtree, which holds key 1, can no longer be
  // reached.
  shm::address<ptree_sNode>(pool, shared->root)->left = pool_tRef{9} << 54;

  const int hidden = 1;
  EXPECT_EQ(ptree_Find(&sts, &tree, &hidden), nullptr);
  // Inserting must fail as well; treating the bad link as an empty place would add a second record
  // with key 1.
  EXPECT_EQ(insert(hidden), pool_cNRef);
  EXPECT_THAT(printed(), StartsWith("3 2 leftLinkerror: Node key: key not linked to parent key: key\n"));
}

}  // namespace
}  // namespace test
