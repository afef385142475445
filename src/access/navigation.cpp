// Walking the object tree.
#include "access/navigation.h"

#include "access/lookup.h"

using namespace orv;
using namespace orv::access;

namespace {

orv_tStatus get_parent(orv_tOid oid, vol_mTrans trans, orv_tOid* parent) {
  if (parent == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* object = find_object(&sts, oid, trans);
  if (object == nullptr) return sts;

  // Only the index of the parent is compared, and a null one marks a top object. The caller's
  // variable is set in that case too, to the null identity.
  const bool at_top = object->g.f.poid.oix == orv_cNOix;
  *parent = at_top ? orv_cNOid : object->g.f.poid;
  return at_top ? GDH__NO_PARENT : sts;
}

orv_tStatus get_sibling(orv_tOid oid, cvol_eHint direction, orv_tOid* sibling) {
  if (sibling == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  // The direction also serves the lookup as its hint. An alias is not followed, as the siblings
  // wanted are its own.
  const gdb_sObject* object = find_object(&sts, oid, vol_mTrans_none, direction);
  if (object == nullptr) return sts;

  // Siblings form a ring, which a walk treats as cut just before the first child.
  const bool forward = direction == cvol_eHint_next;
  // One test then covers both directions. In the ring A, B, C with A as first child, a step
  // forward from C leads to A and a step back from A starts at A, so both end the walk, while A to
  // B and B to A pass.
  const orv_tOix later_of_the_two = forward ? object->g.sib.flink : object->g.oid.oix;
  const gdb_sObject* parent = db::parent_of(*object);
  if (parent == nullptr || later_of_the_two == parent->g.soid.oix) return GDH__NO_SIBLING;

  *sibling = {forward ? object->g.sib.flink : object->g.sib.blink, object->g.oid.vid};
  return sts;
}

}  // namespace

orv_tStatus gdh_GetRootList(orv_tOid* oid) {
  if (oid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* volume = db::object_by_id(&sts, gdbroot->my_volume->g.oid);
  if (volume == nullptr) return sts;
  // The first child's identity is meaningful only if there is a child, so this test comes before
  // it is read.
  if (!has_children(*volume)) return GDH__NOSUCHOBJ;

  *oid = volume->g.soid;
  return sts;
}

orv_tStatus gdh_GetParent(orv_tOid oid, orv_tOid* new_oid) { return get_parent(oid, vol_mTrans_all, new_oid); }

orv_tStatus gdh_GetLocalParent(orv_tOid oid, orv_tOid* new_oid) { return get_parent(oid, vol_mTrans_none, new_oid); }

orv_tStatus gdh_GetChild(orv_tOid oid, orv_tOid* new_oid) {
  if (new_oid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  // The children wanted are those of the object that an alias or mount object stands for.
  const gdb_sObject* object = find_object(&sts, oid, vol_mTrans_all, cvol_eHint_child);
  if (object == nullptr) return sts;
  if (!has_children(*object)) return GDH__NO_CHILD;

  *new_oid = object->g.soid;
  return sts;
}

orv_tStatus gdh_GetNextSibling(orv_tOid oid, orv_tOid* new_oid) { return get_sibling(oid, cvol_eHint_next, new_oid); }

orv_tStatus gdh_GetPreviousSibling(orv_tOid oid, orv_tOid* new_oid) {
  return get_sibling(oid, cvol_eHint_prev, new_oid);
}
