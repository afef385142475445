// Walking and collecting the instances of a class.
#include <cstdlib>
#include <memory>

#include "access/lookup.h"
#include "access/navigation.h"
#include "base/array.h"
#include "base/status.h"
#include "messaging/qcom.h"
#include "remote/cvolc.h"

using namespace orv;

namespace {

// Serves the first, next and previous steps. The start is passed by value, so a caller may give
// the same variable as from and to. At the end of the list nothing is written to it.
orv_tStatus step_objects(orv_tCid cid, orv_tOid from, mvol_eList step, orv_tOid* to) {
  if (to == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  if (const gdb_sObject* object = mvol_ClassList(&sts, cid, from, step)) *to = object->g.oid;
  return sts;
}

// The counterpart of step_objects for attribute references. A null from is used for the first
// step, which needs no starting point.
orv_tStatus step_instances(orv_tCid cid, const orv_sAttrRef* from, mvol_eList step, orv_sAttrRef* to) {
  if (to == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  mvol_ClassListAttrRef(&sts, cid, from, to, step);
  return sts;
}

/// Gathers instances into one list for the caller. Memory that runs short shows only in `hand_over`.
class Collection {
 public:
  // The class array is borrowed, not copied, and must outlive the collection.
  Collection(int class_count, const orv_tCid* classes, int attribute_objects)
      : class_count_(class_count), classes_(classes), attribute_objects_(attribute_objects) {}

  void add_own_node() {
    // A nonzero attribute_objects_ selects the walk by attribute reference, zero the walk by whole
    // object. Classes are taken in the order given, and an instance found under two entries is
    // listed twice.
    for (int i = 0; i < class_count_; ++i) attribute_objects_ ? add_instances(classes_[i]) : add_objects(classes_[i]);
  }

  void add_other_nodes() {
    orv_tStatus sts = QCOM__SUCCESS;
    qcom_sNode own;
    // If this node cannot be identified, no other node is asked, as its own instances could not be
    // told apart and might be listed again.
    if (!qcom_MyNode(&sts, &own)) return;

    qcom_sNode node;
    // Each step continues from the node just visited, starting from the null identity. The own
    // node is passed over because add_own_node covers it.
    for (orv_tNid nid = orv_cNNid; qcom_NextNode(&sts, &node, nid); nid = node.nid)
      if (node.nid != own.nid) add_node(node.nid);
  }

  orv_tStatus hand_over(orv_sAttrRef** list, int* count) {
    *list = nullptr;
    *count = 0;
    // This test must come before any use of array_, which is null if it could not be allocated;
    // complete_ is false in that case too.
    if (!complete_) return GDH__INSVIRMEM;
    if (array_->size == 0) return GDH__NOSUCHOBJ;

    *list = static_cast<orv_sAttrRef*>(array_Copy(array_.get()));
    if (*list == nullptr) return GDH__INSVIRMEM;

    *count = array_->size;
    return GDH__SUCCESS;
  }

 private:
  static constexpr int kIncrement = 20;

  void add(const orv_sAttrRef* instances, int count) {
    // Once one append has failed, the later ones are skipped, as is every append when there is no
    // array. A list with a gap is therefore never handed over.
    complete_ = complete_ && array_Concat(array_.get(), instances, count);
  }

  void add_objects(orv_tCid cid) {
    // Describes a whole object; the loop replaces just the identity and leaves the other fields as
    // set here.
    orv_sAttrRef whole = cdh_ObjidToAref(orv_cNOid);
    for (orv_tStatus sts = gdh_GetClassList(cid, &whole.Objid); ok(sts);
         sts = gdh_GetNextObject(whole.Objid, &whole.Objid))
      add(&whole, 1);
  }

  void add_instances(orv_tCid cid) {
    orv_sAttrRef aref;
    // The same variable is both the starting point and the result of each step, so add must copy
    // it before the walk moves on.
    for (orv_tStatus sts = gdh_GetClassListAttrRef(cid, &aref); ok(sts); sts = gdh_GetNextAttrRef(cid, &aref, &aref))
      add(&aref, 1);
  }

  /// A node that fails to answer contributes nothing.
  void add_node(orv_tNid nid) {
    orv_tStatus sts = GDH__SUCCESS;
    orv_sAttrRef* answer = nullptr;
    int count = 0;
    {
      // The request takes the node-wide lock itself, and needs only the process's mutex.
      const db::ScopeLock lock;
      // Destroyed before the ScopeLock, so the node-wide lock is held again by the time that one
      // releases it.
      const db::Unlocked unlocked;
      cvolc_ClassList(&sts, nid, class_count_, classes_, attribute_objects_, &answer, &count);
    }
    // Takes ownership whatever the status, so an answer that came with a failure or with no rows
    // is freed as well.
    const std::unique_ptr<orv_sAttrRef, void (*)(void*)> owner(answer, std::free);
    if (ok(sts) && count > 0) add(answer, count);
  }

  int class_count_;
  const orv_tCid* classes_;
  int attribute_objects_;
  std::unique_ptr<array_sCtx, decltype(&array_Delete)> array_{array_New(sizeof(orv_sAttrRef), kIncrement),
                                                              array_Delete};
  // Must stay declared after array_: members are initialised in order of declaration, and this one
  // reads the array.
  bool complete_ = array_ != nullptr;
};

}  // namespace

orv_tStatus gdh_GetClassList(orv_tCid cid, orv_tOid* oid) {
  return step_objects(cid, orv_cNOid, mvol_eList_first, oid);
}

orv_tStatus gdh_GetNextObject(orv_tOid oid, orv_tOid* new_oid) {
  // The class is left null, as the step starts from an object instead.
  return step_objects(orv_cNCid, oid, mvol_eList_next, new_oid);
}

orv_tStatus gdh_GetPreviousObject(orv_tOid oid, orv_tOid* new_oid) {
  return step_objects(orv_cNCid, oid, mvol_eList_prev, new_oid);
}

orv_tStatus gdh_GetClassListAttrRef(orv_tCid cid, orv_sAttrRef* arp) {
  return step_instances(cid, nullptr, mvol_eList_first, arp);
}

orv_tStatus gdh_GetNextAttrRef(orv_tCid cid, const orv_sAttrRef* arp, orv_sAttrRef* new_arp) {
  return step_instances(cid, arp, mvol_eList_next, new_arp);
}

orv_tStatus gdh_GetObjectClassList(orv_tCid cid, orv_tOid oid, orv_sAttrRef* arp) {
  // The reference to the whole object tells the walk which object to search for instances.
  const orv_sAttrRef host = cdh_ObjidToAref(oid);
  return step_instances(cid, &host, mvol_eList_objectfirst, arp);
}

orv_tStatus gdh_GetNextObjectAttrRef(orv_tCid cid, const orv_sAttrRef* arp, orv_sAttrRef* new_arp) {
  return step_instances(cid, arp, mvol_eList_objectnext, new_arp);
}

orv_tStatus gdh_GetLocalClassList(int cidcnt, const orv_tCid* cid, int attrobjects, orv_sAttrRef** classlist,
                                  int* listcnt) {
  if (classlist == nullptr || listcnt == nullptr) return GDH__BADARG;

  Collection instances(cidcnt, cid, attrobjects);
  instances.add_own_node();
  return instances.hand_over(classlist, listcnt);
}

// Lists this node's instances first, then those of the other nodes. A node that does not answer
// only shortens the list; if nothing is found anywhere, the result is GDH__NOSUCHOBJ.
orv_tStatus gdh_GetGlobalClassList(int cidcnt, const orv_tCid* cid, int attrobjects, orv_sAttrRef** classlist,
                                   int* listcnt) {
  if (classlist == nullptr || listcnt == nullptr) return GDH__BADARG;

  Collection instances(cidcnt, cid, attrobjects);
  instances.add_own_node();
  instances.add_other_nodes();
  return instances.hand_over(classlist, listcnt);
}
