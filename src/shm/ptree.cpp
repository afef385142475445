/*
 * Runs the generic AVL tree on records in a pool, with pool references in place of pointers.
 * PoolStore turns references into records and gets blocks of them from the pool. The ptree
 * functions wrap the caller's handle in a short-lived Tree, run one operation and turn the
 * resulting reference into a pointer or a status. The tree's state lies in the shared
 * ptree_sGtable, while ptree_sTable holds what is valid in one process only, such as pointers and
 * the compare function. ptree_Init has to set up the shared table before ptree_Create makes
 * handles for it.
 */
#include "shm/ptree.h"

#include <limits>
#include <utility>

#include "base/avl.h"
#include "base/avl_report.h"
#include "base/bugcheck.h"
#include "base/codes.h"
#include "base/status.h"

using namespace orv;
using namespace orv::avl;

namespace {

constexpr Module kModule{"rt_ptree"};

/// Null for a bad reference.
ptree_sNode* record_at(const ptree_sTable* tp, pool_tRef r) {
  // A status is passed although nobody reads it, because without one a bad reference would end the
  // process.
  orv_tStatus ignored = POOL__SUCCESS;
  return shm::address<ptree_sNode>(tp->php, r, &ignored);
}

struct PoolStore {
  using Link = pool_tRef;

  ptree_sTable* tp;
  orv_tStatus* failure = nullptr;  ///< Gets the reason why a block could not be had.

  ptree_sGtable& table() const { return *tp->g; }
  ptree_sTable& handle() const { return *tp; }
  static Link advance(Link link, size_t bytes) { return link + bytes; }

  /// A bad reference reads as the sentinel, which ends every walk.
  ptree_sNode& node(Link link) const {
    ptree_sNode* record = record_at(tp, link);
    return record != nullptr ? *record : *tp->nullp;
  }

  Link allocate_block() const {
    constexpr orv_tUInt64 kRoom = std::numeric_limits<orv_tUInt32>::max() - sizeof(ptree_sAlloc);
    // Divides instead of multiplying, so that the test itself cannot wrap. With an allocCount of
    // 1000, a recordSize of 5000000 is refused: the 5000000000 bytes would wrap to 705032704 in 32
    // bits.
    if (table().recordSize > kRoom / table().allocCount) return report(failure, POOL__TOOBIG, pool_cNRef);

    orv_tStatus sts = POOL__SUCCESS;
    const pool_tRef block =
        pool_RefAlloc(&sts, tp->php, sizeof(ptree_sAlloc) + table().allocCount * table().recordSize);
    if (failed(sts)) return report(failure, sts, pool_cNRef);

    // Puts the block at the front of the table's chain, which ptree_DeleteTable follows to free
    // it. The link returned is the first record, just behind the block's header.
    shm::address<ptree_sAlloc>(tp->php, block)->next = std::exchange(table().firstAlloc, block);
    return block + sizeof(ptree_sAlloc);
  }
};

using PoolTree = Tree<PoolStore>;

PoolTree tree_of(ptree_sTable* tp) { return PoolTree({tp}); }

void* answer(orv_tStatus* sts, const ptree_sTable* tp, pool_tRef r) {
  ptree_sNode* record = record_at(tp, r);
  // The sentinel is a real record in the pool, so it must be told apart here or callers would get
  // it as data.
  if (record == nullptr || record == tp->nullp) return report(sts, TREE__NOTFOUND, nullptr);
  return report(sts, TREE__FOUND, record);
}

// Checks only that record lies in the pool, not that it belongs to this table. An address outside
// gives the sentinel, which answer reports as not found.
pool_tRef neighbour_of(ptree_sTable* tp, const void* record, PoolTree::Side side) {
  orv_tStatus ignored = POOL__SUCCESS;
  const pool_tRef r = pool_Reference(&ignored, tp->php, record);
  return r == pool_cNRef ? tp->g->null : tree_of(tp).neighbour(r, side);
}

}  // namespace

void ptree_Init(pool_sHead* php, ptree_sGtable* gttp, size_t keySize, ptrdiff_t keyOffset, size_t recordSize,
                unsigned int allocCount) {
  ptree_sTable handle{.g = gttp, .php = php};
  // Starts as a failure, so that a refusal which never reaches allocate_block still gives the
  // bugcheck a code.
  orv_tStatus sts = TREE__ERROR;
  if (!PoolTree({&handle, &sts}).initialize(keySize, keyOffset, recordSize, allocCount)) kModule.bugcheck(sts, "");
}

ptree_sTable* ptree_Create(orv_tStatus* sts, pool_sHead* php, ptree_sTable* ttp, ptree_sGtable* gttp,
                           ptree_tCompare compareFunc) {
  *ttp = {.g = gttp, .php = php, .compareFunc = compareFunc};
  // The shared table holds references, which each process converts to its own pointers. record_at
  // needs php, so the handle is filled in first.
  ttp->nullp = record_at(ttp, gttp->null);
  ttp->keyp = record_at(ttp, gttp->key);
  return report(sts, TREE__SUCCESS, ttp);
}

pool_tRef ptree_Insert(orv_tStatus* sts, ptree_sTable* tp, const void* key) {
  PoolTree tree = tree_of(tp);
  const pool_tRef present = tree.findNode(key);
  // A duplicate key adds nothing: the caller gets the record already there, and the status tells
  // it from a new one.
  if (tree.is_record(present)) return report(sts, TREE__FOUND, present);
  // A result that is neither a record nor the sentinel means that the search failed, so nothing is
  // inserted on its word.
  if (present != tree.null()) return report(sts, TREE__ERROR, pool_cNRef);

  const pool_tRef record = tree.allocNode(key);
  // tree_of sets no place for the pool's reason, so a pool without room shows up here as
  // TREE__ERROR.
  if (record == pool_cNRef || !tree.insertNode(record)) return report(sts, TREE__ERROR, pool_cNRef);
  return report(sts, TREE__INSERTED, record);
}

void* ptree_Find(orv_tStatus* sts, ptree_sTable* tp, const void* key) {
  return answer(sts, tp, tree_of(tp).findNode(key));
}

void* ptree_FindSuccessor(orv_tStatus* sts, ptree_sTable* tp, const void* key) {
  return answer(sts, tp, tree_of(tp).find_neighbour(key, PoolTree::kRight));
}

void* ptree_FindPredecessor(orv_tStatus* sts, ptree_sTable* tp, const void* key) {
  return answer(sts, tp, tree_of(tp).find_neighbour(key, PoolTree::kLeft));
}

void* ptree_Minimum(orv_tStatus* sts, ptree_sTable* tp) {
  return answer(sts, tp, tree_of(tp).extreme(PoolTree::kLeft));
}

void* ptree_Maximum(orv_tStatus* sts, ptree_sTable* tp) {
  return answer(sts, tp, tree_of(tp).extreme(PoolTree::kRight));
}

void* ptree_Predecessor(orv_tStatus* sts, ptree_sTable* tp, void* np) {
  return answer(sts, tp, neighbour_of(tp, np, PoolTree::kLeft));
}

void* ptree_Successor(orv_tStatus*, ptree_sTable* tp, void* np) {
  // The caller's status is not written, so a null result is the only sign that there is no
  // successor.
  return answer(nullptr, tp, neighbour_of(tp, np, PoolTree::kRight));
}

void ptree_Remove(orv_tStatus*, ptree_sTable* tp, const void* key) { tree_of(tp).remove(key); }

orv_tBoolean ptree_TableIsEmpty(orv_tStatus*, const ptree_sTable* tp) { return tp->g->nNode == 0; }

void ptree_EmptyTable(orv_tStatus*, ptree_sTable* tp) { tree_of(tp).clear(); }

void ptree_DeleteTable(orv_tStatus*, ptree_sTable* tp) {
  orv_tStatus sts = POOL__SUCCESS;
  pool_tRef block = tp->g->firstAlloc;
  while (const auto* header = shm::address<ptree_sAlloc>(tp->php, block, &sts)) {
    // The exchange reads next before the block is freed, as the header goes with it. The table
    // keeps its old references afterwards, so it needs ptree_Init before it is used again.
    if (!pool_FreeReference(&sts, tp->php, std::exchange(block, header->next))) break;
  }
}

void ptree_PrintTable(orv_tStatus*, ptree_sTable* tp, void (*printNode)(ptree_sNode*, pool_tRef),
                      const char* (*printKey)(ptree_sNode*)) {
  // The report works with references, so each is converted for printNode, which gets both forms.
  Report(tree_of(tp), printKey).print([=](pool_tRef r) { printNode(record_at(tp, r), r); });
}

// Each of these fixes the type as which the keys are compared. The handle keeps the function but
// the tree is shared, so all processes that use a table must pass functions that agree on the
// order.
int ptree_Comp_cid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tCid>(*tp->g, x, y); }
int ptree_Comp_nid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tNid>(*tp->g, x, y); }
int ptree_Comp_vid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tVid>(*tp->g, x, y); }
int ptree_Comp_tid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tTid>(*tp->g, x, y); }
int ptree_Comp_oix(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tOix>(*tp->g, x, y); }
int ptree_Comp_uint32(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) {
  return compare_keys<orv_tUInt32>(*tp->g, x, y);
}
int ptree_Comp_int32(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) {
  return compare_keys<orv_tInt32>(*tp->g, x, y);
}
int ptree_Comp_oid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tOid>(*tp->g, x, y); }
int ptree_Comp_time(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_keys<orv_tTime>(*tp->g, x, y); }
// No key type is given here or in the next one, so a length that the comparison needs can come
// only from the table.
int ptree_Comp_memcmp(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_bytes(*tp->g, x, y); }
int ptree_Comp_strncmp(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) { return compare_texts(*tp->g, x, y); }
