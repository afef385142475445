/*
 * Checks a balanced search tree against a std::map and by looking straight at its links, balance
 * factors and counters. The fixture holds one table at a time: start_again deletes the current one
 * and makes another, and the destructor deletes the last. Calls report through the shared sts, so
 * it must be read before another call overwrites it. Printing runs in a child process, whose
 * output is then compared.
 */
#include "base/tree.h"

#include <array>
#include <map>
#include <random>

#include <gmock/gmock.h>

#include "base/codes.h"
#include "tests/support/child_process.h"

namespace {

using testing::ElementsAre;
using testing::StartsWith;

// The node must stay the first member: the tests take a tree_sNode pointer for a pointer to its
// Record.
struct Record {
  tree_sNode node;
  int key;
  int value;
};

int key_of(const void* record) { return record != nullptr ? static_cast<const Record*>(record)->key : -1; }

class Tree : public testing::Test {
 protected:
  ~Tree() override { tree_DeleteTable(nullptr, tree); }

  void start_again(unsigned int records_per_block = 10, tree_tCompare compare = tree_Comp_int32) {
    // On the first call, from SetUp, tree is still null, so this relies on tree_DeleteTable
    // accepting that.
    tree_DeleteTable(nullptr, tree);
    tree = tree_CreateTable(&sts, sizeof(int), offsetof(Record, key), sizeof(Record), records_per_block, compare);
  }
  void SetUp() override { start_again(); }

  Record* insert(int key) { return static_cast<Record*>(tree_Insert(&sts, tree, &key)); }

  /// Checks links and balance below `node`, and gives its height.
  int checked_height(const tree_sNode* node, const tree_sNode* parent) const {
    // One sentinel node takes the place of a null link; it stands below the leaves and above the
    // root.
    if (node == tree->null) return 0;
    EXPECT_EQ(node->parent, parent);

    const int left = checked_height(node->left, node);
    const int right = checked_height(node->right, node);
    EXPECT_EQ(node->bal, right - left);
    EXPECT_LE(std::abs(node->bal), 1);
    return 1 + std::max(left, right);
  }

  std::vector<int> keys() {
    std::vector<int> found;
    for (void* at = tree_Minimum(&sts, tree); at != nullptr; at = tree_Successor(&sts, tree, at)) {
      found.push_back(key_of(at));
    }
    return found;
  }

  std::string printed() {
    const auto print_node = [](tree_sNode* node) { std::printf("%d ", key_of(node)); };
    const auto print_key = [](tree_sNode* node) {
      // Static, as the returned pointer must stay valid after the lambda ends; the next call
      // overwrites the text.
      static std::string text;
      text = std::to_string(key_of(node));
      return text.c_str();
    };
    return test::run_in_child([&] { tree_PrintTable(&sts, tree, print_node, print_key); }).output;
  }

  tree_sTable* tree = nullptr;
  orv_tStatus sts = 0;
};

TEST_F(Tree, BehavesLikeAMapAndStaysBalanced) {
  std::map<int, Record*> model;
  std::mt19937 random(5);

  for (int step = 0; step < 5000 && !HasFailure(); ++step) {
    const int changed = random() % 200;
    // The odds change every 1000 steps: 7 in 10 steps insert while the tree grows, then 1 in 10,
    // so that it also shrinks and removals meet missing keys.
    const bool growing = step / 1000 % 2 == 0;
    if (random() % 10 < (growing ? 7 : 1)) {
      const bool is_new = model.emplace(changed, insert(changed)).second;
      EXPECT_EQ(sts, is_new ? TREE__INSERTED : TREE__FOUND);
      // A new record must come with value 0, even if its memory was used before. The 1 stored here
      // is what a later insertion of the same key must find.
      EXPECT_EQ(std::exchange(model[changed]->value, 1), is_new ? 0 : 1);
    } else {
      tree_Remove(&sts, tree, &changed);
      model.erase(changed);
    }
    checked_height(tree->root, tree->null);

    const int key = random() % 200;
    // With keys 3 and 7, a search for 5 puts both bounds at 7: nothing equals 5, the successor is
    // 7 and the predecessor is 3.
    const auto below = model.lower_bound(key);
    const auto above = model.upper_bound(key);
    EXPECT_EQ(tree_Find(&sts, tree, &key), below != above ? below->second : nullptr);
    EXPECT_EQ(tree_FindSuccessor(&sts, tree, &key), above != model.end() ? above->second : nullptr);
    EXPECT_EQ(tree_FindPredecessor(&sts, tree, &key), below != model.begin() ? std::prev(below)->second : nullptr);
    EXPECT_EQ(tree_Maximum(&sts, tree), model.empty() ? nullptr : model.rbegin()->second);
    EXPECT_EQ(tree_Cardinality(&sts, tree), model.size());
  }
}

TEST_F(Tree, CountsRotationsByKind) {
  const struct {
    std::vector<int> keys;
    int tree_sTable::*counter;
  } cases[] = {
      {{3, 2, 1}, &tree_sTable::nLL},
      {{3, 1, 2}, &tree_sTable::nLR},
      {{1, 3, 2}, &tree_sTable::nRL},
      {{1, 2, 3}, &tree_sTable::nRR},
  };
  for (const auto& c : cases) {
    start_again();
    for (const int key : c.keys) insert(key);
    EXPECT_EQ(key_of(tree->root), 2);
    EXPECT_EQ(tree->*c.counter, 1);
    EXPECT_EQ(tree->nLL + tree->nLR + tree->nRL + tree->nRR, 1);
  }
}

TEST_F(Tree, OnlyThePredecessorReportsTheEnd) {
  Record* only = insert(1);
  EXPECT_EQ(tree_Successor(&sts, tree, only), nullptr);
  EXPECT_EQ(sts, TREE__INSERTED);
  EXPECT_EQ(tree_Predecessor(&sts, tree, only), nullptr);
  EXPECT_EQ(sts, TREE__NOTFOUND);
}

TEST_F(Tree, AllocatesInBlocksAndReusesThem) {
  // Two of the block's ten records are taken before the first insertion. The ninth key therefore
  // needs a second block, and 18 keys fill both.
  EXPECT_EQ(tree->nFree, 8);
  for (int key = 0; key < 9; ++key) insert(key);
  EXPECT_EQ(tree->nMalloc, 2);

  tree_EmptyTable(&sts, tree);
  EXPECT_TRUE(tree_TableIsEmpty(&sts, tree));
  EXPECT_THAT(printed(), StartsWith("count: 0, maxlevel: 0, hight: 0\n"));
  for (int key = 0; key < 18; ++key) insert(key);
  EXPECT_EQ(tree->nMalloc, 2);

  start_again(0);
  insert(1);
  EXPECT_EQ(tree->nMalloc, 3);
}

TEST_F(Tree, ACloneOutlivesItsOriginal) {
  start_again(3);
  for (const int key : {5, 3, 8, 1, 4}) insert(key)->value = -key;

  tree_DeleteTable(&sts, std::exchange(tree, tree_CloneTable(&sts, tree)));

  EXPECT_EQ(insert(4)->value, -4);
  insert(2);
  EXPECT_THAT(keys(), ElementsAre(1, 2, 3, 4, 5, 8));
  EXPECT_EQ(tree_Cardinality(&sts, tree), 6);
  checked_height(tree->root, tree->null);
}

TEST_F(Tree, ReportsWhyItCannotCreateOrInsert) {
  EXPECT_EQ(tree_CreateTable(&sts, 4, 32, SIZE_MAX / 2, 10, tree_Comp_int32), nullptr);
  EXPECT_EQ(sts, TREE__INSVIRMEM);

  start_again(1);
  // Blocks of one record leave nothing spare, so the insertion has to allocate, and no allocation
  // of this size can succeed.
  tree->recordSize = SIZE_MAX;
  EXPECT_EQ(insert(1), nullptr);
  EXPECT_EQ(sts, TREE__INSVIRMEM);

  // The search key compares greater than any record, yet two records compare as equal, so the
  // second insertion gets contradictory answers. Its record goes back: 8 free, less one for key 1,
  // gives 7.
  const auto contradictory = [](tree_sTable* tp, tree_sNode* x, tree_sNode* y) {
    return x == tp->key && y != tp->null ? 1 : 0;
  };
  start_again(10, contradictory);
  insert(1);
  EXPECT_EQ(insert(2), nullptr);
  EXPECT_EQ(sts, TREE__ERROR);
  EXPECT_EQ(tree->nFree, 7);
}

TEST_F(Tree, PrintsRecordsDamageAndCounters) {
  Record* smallest = insert(1);
  insert(2);
  Record* greatest = insert(3);
  // The three changes damage order, parent link and balance in turn, and each accounts for one of
  // the messages below.
  smallest->key = 7;
  greatest->node.parent = tree->null;
  tree->root->bal = 1;

  EXPECT_EQ(printed(), R"(3 2 7 leftLink sort error: Node key: 7 not less than key: 2
rightLinkerror: Node key: 3 not linked to parent key: 2
balerror key: 2, level: 0, hr: 1, hl: 1, bal: 1
count: 3, maxlevel: 1, hight: 2
nNode.......: 3
nError......: 0
nHZ.........: 0
nHN.........: 0
nHP.........: 0
maxDepth....: 0
nLL.........: 0
nLR.........: 0
nRL.........: 0
nRR.........: 1
nMalloc.....: 1
nAlloc......: 5
nFree.......: 5
nInsert.....: 3
nDelete.....: 0
nSearch.....: 3
)");
}

template <class Key>
int order(tree_tCompare compare, const Key& a, const Key& b) {
  struct Keyed {
    tree_sNode node;
    Key key;
  } x{.key = a}, y{.key = b};
  tree_sTable table{.keyOffset = offsetof(Keyed, key), .keySize = sizeof(Key)};
  return compare(&table, &x.node, &y.node);
}

TEST(TreeKeys, AreOrderedByTheirType) {
  using Text = std::array<char, 4>;
  EXPECT_EQ(order(tree_Comp_uint32, 0xFFFFFFFFU, 1U), 1);
  EXPECT_EQ(order(tree_Comp_int32, INT32_MIN, 1), -1);
  // The second number decides and the first breaks ties, so {5, 1} comes before {1, 2}.
  EXPECT_EQ(order<orv_tOid>(tree_Comp_oid, {5, 1}, {1, 2}), -1);
  EXPECT_EQ(order<orv_tOid>(tree_Comp_oid, {5, 1}, {1, 1}), 1);
  EXPECT_EQ(order<orv_tTime>(tree_Comp_time, {2147483648, 0}, {2147483647, 999999999}), 1);
  EXPECT_EQ(order<orv_tTime>(tree_Comp_time, {1, 2}, {1, 2}), 0);
  // strncmp ends at the zero byte, while memcmp goes on to the x and the y after it.
  EXPECT_EQ(order<Text>(tree_Comp_strncmp, {'a', 0, 'x'}, {'a', 0, 'y'}), 0);
  EXPECT_LT(order<Text>(tree_Comp_memcmp, {'a', 0, 'x'}, {'a', 0, 'y'}), 0);
}

}  // namespace
