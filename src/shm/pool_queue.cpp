/*
 * Keeps rings of links that lie inside pool records and name their neighbours by pool reference,
 * so that each process can follow them wherever it has mapped the pool. The calls that follow or
 * change a ring turn references into pointers with link_at, require that neighbouring links agree
 * with each other, and only then rewrite flink and blink. An alone link points to itself on both
 * sides, which lets insertion into an empty list run the same code as insertion into a full one.
 */
#include "shm/pool_queue.h"

#include "base/errh.h"
#include "shm/queue_links.h"

using namespace orv::shm;

// The order of the tests keeps the later reads valid: a null item is ruled out before item->self
// is read, and a null self before link_at converts it.
void orv::shm::log_unsound(pool_sHead* php, const pool_sQlink* item) {
  const char* pool_name = php->gphp->name;
  if (item == nullptr) {
    errh_Error("checkQ in pool: %s, item == NULL", pool_name);
  } else if (item->self == pool_cNRef) {
    errh_Error("checkQ in pool: %s, item->self == pool_cNRef, item: %u", pool_name, item);
  } else {
    errh_Error("checkQ in pool: %s, item != pool_Address(NULL, php, item->self),\n item: %u != %u", pool_name, item,
               link_at(php, item->self));
  }
}

namespace {

/// Initialises a null link. False for one that may not be inserted.
bool prepare_for_insertion(pool_sHead* php, pool_sQlink* item) {
  // An address outside the pool makes this false. As no status is passed, a segment that cannot be
  // attached during the search ends the process.
  if (item->self == pool_cNRef) return pool_Qinit(nullptr, php, item) != pool_cNRef;
  // A link still in a ring is refused, because relinking it would leave its old neighbours
  // pointing to it.
  return checkQ(php, item) && item->flink == item->self && item->blink == item->self;
}

/// Checks a link that is about to lose a neighbour or be removed, and tells whether it has none.
bool check_is_alone(pool_sHead* php, const pool_sQlink* item) {
  kPoolModule.require(checkQ(php, item), "checkQ(php, item)");
  // If just one side is self, control falls through and the next check ends the process: with self
  // 40, flink 40 and blink 72 it fails, as 40 != 72.
  if (item->flink != item->self && item->blink != item->self) return false;

  kPoolModule.require(item->flink == item->blink, "item->flink == item->blink");
  return true;
}

// Requires that item and both neighbours name each other. For an alone link, succ and pred are
// item itself.
void check_neighbourhood(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item) {
  kPoolModule.require(checkQ(php, item), "checkQ(php, item)");
  const pool_sQlink* succ = link_at(php, item->flink, sts);
  const pool_sQlink* pred = link_at(php, item->blink, sts);
  kPoolModule.require(checkQ(php, succ), "checkQ(php, succ)");
  kPoolModule.require(checkQ(php, pred), "checkQ(php, pred)");
  kPoolModule.require(item->blink == pred->self, "item->blink == pred->self");
  kPoolModule.require(item->flink == succ->self, "item->flink == succ->self");
  kPoolModule.require(pred->flink == item->self, "pred->flink == item->self");
  kPoolModule.require(succ->blink == item->self, "succ->blink == item->self");
}

// Sets one edge in both directions. Both links need their self by now; a link joined to itself
// becomes alone.
void join(pool_sQlink* pred, pool_sQlink* succ) {
  pred->flink = succ->self;
  succ->blink = pred->self;
}

// Overwrites both references of item unseen, so callers first make sure that it is alone. With an
// empty head A as pred and succ and a new link B, the first join sets B.flink = A and A.blink = B,
// the second A.flink = B and B.blink = A.
void link_between(pool_sQlink* pred, pool_sQlink* item, pool_sQlink* succ) {
  join(item, succ);
  join(pred, item);
}

// Leaves item alone, so that prepare_for_insertion accepts it again. When pred and succ are the
// same head, the first join empties that head.
pool_sQlink* unlink_between(pool_sQlink* pred, pool_sQlink* item, pool_sQlink* succ) {
  join(pred, succ);
  join(item, item);
  return item;
}

}  // namespace

// Does not look for neighbours, so a link that is still in a ring must not be passed. On failure
// item keeps its old contents.
pool_tRef pool_Qinit(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item) {
  const pool_tRef self = pool_Reference(sts, php, item);
  if (self != pool_cNRef) *item = {self, self, self};
  return self;
}

pool_sQlink* pool_Qalloc(orv_tStatus* sts, pool_sHead* php) {
  auto* head = allocate<pool_sQlink>(sts, php);
  if (head != nullptr) pool_Qinit(sts, php, head);
  return head;
}

pool_sQlink* pool_QinsertPred(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item, pool_sQlink* succ) {
  kPoolModule.require(prepare_for_insertion(php, item), "result");
  kPoolModule.require(checkQ(php, succ), "checkQ(php, succ)");
  // A head's blink is the last member, so appending needs no walk. In an empty list this is succ
  // itself.
  pool_sQlink* pred = link_at(php, succ->blink, sts);
  kPoolModule.require(checkQ(php, pred), "checkQ(php, pred)");
  kPoolModule.require(pred->flink == succ->self, "pred->flink == succ->self");
  kPoolModule.require(pred->self == succ->blink, "pred->self == succ->blink");

  link_between(pred, item, succ);
  return pred;
}

pool_sQlink* pool_QinsertSucc(orv_tStatus*, pool_sHead* php, pool_sQlink* item, pool_sQlink* pred) {
  kPoolModule.require(prepare_for_insertion(php, item), "result");
  pool_sQlink* succ = link_at(php, pred->flink);
  kPoolModule.require(checkQ(php, succ), "checkQ(php, succ)");
  kPoolModule.require(checkQ(php, pred), "checkQ(php, pred)");
  kPoolModule.require(succ->blink == pred->self, "succ->blink == pred->self");
  kPoolModule.require(succ->self == pred->flink, "succ->self == pred->flink");

  link_between(pred, item, succ);
  return succ;
}

pool_sQlink* pool_Qremove(orv_tStatus*, pool_sHead* php, pool_sQlink* item) {
  if (check_is_alone(php, item)) return nullptr;

  pool_sQlink* succ = link_at(php, item->flink);
  pool_sQlink* pred = link_at(php, item->blink);
  kPoolModule.require(succ != nullptr && succ->blink == item->self, "succ->blink == item->self");
  kPoolModule.require(pred != nullptr && pred->flink == item->self, "pred->flink == item->self");

  // For the only member, succ and pred are both the head, and these two stores make it point to
  // itself again.
  succ->blink = item->blink;
  pred->flink = item->flink;
  join(item, item);
  return item;
}

pool_sQlink* pool_QremovePred(orv_tStatus*, pool_sHead* php, pool_sQlink* item) {
  if (check_is_alone(php, item)) return nullptr;

  pool_sQlink* pred = link_at(php, item->blink);
  kPoolModule.require(checkQ(php, pred), "checkQ(php, pred)");
  kPoolModule.require(pred->flink == item->self, "pred->flink == item->self");
  // With one member in the list this is item again, and the unlinking below leaves it alone.
  pool_sQlink* pred_pred = link_at(php, pred->blink);
  kPoolModule.require(checkQ(php, pred_pred), "checkQ(php, pred_pred)");
  kPoolModule.require(pred_pred->flink == pred->self, "pred_pred->flink == pred->self");

  return unlink_between(pred_pred, pred, item);
}

pool_sQlink* pool_QremoveSucc(orv_tStatus*, pool_sHead* php, pool_sQlink* item) {
  // Called on a head, this takes off the first member, so together with pool_QinsertPred on the
  // same head it gives a first-in, first-out queue.
  if (check_is_alone(php, item)) return nullptr;

  pool_sQlink* succ = link_at(php, item->flink);
  kPoolModule.require(checkQ(php, succ), "checkQ(php, succ)");
  kPoolModule.require(succ->blink == item->self, "succ->blink == item->self");
  pool_sQlink* succ_succ = link_at(php, succ->flink);
  kPoolModule.require(checkQ(php, succ_succ), "checkQ(php, succ_succ)");
  kPoolModule.require(succ_succ->blink == succ->self, "succ_succ->blink == succ->self");

  return unlink_between(item, succ, succ_succ);
}

pool_sQlink* pool_Qsucc(orv_tStatus*, pool_sHead* php, const pool_sQlink* item) {
  kPoolModule.require(checkQ(php, item), "checkQ(php, item)");
  return successor_of_sound(php, item);
}

pool_sQlink* pool_Qpred(orv_tStatus*, pool_sHead* php, const pool_sQlink* item) {
  kPoolModule.require(checkQ(php, item), "checkQ(php, item)");
  if (item->blink == pool_cNRef) return nullptr;

  pool_sQlink* pred = link_at(php, item->blink);
  kPoolModule.require(checkQ(php, pred), "checkQ(php, pred)");
  kPoolModule.require(pred->flink == item->self, "pred->flink == item->self");
  kPoolModule.require(pred->self == item->blink, "pred->self == item->blink");
  return pred;
}

// Puts target into the place of old in the ring, so the cost does not grow with the list: of the
// members, only the first and the last are written.
pool_sQlink* pool_Qmove(orv_tStatus*, pool_sHead* php, pool_sQlink* old, pool_sQlink* target) {
  kPoolModule.require(prepare_for_insertion(php, target), "result");
  pool_sQlink* succ = link_at(php, old->flink);
  pool_sQlink* pred = link_at(php, old->blink);
  kPoolModule.require(checkQ(php, succ), "checkQ(php, succ)");
  kPoolModule.require(checkQ(php, pred), "checkQ(php, pred)");
  kPoolModule.require(old->blink == pred->self, "old->blink == pred->self");
  kPoolModule.require(old->flink == succ->self, "old->flink == succ->self");
  kPoolModule.require(pred->flink == old->self, "pred->flink == old->self");
  kPoolModule.require(succ->blink == old->self, "succ->blink == old->self");

  // An empty old is its own neighbour. Linking target in there would leave target pointing at old
  // instead of being empty.
  if (succ != old) {
    link_between(pred, target, succ);
    join(old, old);
  }
  return target;
}

orv_tBoolean pool_QisEmpty(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item) {
  check_neighbourhood(sts, php, item);
  // One side is enough here: if flink is self, succ is item, and the check of succ->blink has
  // shown that blink is self too.
  return item->flink == item->self;
}

orv_tBoolean pool_QisLinked(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item) {
  return !pool_QisEmpty(sts, php, item);
}

orv_tBoolean pool_QhasOne(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item) {
  check_neighbourhood(sts, php, item);
  // An empty head passes as well, since both sides are self; pool_QisEmpty tells the two cases
  // apart.
  return item->flink == item->blink;
}

orv_tBoolean pool_QisNull(orv_tStatus*, pool_sHead*, const pool_sQlink* item) {
  // One null field is enough to go on, and then all three must be null, so a half-filled link ends
  // the process instead of counting as either kind.
  if (item->self != pool_cNRef && item->flink != pool_cNRef && item->blink != pool_cNRef) return false;

  kPoolModule.require(item->blink == pool_cNRef, "item->blink == pool_cNRef");
  kPoolModule.require(item->flink == pool_cNRef, "item->flink == pool_cNRef");
  kPoolModule.require(item->self == pool_cNRef, "item->self == pool_cNRef");
  return true;
}
