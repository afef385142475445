// Linking sub-class objects: attributes of class type that are treated as objects.
#include "base/text.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

// Links a sub-class object to its volume, class and parent, as a mask of steps directs. The
// parent, which is an object or another sub-class object, is found first, and then supplies the
// reference, the list of siblings and the body. Steps already marked by a flag or a filled
// reference are skipped, so the work can be spread over several calls. An identity that is taken
// is reported to the caller, while a missing parent or class is a bugcheck.
constexpr Module kModule{"rt_vol"};

/// What is left of a volume identity without the tag that marks a sub-class object.
constexpr orv_tVid kUntagged = 0xffffff;

/// Exactly one of the two is set.
struct Parent {
  gdb_sScObject* sub_object = nullptr;
  gdb_sObject* object = nullptr;

  pool_tRef reference() const { return object != nullptr ? reference_of(object) : reference_of(sub_object); }

  // The two kinds of parent keep the list head and the "has children" flag in different places,
  // but the child's own flag is the same. The caller tests that flag first, since a second
  // insertion would damage the list.
  void adopt(gdb_sScObject& child) const {
    if (object != nullptr) {
      push_back(object->u.n.sc_lh, child.sib_ll);
      object->u.n.flags |= gdb_mNo_hasSc;
    } else {
      push_back(sub_object->sib_lh, child.sib_ll);
      sub_object->flags |= gdb_mSc_hasSc;
    }
    child.flags |= gdb_mSc_inSibList;
  }

  // The parent must have its body before a child can be given a part of it.
  pool_tRef body() const {
    if (object != nullptr) {
      kModule.require(object->u.n.body != pool_cNRef, "pop->u.n.body != pool_cNRef");
      return object->u.n.body;
    }
    kModule.require(sub_object->body != pool_cNRef, "pscp->body != pool_cNRef");
    return sub_object->body;
  }
};

void init_record(gdb_sScObject& sc) {
  // A null `self` means that the links were never set up. Initialising them again would cut a
  // linked record out of its lists.
  if (sc.sc_htl.self == pool_cNRef) init_links(sc.sc_htl, sc.sc_ll, sc.cid_ll, sc.sib_lh, sc.sib_ll);

  // Any bit above the low 24 marks a sub-class object as parent: 0x01000005 does, 0x00000005 does
  // not. `find_parent` chooses its table by this flag.
  sc.flags &= ~gdb_mSc_isParentSc;
  if (sc.poid.vid & ~kUntagged) sc.flags |= gdb_mSc_isParentSc;
}

// Parents must be in their table before their children are linked, so nested sub-class objects are
// linked from the outside in.
Parent find_parent(const gdb_sScObject& sc) {
  orv_tStatus sts = GDH__SUCCESS;
  Parent parent;
  if (sc.flags & gdb_mSc_isParentSc)
    parent.sub_object = shm::search<gdb_sScObject>(gdbroot->sc_ht, sc.poid, &sts);
  else
    parent.object = object_by_id(&sts, sc.poid);
  if (ok(sts)) return parent;

  orv_tString80 text;
  format_text(text, "Orphan found. Objid %s\n", cdh_ObjidToString(sc.oid, 0));
  kModule.bugcheck(sts, text);
}

pool_tRef class_reference(const gdb_sScObject& sc) {
  orv_tStatus sts = GDH__SUCCESS;
  if (const gdb_sClass* cp = class_by_id(&sts, sc.cid)) return reference_of(cp);

  orv_tString132 text;
  format_text(text, "Class 0x%x not found for object, objid %s\n", sc.cid, cdh_ObjidToString(sc.oid, 0));
  kModule.bugcheck(sts, text);
}

}  // namespace

gdb_sScObject* vol_LinkScObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sScObject* scp, vol_mLinkSc ilink) {
  require_lock(kModule);
  // The object's volume identity carries the tag and the volume's does not, so 0x01000005 belongs
  // to volume 5.
  kModule.require(vp->g.vid == (scp->oid.vid & kUntagged), "vp->g.vid == (scp->oid.vid & 0xffffff)");

  if (ilink & vol_mLinkSc_init) init_record(*scp);
  const Parent parent = find_parent(*scp);

  if ((ilink & vol_mLinkSc_scList) && !(scp->flags & gdb_mSc_inScList)) {
    push_back(vp->u.n.sc_lh, scp->sc_ll);
    scp->flags |= gdb_mSc_inScList;
  }
  if ((ilink & vol_mLinkSc_scTab) && !(scp->flags & gdb_mSc_inScTab)) {
    orv_tStatus result = GDH__SUCCESS;
    if (hash_Insert(&result, gdbroot->sc_ht, scp) == nullptr) return report(sts, result, nullptr);
    scp->flags |= gdb_mSc_inScTab;
  }

  if ((ilink & vol_mLinkSc_parentRef) && scp->por == pool_cNRef) scp->por = parent.reference();
  if ((ilink & vol_mLinkSc_volumeRef) && scp->vr == pool_cNRef) scp->vr = reference_of(vp);
  if ((ilink & vol_mLinkSc_classRef) && scp->cr == pool_cNRef) scp->cr = class_reference(*scp);
  if ((ilink & vol_mLinkSc_cidList) && !(scp->flags & gdb_mSc_inCidList)) mvol_LinkScObject(nullptr, vp, scp);
  if ((ilink & vol_mLinkSc_sibList) && !(scp->flags & gdb_mSc_inSibList)) parent.adopt(*scp);

  // The offset counts from the immediate parent's body: a parent at reference 4096 and an offset
  // of 64 give 4160. An object of size 0 keeps a null body, and its parent's body is then not
  // asked for.
  if (scp->body == pool_cNRef && scp->size != 0) scp->body = parent.body() + scp->offset;
  return scp;
}
