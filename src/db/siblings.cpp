// An object's children, which are kept twice: in a ring of indexes that other nodes see, and in a native list.
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

// Keeps the two records of a parent's children and the flags that go with them. The ring runs
// through the indexes in `g.sib`, starts at the parent's `soid`, and is followed by looking
// identities up; the native list runs through the links in `u.n`. Each is changed by its own
// functions and has its own flags, so a caller that wants both changed must call for both. After a
// child has left the native list, `settle_parent` decides what becomes of the parent.
constexpr Module kModule{"rt_vol"};

gdb_sObject& sibling(const gdb_sObject& parent, orv_tOix oix, const char* step) {
  gdb_sObject* found =
      vol_OixToObject(nullptr, parent.g.oid.vid, oix, gdb_mLo_localKinds, vol_mTrans_none, cvol_eHint_none);
  if (found == nullptr) kModule.bugcheck(GDH__WEIRD, step);
  return *found;
}

}  // namespace

// A first child is its own neighbour on both sides. Otherwise the last child is found through the
// first one's `blink`. With A and B in the ring, adding C gives C the links {A, B}, and A's
// `blink` and B's `flink` become C.
void vol_InsertSiblist(orv_tStatus* /*sts*/, gdb_sObject* op, gdb_sObject* pop) {
  kModule.require(!(op->g.flags & net_mGo_inSibList), "!op->g.flags.b.inSibList");
  kModule.require(op->g.sib.flink == orv_cNObjectIx, "op->g.sib.flink == orv_cNObjectIx");
  kModule.require(op->g.sib.blink == orv_cNObjectIx, "op->g.sib.blink == orv_cNObjectIx");
  kModule.require(op->g.oid.vid == pop->g.oid.vid, "op->g.oid.vid == pop->g.oid.vid");

  const orv_tOix own = op->g.oid.oix;
  if (pop->g.soid == orv_cNOid) {
    pop->g.soid = op->g.oid;
    op->g.sib = {own, own};
  } else {
    gdb_sObject* first = object_by_id(nullptr, pop->g.soid);
    gdb_sObject* last = first == nullptr ? nullptr : object_by_id(nullptr, {first->g.sib.blink, pop->g.oid.vid});
    if (last == nullptr) kModule.bugcheck(GDH__WEIRD, "vol_InsertSiblist");

    // The new links must be read before the neighbours change. With one child, `first` and `last`
    // are the same record, and both of its links end up at the new one.
    op->g.sib = {.flink = last->g.sib.flink, .blink = first->g.sib.blink};
    first->g.sib.blink = own;
    last->g.sib.flink = own;
  }

  op->g.flags |= net_mGo_inSibList;
  pop->g.flags |= net_mGo_isParent;
}

void vol_RemoveSiblist(orv_tStatus* /*sts*/, gdb_sObject* op, gdb_sObject* pop) {
  kModule.require(pop->g.flags & net_mGo_isParent, "pop->g.flags.b.isParent");
  kModule.require(cdh_ObjidIsNotNull(pop->g.soid), "cdh_ObjidIsNotNull(pop->g.soid)");
  kModule.require(op->g.flags & net_mGo_inSibList, "op->g.flags.b.inSibList");

  gdb_sObject& next = sibling(*pop, op->g.sib.flink, "vol_RemoveSiblist forward");
  gdb_sObject& previous = sibling(*pop, op->g.sib.blink, "vol_RemoveSiblist backward");

  // An object that is its own successor is the only child, so the parent loses its ring and its
  // flag together.
  if (&next == op) {
    kModule.require(&previous == op, "f_op == b_op");
    pop->g.soid = orv_cNOid;
    pop->g.flags &= ~net_mGo_isParent;
  } else {
    next.g.sib.blink = op->g.sib.blink;
    previous.g.sib.flink = op->g.sib.flink;
    // Removing A from A, B, C makes B the first; removing B or C leaves `soid` alone.
    if (pop->g.soid == op->g.oid) pop->g.soid = next.g.oid;
  }

  op->g.sib = {};
  op->g.flags &= ~net_mGo_inSibList;
}

namespace orv::db {

void join_child_list(gdb_sObject& child, gdb_sObject& parent) {
  push_back(parent.u.n.sib_lh, child.u.n.sib_ll);
  child.u.n.flags |= gdb_mNo_inSibList;
  parent.u.n.flags |= gdb_mNo_hasChild;
}

// Does nothing to the list if the child is not in it, and leaves the parent's flags to
// `settle_parent`.
void leave_child_list(gdb_sObject& child) {
  if (child.u.n.flags & gdb_mNo_inSibList) unlink(child.u.n.sib_ll);
  child.u.n.flags &= ~gdb_mNo_inSibList;
}

// Call it after the child is unlinked, or the list does not yet count as empty.
void settle_parent(gdb_sObject& parent) {
  if (!is_alone(parent.u.n.sib_lh))
    return kModule.require(parent.u.n.flags & gdb_mNo_hasChild, "pop->u.n.flags.b.hasChild");

  parent.u.n.flags &= ~gdb_mNo_hasChild;
  // A deletion that was pending is carried out once the last child is gone, so the caller must not
  // count on `parent` afterwards.
  if (parent.u.n.flags & gdb_mNo_pendingDelete) gdb_RemoveObject(nullptr, &parent);
}

}  // namespace orv::db
