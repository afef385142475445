// Ordering the alarm and block levels of cached copies from the nodes that own them.
#include "base/bugcheck.h"
#include "base/status.h"
#include "remote/sanc.h"

using namespace orv;

namespace {

constexpr Module kModule{"rt_sanc"};

/// These calls report success as a plain number.
constexpr orv_tStatus kDone = 1;

constexpr gdb_mCo kInAnyList = gdb_mCo_sancAdd | gdb_mCo_sancAct | gdb_mCo_sancRem;

// Goes from the copy to its volume and on to that volume's node. Neither step is checked, so the
// copy must still belong to a connected volume.
gdb_sNode& owner_of(const gdb_sObject& copy) { return *db::node_of(*db::volume_of(copy)); }

// Keeps link, flag and count in step. A copy has a single sanc_ll, so it must have left its former
// list before it comes here.
void enter(gdb_sObject& copy, gdb_mCo bit, pool_sQlink& list, orv_tUInt32& count) {
  pool_QinsertPred(nullptr, gdbroot->pool, &copy.u.c.sanc_ll, &list);
  copy.u.c.flags |= bit;
  ++count;
}

// Puts the copy back among the active ones under the sanid it already has.
void cancel_removal(gdb_sObject& copy) {
  gdb_sNode& node = owner_of(copy);
  kModule.require(node.sancRem_lc != 0, "np->sancRem_lc != 0");

  remote::forget_alarm_request(copy);
  enter(copy, gdb_mCo_sancAct, node.sancAct_lh, node.sancAct_lc);
}

void add_request(gdb_sObject& copy) {
  kModule.require(!pool_QisLinked(nullptr, gdbroot->pool, &copy.u.c.sanc_ll),
                  "!pool_QisLinked(NULL, gdbroot->pool, &op->u.c.sanc_ll)");

  gdb_sNode& node = owner_of(copy);
  enter(copy, gdb_mCo_sancAdd, node.sancAdd_lh, node.sancAdd_lc);
  // Advanced before it is copied, so that this request gets a new number.
  ++gdbroot->db->sancid.rix;
  copy.u.c.sanid = gdbroot->db->sancid;
  copy.u.c.sanexp = 0;
  copy.l.al = {};
}

}  // namespace

orv_tBoolean sanc_Subscribe(orv_tStatus* sts, gdb_sObject* op) {
  db::require_lock(kModule);
  if (op->l.flags & gdb_mLo_isNative) return report(sts, SAN__NATIVE, false);

  // A copy that is waiting or active already stays in its list and just has sanexp set back to 0.
  if (op->u.c.flags & (gdb_mCo_sancAdd | gdb_mCo_sancAct))
    op->u.c.sanexp = 0;
  else if (op->u.c.flags & gdb_mCo_sancRem)
    cancel_removal(*op);
  else
    add_request(*op);
  return report(sts, kDone, true);
}

void sanc_SubscribeMountServers(orv_tStatus* sts, gdb_sNode* np) {
  db::require_lock(kModule);

  for (const gdb_sMountServer* server : shm::members(gdbroot->pool, &np->nodms_lh, &gdb_sMountServer::nodms_ll)) {
    // A server whose object is not known at present is passed over, and the outcome of a single
    // subscription is dropped.
    if (auto* object = db::record_at<gdb_sObject>(server->msor)) sanc_Subscribe(nullptr, object);
  }
  report(sts, kDone);
}

namespace orv::remote {

void forget_alarm_request(gdb_sObject& object) {
  const gdb_mCo list = object.u.c.flags & kInAnyList;
  if (list == 0) return;

  gdb_sNode& node = owner_of(object);
  // The flags tell which count to lower, so they are cleared last. Without a flag the copy is in
  // no list, and the early return keeps pool_Qremove away from it.
  if (list & gdb_mCo_sancAdd) --node.sancAdd_lc;
  if (list & gdb_mCo_sancAct) --node.sancAct_lc;
  if (list & gdb_mCo_sancRem) --node.sancRem_lc;
  pool_Qremove(nullptr, gdbroot->pool, &object.u.c.sanc_ll);
  object.u.c.flags &= ~kInAnyList;
}

}  // namespace orv::remote
