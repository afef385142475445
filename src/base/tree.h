// An ordered table of fixed-size records in process memory: a balanced tree whose records never move.
// A table has no lock. `sts` may be null in every call.
#pragma once

#include "base/types.h"

/// Begins every record.
struct tree_sNode {
  tree_sNode* parent;
  tree_sNode* left;
  tree_sNode* right;  ///< In a free record, the next free one.
  int bal;            ///< Height of the right subtree minus that of the left.
};

/// Begins every block of records.
struct tree_sAlloc {
  tree_sAlloc* next;  ///< The block allocated before this one.
};

struct tree_sTable;

/// Negative, zero or positive as the key of the record `x` is less than, equal to or greater than that of `y`.
using tree_tCompare = int (*)(tree_sTable* tp, tree_sNode* x, tree_sNode* y);

struct tree_sTable {
  tree_sNode* root;
  tree_sNode* null;  ///< The sentinel record, which stands for every missing child and for the root's parent.
  tree_sNode* key;   ///< The record into which a search copies its key.
  tree_sNode* free;
  tree_sNode* last;         ///< Where the latest search for a neighbour ended.
  tree_sAlloc* firstAlloc;  ///< The newest block.
  ptrdiff_t keyOffset;
  size_t keySize;
  size_t recordSize;
  int lastComp;    ///< The last comparison of that search that was not 0.
  int allocCount;  ///< Records in a block.
  tree_tCompare compareFunc;
  int nNode;                            ///< Records in the tree.
  int nError, nHZ, nHN, nHP, maxDepth;  ///< Only printed.
  int nLL, nLR, nRL, nRR;               ///< Rotations, by the path to the subtree that was too high.
  int nMalloc;                          ///< Blocks allocated.
  int nAlloc;                           ///< Records handed out, ever.
  int nFree;                            ///< Records free now.
  int nInsert, nDelete, nSearch;
};

/// A new, empty table, to be freed by `tree_DeleteTable`. Null with `TREE__INSVIRMEM`; no status on success.
tree_sTable* tree_CreateTable(orv_tStatus* sts, size_t keySize, ptrdiff_t keyOffset, size_t recordSize,
                              unsigned int allocCount, tree_tCompare compareFunc);

/// As `tree_CreateTable`, with the parameters of `tp` and a copy of each of its records.
tree_sTable* tree_CloneTable(orv_tStatus* sts, const tree_sTable* tp);

/// The record with `key`: `TREE__FOUND`, or `TREE__INSERTED` for a new one, which is zero but for its key. Null with
/// `TREE__INSVIRMEM`, or with `TREE__ERROR` if the comparison contradicts itself.
void* tree_Insert(orv_tStatus* sts, tree_sTable* tp, const void* key);

// These give a record with `TREE__FOUND`, or null with `TREE__NOTFOUND`. The key whose successor or predecessor is
// asked for need not be in the tree.
void* tree_Find(orv_tStatus* sts, tree_sTable* tp, const void* key);
void* tree_FindSuccessor(orv_tStatus* sts, tree_sTable* tp, const void* key);
void* tree_FindPredecessor(orv_tStatus* sts, tree_sTable* tp, const void* key);
void* tree_Minimum(orv_tStatus* sts, tree_sTable* tp);
void* tree_Maximum(orv_tStatus* sts, tree_sTable* tp);
void* tree_Predecessor(orv_tStatus* sts, tree_sTable* tp, void* np);

// The calls from here on leave `*sts` as it was.

/// The record after `np`, or null.
void* tree_Successor(orv_tStatus* sts, tree_sTable* tp, void* np);

/// Removes the record with `key`, if there is one.
void tree_Remove(orv_tStatus* sts, tree_sTable* tp, const void* key);

int tree_Cardinality(orv_tStatus* sts, const tree_sTable* tp);
int tree_TableIsEmpty(orv_tStatus* sts, const tree_sTable* tp);

/// Removes every record and keeps their memory for new ones. `tp` may be null.
void tree_EmptyTable(orv_tStatus* sts, tree_sTable* tp);

/// Frees the table with its records. `tp` may be null.
void tree_DeleteTable(orv_tStatus* sts, tree_sTable* tp);

/// Calls `printNode` for each record, greatest key first, then prints any damage and the counters on standard output.
void tree_PrintTable(orv_tStatus* sts, tree_sTable* tp, void (*printNode)(tree_sNode*),
                     const char* (*printKey)(tree_sNode*));

// Comparisons for the usual keys. Object identities go by volume first.
int tree_Comp_cid(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_nid(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_vid(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_tid(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_oix(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_uint32(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_int32(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_oid(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_time(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_memcmp(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
int tree_Comp_strncmp(tree_sTable* tp, tree_sNode* x, tree_sNode* y);
