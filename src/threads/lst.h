// Circular lists in process memory, of links that the caller embeds in its records. Each call but `lst_Move` holds `mp`
// while it works, unless that is null. A broken link ends the process with an assertion.
#pragma once

#include "base/types.h"
#include "threads/thread.h"

/// A member of a list or its head. It is null when zero-filled, and points to itself when unlinked or empty.
struct lst_sEntry {
  lst_sEntry* flink;  ///< The next link; of a head, the first member.
  lst_sEntry* blink;  ///< The previous link; of a head, the last member.
  void* item;         ///< The record that the link stands for; of a head usually null, which ends a walk.
};

/// Makes `link` point to itself and returns it. A null `link` is passed over.
lst_sEntry* lst_Init(thread_sMutex* mp, lst_sEntry* link, void* item);

/// Puts `link`, null or unlinked, before `succ`: at the tail if that is a head. A null `item` keeps the link's own.
/// Returns the link now before `link`.
lst_sEntry* lst_InsertPred(thread_sMutex* mp, lst_sEntry* succ, lst_sEntry* link, void* item);

/// The same after `pred`: at the front if that is a head. Returns the link now after `link`.
lst_sEntry* lst_InsertSucc(thread_sMutex* mp, lst_sEntry* pred, lst_sEntry* link, void* item);

/// Unlinks `link` and returns its item; null if it was not linked.
void* lst_Remove(thread_sMutex* mp, lst_sEntry* link);

/// Unlink the neighbour of `link` and return its item, and the neighbour in `lp` unless that is null. Both are null if
/// `link` is alone.
void* lst_RemovePred(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp);
void* lst_RemoveSucc(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp);

/// The item of the neighbour of `link`, and the neighbour in `lp` unless that is null.
void* lst_Pred(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp);
void* lst_Succ(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp);

/// Moves all members of the head `old` behind `new_head`, and returns that. Never locks.
lst_sEntry* lst_Move(thread_sMutex* mp, lst_sEntry* old, lst_sEntry* new_head);

orv_tBoolean lst_IsEmpty(thread_sMutex* mp, const lst_sEntry* link);

/// True for a head with one member, and for that member.
orv_tBoolean lst_HasOne(thread_sMutex* mp, const lst_sEntry* link);

/// Initialises a null link first.
orv_tBoolean lst_IsLinked(thread_sMutex* mp, lst_sEntry* link);
orv_tBoolean lst_IsNull(thread_sMutex* mp, const lst_sEntry* link);

/// True if `link` follows `pred`.
orv_tBoolean lst_IsSucc(thread_sMutex* mp, const lst_sEntry* pred, const lst_sEntry* link);
