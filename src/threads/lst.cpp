/*
 * Keeps circular, doubly linked lists of entries that the caller supplies, so no call allocates.
 * The head is an entry like the others; one that points to itself is an empty head or is in no
 * list. Each public call but `lst_Move` holds the mutex throughout, and the calls that insert,
 * remove or move check that neighbours point back before they relink anything. Inserting before
 * the head and removing after it gives a queue.
 */
#include "threads/lst.h"

#include "base/bugcheck.h"

using orv::threads::MutexLock;

namespace {

constexpr orv::Module kModule{"rt_lst"};

bool check(const lst_sEntry* link) { return link != nullptr && link->flink != nullptr && link->blink != nullptr; }

void make_alone(lst_sEntry* link) { link->flink = link->blink = link; }

/// As `check`, after making a null link point to itself.
bool checkInit(lst_sEntry* link) {
  if (link != nullptr && link->flink == nullptr && link->blink == nullptr) make_alone(link);
  return check(link);
}

/// Checks `link` and tells whether it is in no list, or an empty head.
bool is_alone(const lst_sEntry* link) {
  kModule.require(check(link), "check(link)");
  // `&&`, not `||`: an entry with just one pointer to itself is damaged and has to reach the check
  // below, not pass for a linked one.
  if (link->flink != link && link->blink != link) return false;

  kModule.require(link->flink == link->blink, "link->flink == link->blink");
  return true;
}

lst_sEntry* checked_pred(const lst_sEntry* link) {
  lst_sEntry* pred = link->blink;
  kModule.require(check(pred), "check(pred)");
  kModule.require(pred->flink == link, "pred->flink == link");
  return pred;
}

lst_sEntry* checked_succ(const lst_sEntry* link) {
  lst_sEntry* succ = link->flink;
  kModule.require(check(succ), "check(succ)");
  kModule.require(succ->blink == link, "succ->blink == link");
  return succ;
}

void join(lst_sEntry* pred, lst_sEntry* succ) {
  pred->flink = succ;
  succ->blink = pred;
}

void insert_between(lst_sEntry* pred, lst_sEntry* link, lst_sEntry* succ, void* item) {
  join(pred, link);
  join(link, succ);
  // A null `item` keeps the one the link already has, so an entry can go from list to list with
  // its item.
  if (item != nullptr) link->item = item;
}

lst_sEntry* take_out(lst_sEntry* link) {
  join(link->blink, link->flink);
  make_alone(link);
  return link;
}

/// Gives `link`, which may be null, to a caller that asked for it, and returns its item.
void* hand_over(lst_sEntry* link, lst_sEntry** lp) {
  // Written for null too, so that the caller can tell an empty list from an entry whose item is
  // null.
  if (lp != nullptr) *lp = link;
  return link != nullptr ? link->item : nullptr;
}

}  // namespace

lst_sEntry* lst_Init(thread_sMutex* mp, lst_sEntry* link, void* item) {
  const MutexLock lock(mp);
  if (link != nullptr) *link = {link, link, item};
  return link;
}

// With the head as `succ`, the link becomes the last entry. It must not be in a list already,
// since its old neighbours are not updated. A zero-filled `link` is made ready here, but a
// zero-filled `succ` fails its check.
lst_sEntry* lst_InsertPred(thread_sMutex* mp, lst_sEntry* succ, lst_sEntry* link, void* item) {
  const MutexLock lock(mp);
  kModule.require(checkInit(link), "checkInit(link)");
  kModule.require(check(succ), "check(succ)");
  lst_sEntry* pred = succ->blink;
  kModule.require(check(pred), "check(pred)");
  kModule.require(pred->flink == succ, "pred->flink == succ");

  insert_between(pred, link, succ, item);
  return pred;
}

lst_sEntry* lst_InsertSucc(thread_sMutex* mp, lst_sEntry* pred, lst_sEntry* link, void* item) {
  const MutexLock lock(mp);
  kModule.require(checkInit(link), "checkInit(link)");
  lst_sEntry* succ = pred != nullptr ? pred->flink : nullptr;
  kModule.require(check(succ), "check(succ)");
  kModule.require(check(pred), "check(pred)");
  kModule.require(succ->blink == pred, "succ->blink == pred");

  insert_between(pred, link, succ, item);
  return succ;
}

void* lst_Remove(thread_sMutex* mp, lst_sEntry* link) {
  const MutexLock lock(mp);
  if (is_alone(link)) return nullptr;

  kModule.require(link->flink->blink == link, "succ->blink == link");
  kModule.require(link->blink->flink == link, "pred->flink == link");
  return take_out(link)->item;
}

void* lst_RemovePred(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp) {
  const MutexLock lock(mp);
  if (is_alone(link)) return hand_over(nullptr, lp);

  lst_sEntry* pred = checked_pred(link);
  // `take_out` writes to this entry as well, so its links are checked too. In a list of one entry
  // it is `link` itself.
  kModule.require(check(pred->blink), "check(pred_pred)");
  kModule.require(pred->blink->flink == pred, "pred_pred->flink == pred");
  return hand_over(take_out(pred), lp);
}

void* lst_RemoveSucc(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp) {
  const MutexLock lock(mp);
  if (is_alone(link)) return hand_over(nullptr, lp);

  lst_sEntry* succ = checked_succ(link);
  kModule.require(check(succ->flink), "check(succ_succ)");
  kModule.require(succ->flink->blink == succ, "succ_succ->blink == succ");
  return hand_over(take_out(succ), lp);
}

void* lst_Pred(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp) {
  const MutexLock lock(mp);
  kModule.require(check(link), "check(link)");
  // There is no end to run into: before the first entry comes the head, and an entry alone is its
  // own neighbour. A walk has to compare `*lp` with its starting point.
  return hand_over(checked_pred(link), lp);
}

void* lst_Succ(thread_sMutex* mp, lst_sEntry* link, lst_sEntry** lp) {
  const MutexLock lock(mp);
  kModule.require(check(link), "check(link)");
  return hand_over(checked_succ(link), lp);
}

// The mutex is not taken here, so the caller has to keep other threads off both lists.
lst_sEntry* lst_Move(thread_sMutex* /*mp*/, lst_sEntry* old, lst_sEntry* new_head) {
  kModule.require(checkInit(new_head), "checkInit(new)");
  lst_sEntry* first = old->flink;
  lst_sEntry* last = old->blink;
  kModule.require(check(first), "check(succ)");
  kModule.require(check(last), "check(pred)");
  kModule.require(last->flink == old, "pred->flink == old");
  kModule.require(first->blink == old, "succ->blink == old");
  if (first == old) return new_head;

  make_alone(old);
  // The moved entries go, in order, before those already there: A, B from `old` and C in
  // `new_head` give A, B, C. `new_head->flink` has to be read before the next line overwrites it.
  join(last, new_head->flink);
  join(new_head, first);
  return new_head;
}

orv_tBoolean lst_IsEmpty(thread_sMutex* mp, const lst_sEntry* link) {
  const MutexLock lock(mp);
  return link != nullptr && link->flink == link && link->blink == link;
}

orv_tBoolean lst_HasOne(thread_sMutex* mp, const lst_sEntry* link) {
  const MutexLock lock(mp);
  // With two other entries A and B, the links point to A and to B and differ; they agree on
  // another entry only if it is the single one.
  return check(link) && link->flink != link && link->flink == link->blink;
}

orv_tBoolean lst_IsLinked(thread_sMutex* mp, lst_sEntry* link) {
  const MutexLock lock(mp);
  kModule.require(checkInit(link), "checkInit(link)");
  kModule.require(check(link->flink), "check(succ)");
  checked_pred(link);
  return checked_succ(link) != link;
}

orv_tBoolean lst_IsNull(thread_sMutex* mp, const lst_sEntry* link) {
  const MutexLock lock(mp);
  kModule.require((link->blink == nullptr) == (link->flink == nullptr),
                  "(link->blink == NULL && link->flink == NULL) || (link->blink != NULL && link->flink != NULL)");
  return link->flink == nullptr;
}

orv_tBoolean lst_IsSucc(thread_sMutex* mp, const lst_sEntry* pred, const lst_sEntry* link) {
  const MutexLock lock(mp);
  kModule.require(check(pred), "check(pred)");
  kModule.require(check(link), "check(link)");
  // Called for its checks alone: the entry after `link` has to point back to it.
  checked_succ(link);
  return pred->flink == link;
}
