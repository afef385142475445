/*
 * Keeps records of a size chosen at run time in a balanced tree on the heap, behind plain
 * functions. `HeapStore` tells the `Tree` template how to reach the table, turn links into records
 * and get memory. The functions wrap the table in a `HeapTree` for one call, so what must last
 * between calls sits in `tree_sTable`. Inside, a missing record is the table's own sentinel and a
 * null pointer means failure; `answer` turns the sentinel into null for callers. A table begins
 * with `tree_CreateTable` or `tree_CloneTable` and ends with `tree_DeleteTable`, which takes its
 * records with it.
 */
#include "base/tree.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/avl.h"
#include "base/avl_report.h"
#include "base/codes.h"
#include "base/status.h"

using orv::report;
using namespace orv::avl;

namespace {

// Links are plain pointers here, so `node` only dereferences. `advance` counts in bytes because
// the record size is known only at run time and pointer arithmetic on `tree_sNode` would step by
// the wrong amount.
struct HeapStore {
  using Link = tree_sNode*;

  tree_sTable* tp;

  tree_sTable& table() const { return *tp; }
  tree_sTable& handle() const { return *tp; }
  static tree_sNode& node(Link link) { return *link; }
  static Link advance(Link link, size_t bytes) { return reinterpret_cast<Link>(reinterpret_cast<char*>(link) + bytes); }

  Link allocate_block() const {
    size_t size = 0;
    // Both steps are checked because a wrapped size would give a block too small for its records.
    // With 64-byte records, 100 to a block and an 8-byte header, the size is 6400 + 8 = 6408.
    if (__builtin_mul_overflow(tp->recordSize, tp->allocCount, &size)) return nullptr;
    if (__builtin_add_overflow(size, sizeof(tree_sAlloc), &size)) return nullptr;

    auto* block = static_cast<tree_sAlloc*>(std::calloc(1, size));
    if (block == nullptr) return nullptr;
    // The list from `firstAlloc` is what `tree_DeleteTable` walks, so a block must be on it to be
    // freed.
    block->next = std::exchange(tp->firstAlloc, block);
    // The first record lies right behind the header, so this is not a pointer that `free` would
    // accept.
    return reinterpret_cast<Link>(block + 1);
  }
};

using HeapTree = Tree<HeapStore>;

HeapTree tree_of(tree_sTable* tp) { return HeapTree({tp}); }

// `record` must come from this same table, as its sentinel is recognised by address.
void* answer(orv_tStatus* sts, const tree_sTable* tp, tree_sNode* record) {
  if (record == tp->null) return report(sts, TREE__NOTFOUND, nullptr);
  return report(sts, TREE__FOUND, record);
}

/// Copies the subtree at `original` below `parent` in `clone`. Null if there is no memory.
tree_sNode* copy_subtree(const tree_sTable& source, const tree_sNode* original, tree_sTable& clone,
                         tree_sNode* parent) {
  // Each table has its own sentinel, so the source's is exchanged for the clone's. It is not null,
  // which keeps an empty subtree apart from a failed copy.
  if (original == source.null) return clone.null;

  tree_sNode* copy = tree_of(&clone).allocNode();
  if (copy == nullptr) return nullptr;
  // This also brings over the source's links, so it must come before they are set below. The
  // balance stays valid because the copy has the same shape; nothing is compared or rotated.
  std::memcpy(copy, original, source.recordSize);

  copy->parent = parent;
  copy->left = copy_subtree(source, original->left, clone, copy);
  copy->right = copy_subtree(source, original->right, clone, copy);
  // A half-made copy is not undone here: its records lie in the clone's blocks, which go when the
  // caller deletes the clone.
  return copy->left != nullptr && copy->right != nullptr ? copy : nullptr;
}

}  // namespace

tree_sTable* tree_CreateTable(orv_tStatus* sts, size_t keySize, ptrdiff_t keyOffset, size_t recordSize,
                              unsigned int allocCount, tree_tCompare compareFunc) {
  auto* tp = static_cast<tree_sTable*>(std::calloc(1, sizeof(tree_sTable)));
  if (tp == nullptr || !tree_of(tp).initialize(keySize, keyOffset, recordSize, allocCount)) {
    // The zeroed table has an empty block list from the start, so this works however far
    // `initialize` came, and also when `tp` is null.
    tree_DeleteTable(sts, tp);
    return report(sts, TREE__INSVIRMEM, nullptr);
  }

  tp->compareFunc = compareFunc;
  return tp;
}

tree_sTable* tree_CloneTable(orv_tStatus* sts, const tree_sTable* tp) {
  tree_sTable* clone =
      tree_CreateTable(sts, tp->keySize, tp->keyOffset, tp->recordSize, tp->allocCount, tp->compareFunc);
  if (clone == nullptr) return nullptr;

  // If the source's root is its sentinel, this gives the clone's sentinel, not null, so an empty
  // table is cloned without an error.
  clone->root = copy_subtree(*tp, tp->root, *clone, clone->null);
  if (clone->root == nullptr) {
    tree_DeleteTable(sts, clone);
    return report(sts, TREE__INSVIRMEM, nullptr);
  }

  // The copies were linked in without `insertNode`, so the number of records is taken from the
  // source.
  clone->nNode = tp->nNode;
  return clone;
}

void* tree_Insert(orv_tStatus* sts, tree_sTable* tp, const void* key) {
  HeapTree tree = tree_of(tp);
  // An existing record is returned untouched, so the caller must look at the status to learn
  // whether it is new.
  if (tree_sNode* present = tree.findNode(key); present != tp->null) return report(sts, TREE__FOUND, present);

  tree_sNode* record = tree.allocNode(key);
  if (record == nullptr) return report(sts, TREE__INSVIRMEM, nullptr);
  if (!tree.insertNode(record)) return report(sts, TREE__ERROR, nullptr);
  return report(sts, TREE__INSERTED, record);
}

// A lookup also needs a table it can write to, since a search copies its key into `tp->key`. Two
// threads therefore must not search one table at the same time without a lock.
void* tree_Find(orv_tStatus* sts, tree_sTable* tp, const void* key) {
  return answer(sts, tp, tree_of(tp).findNode(key));
}

void* tree_FindSuccessor(orv_tStatus* sts, tree_sTable* tp, const void* key) {
  return answer(sts, tp, tree_of(tp).find_neighbour(key, HeapTree::kRight));
}

void* tree_FindPredecessor(orv_tStatus* sts, tree_sTable* tp, const void* key) {
  return answer(sts, tp, tree_of(tp).find_neighbour(key, HeapTree::kLeft));
}

void* tree_Minimum(orv_tStatus* sts, tree_sTable* tp) { return answer(sts, tp, tree_of(tp).extreme(HeapTree::kLeft)); }

void* tree_Maximum(orv_tStatus* sts, tree_sTable* tp) { return answer(sts, tp, tree_of(tp).extreme(HeapTree::kRight)); }

void* tree_Predecessor(orv_tStatus* sts, tree_sTable* tp, void* np) {
  return answer(sts, tp, tree_of(tp).neighbour(static_cast<tree_sNode*>(np), HeapTree::kLeft));
}

void* tree_Successor(orv_tStatus*, tree_sTable* tp, void* np) {
  // The null status pointer keeps `answer` from reporting, so the end of the tree shows only as a
  // null result.
  return answer(nullptr, tp, tree_of(tp).neighbour(static_cast<tree_sNode*>(np), HeapTree::kRight));
}

void tree_Remove(orv_tStatus*, tree_sTable* tp, const void* key) { tree_of(tp).remove(key); }

int tree_Cardinality(orv_tStatus*, const tree_sTable* tp) { return tp->nNode; }

int tree_TableIsEmpty(orv_tStatus*, const tree_sTable* tp) { return tp->nNode == 0; }

void tree_EmptyTable(orv_tStatus*, tree_sTable* tp) {
  if (tp != nullptr) tree_of(tp).clear();
}

void tree_DeleteTable(orv_tStatus*, tree_sTable* tp) {
  if (tp == nullptr) return;

  // `std::exchange` moves `block` to its successor and hands the old one to `free`, so `next` is
  // read before its memory is gone.
  for (tree_sAlloc* block = tp->firstAlloc; block != nullptr;) std::free(std::exchange(block, block->next));
  std::free(tp);
}

void tree_PrintTable(orv_tStatus*, tree_sTable* tp, void (*printNode)(tree_sNode*),
                     const char* (*printKey)(tree_sNode*)) {
  Report(tree_of(tp), printKey).print(printNode);
}

// The class, node, volume, type and index identities are all `std::uint32_t`, so these wrappers
// share one instantiation with `tree_Comp_uint32`. They exist as separate functions because a
// table holds its comparison as a plain function pointer.
int tree_Comp_cid(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tCid>(*tp, x, y); }
int tree_Comp_nid(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tNid>(*tp, x, y); }
int tree_Comp_vid(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tVid>(*tp, x, y); }
int tree_Comp_tid(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tTid>(*tp, x, y); }
int tree_Comp_oix(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tOix>(*tp, x, y); }
int tree_Comp_uint32(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tUInt32>(*tp, x, y); }
int tree_Comp_int32(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tInt32>(*tp, x, y); }
int tree_Comp_oid(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tOid>(*tp, x, y); }
int tree_Comp_time(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_keys<orv_tTime>(*tp, x, y); }
int tree_Comp_memcmp(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_bytes(*tp, x, y); }
int tree_Comp_strncmp(tree_sTable* tp, tree_sNode* x, tree_sNode* y) { return compare_texts(*tp, x, y); }
