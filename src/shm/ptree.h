// An ordered table of fixed-size records in a pool: a balanced tree whose records never move.
// Every call, a search too, writes to shared memory and so runs under the lock of the pool's owner.
#pragma once

#include "shm/pool.h"

/// Begins every record.
struct ptree_sNode {
  pool_tRef parent;
  pool_tRef left;
  pool_tRef right;  ///< In a free record, the next free one.
  orv_tInt32 bal;   ///< Height of the right subtree minus that of the left.
};
static_assert(sizeof(ptree_sNode) == 32 && offsetof(ptree_sNode, bal) == 24);

/// Begins every block of records.
struct ptree_sAlloc {
  pool_tRef next;  ///< The block allocated before this one.
};
static_assert(sizeof(ptree_sAlloc) == 8);

/// The shared descriptor of a tree.
struct ptree_sGtable {
  orv_tInt32 created;
  pool_tRef root;
  pool_tRef null;  ///< The sentinel record, which stands for every missing child and for the root's parent.
  pool_tRef key;   ///< The record into which a search copies its key.
  pool_tRef free;
  pool_tRef firstAlloc;  ///< The newest block.
  orv_tInt64 keyOffset;
  orv_tUInt64 keySize;
  orv_tUInt64 recordSize;
  orv_tInt32 allocCount;                       ///< Records in a block.
  orv_tInt32 nNode;                            ///< Records in the tree.
  orv_tInt32 nError, nHZ, nHN, nHP, maxDepth;  ///< Only printed.
  orv_tInt32 nLL, nLR, nRL, nRR;               ///< Rotations, by the path to the subtree that was too high.
  orv_tInt32 nMalloc;                          ///< Blocks allocated.
  orv_tInt32 nAlloc;                           ///< Records handed out, ever.
  orv_tInt32 nFree;                            ///< Records free now.
  orv_tInt32 nInsert, nDelete, nSearch;
};
static_assert(sizeof(ptree_sGtable) == 144 && offsetof(ptree_sGtable, root) == 8 &&
              offsetof(ptree_sGtable, allocCount) == 72 && offsetof(ptree_sGtable, nLL) == 100 &&
              offsetof(ptree_sGtable, nSearch) == 136);

struct ptree_sTable;

/// Negative, zero or positive as the key of the record `x` is less than, equal to or greater than that of `y`.
using ptree_tCompare = int (*)(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);

/// A tree as one process sees it.
struct ptree_sTable {
  ptree_sGtable* g;
  pool_sHead* php;
  ptree_sNode* nullp;
  ptree_sNode* keyp;
  pool_tRef last;       ///< Where the latest search for a neighbour ended,
  orv_tInt32 lastComp;  ///< and its last comparison that was not 0.
  ptree_tCompare compareFunc;
};

/// Sets up an empty tree in a zero-filled descriptor; once, by its creator. Ends the process if the pool has no room.
void ptree_Init(pool_sHead* php, ptree_sGtable* gttp, size_t keySize, ptrdiff_t keyOffset, size_t recordSize,
                unsigned int allocCount);

/// Fills this process's handle `ttp` and gives it, with `TREE__SUCCESS`.
ptree_sTable* ptree_Create(orv_tStatus* sts, pool_sHead* php, ptree_sTable* ttp, ptree_sGtable* gttp,
                           ptree_tCompare compareFunc);

/// The reference of the record with `key`: `TREE__FOUND`, or `TREE__INSERTED` for a new one, which is zero but for its
/// key. `pool_cNRef` with `TREE__ERROR` if the pool has no room.
pool_tRef ptree_Insert(orv_tStatus* sts, ptree_sTable* tp, const void* key);

// These give a record's address with `TREE__FOUND`, or null with `TREE__NOTFOUND`. The key whose successor or
// predecessor is asked for need not be in the tree.
void* ptree_Find(orv_tStatus* sts, ptree_sTable* tp, const void* key);
void* ptree_FindSuccessor(orv_tStatus* sts, ptree_sTable* tp, const void* key);
void* ptree_FindPredecessor(orv_tStatus* sts, ptree_sTable* tp, const void* key);
void* ptree_Minimum(orv_tStatus* sts, ptree_sTable* tp);
void* ptree_Maximum(orv_tStatus* sts, ptree_sTable* tp);
void* ptree_Predecessor(orv_tStatus* sts, ptree_sTable* tp, void* np);

// The calls from here on leave `*sts` as it was.

/// The record after `np`, or null.
void* ptree_Successor(orv_tStatus* sts, ptree_sTable* tp, void* np);

/// Removes the record with `key`, if there is one.
void ptree_Remove(orv_tStatus* sts, ptree_sTable* tp, const void* key);

orv_tBoolean ptree_TableIsEmpty(orv_tStatus* sts, const ptree_sTable* tp);

/// Removes every record and keeps their memory for new ones.
void ptree_EmptyTable(orv_tStatus* sts, ptree_sTable* tp);

/// Gives all memory back to the pool. The tree is unusable afterwards.
void ptree_DeleteTable(orv_tStatus* sts, ptree_sTable* tp);

/// Calls `printNode` for each record, greatest key first, then prints any damage and the counters on standard output.
void ptree_PrintTable(orv_tStatus* sts, ptree_sTable* tp, void (*printNode)(ptree_sNode*, pool_tRef),
                      const char* (*printKey)(ptree_sNode*));

// Comparisons for the usual keys. Object identities go by volume first.
int ptree_Comp_cid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_nid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_vid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_tid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_oix(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_uint32(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_int32(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_oid(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_time(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_memcmp(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
int ptree_Comp_strncmp(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);
