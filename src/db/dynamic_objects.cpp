// Creating, deleting, moving and renaming objects at run time, and telling the other nodes.
#include <algorithm>

#include "db/dvol.h"
#include "db/internal.h"
#include "db/remote.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

// Changes the object tree at run time and tells the other nodes. Each operation first makes its
// checks, then changes the links and the name table while filling in a notice, and sends the
// notice last. Sending releases the lock, so no record pointer from before it may be used
// afterwards. Create and move share adopt, delete and move share unadopt, and a rename touches
// just the name table.
constexpr Module kModule{"rt_dvol"};

/// Every step but the two that `adopt` takes.
constexpr vol_mLink kCreate = (vol_mLink_firstPass | vol_mLink_secondPass | vol_mLink_noSub | vol_mLink_noSan) &
                              ~(vol_mLink_goAdopt | vol_mLink_loFamilyTab);
// Differs from kCreate in the single bit 0x400, the family table's.
constexpr vol_mLink kDelete = kCreate | vol_mLink_loFamilyTab;
static_assert(kCreate == 0x7f3b01 && kDelete == 0x7f3f01);

/// Enters the object among the parent's children and in the name table, and writes down how the ring changed.
void adopt(gdb_sObject& object, gdb_sObject& parent, net_sParent& parent_after, net_sSiblings& ring) {
  // The sibling links must be set before they are read for the notice below, and the parent must
  // be set before the hash insertion, because the family table is keyed by parent and name.
  vol_InsertSiblist(nullptr, &object, &parent);
  object.g.f.poid = parent.g.oid;

  kModule.require(!(object.l.flags & gdb_mLo_inFamilyTab), "!op->l.flags.b.inFamilyTab");
  hash_Insert(nullptr, gdbroot->family_ht, &object);
  object.l.flags |= gdb_mLo_inFamilyTab;

  const auto [next, previous] = object.g.sib;
  // Tells the neighbours' new links. For object 9 placed between 4 and 2, sibling 2 gets 9 as its
  // blink and sibling 4 gets 9 as its flink.
  ring = {.flink = next, .newblink = object.g.oid.oix, .blink = previous, .newflink = object.g.oid.oix};
  parent_after = {parent.g.oid, parent.g.soid};
}

/// The reverse of `adopt`.
void unadopt(gdb_sObject& object, gdb_sObject& parent, net_sParent& parent_after, net_sSiblings& ring) {
  // Copied before the removal, while the object still knows its neighbours.
  const auto [next, previous] = object.g.sib;
  vol_RemoveSiblist(nullptr, &object, &parent);

  kModule.require(object.l.flags & gdb_mLo_inFamilyTab, "op->l.flags.b.inFamilyTab");
  hash_Remove(nullptr, gdbroot->family_ht, &object);
  object.l.flags &= ~gdb_mLo_inFamilyTab;

  // Closes the gap: when 9 leaves its place between 4 and 2, sibling 2 gets 4 as its blink and
  // sibling 4 gets 2 as its flink.
  ring = {.flink = next, .newblink = previous, .blink = previous, .newflink = next};
  parent_after = {parent.g.oid, parent.g.soid};
}

/// Sends the notice. That releases the lock, so the object is looked up anew.
gdb_sObject* announce(orv_tStatus* sts, cvol_sNotify& notice, orv_tStatus success) {
  const orv_tOid oid = notice.msg.notify.oid;
  cvols_Notify(&notice);

  gdb_sObject* object = object_by_id(nullptr, oid);
  return report(sts, object != nullptr ? success : GDH__NOSUCHOBJ, object);
}

// The parent found by name comes first. Without one, a name of a single segment goes to the top of
// a volume: that of the wanted identity, or the node's own if none is wanted. A name of two
// segments whose parent is not found gives GDH__BADPARENT.
gdb_sObject* find_new_parent(orv_tStatus* sts, cdh_sParseName& name, orv_tOid wanted) {
  if (gdb_sObject* parent = vol_NameToParentObject(sts, &name, gdb_mLo_dynamic, vol_mTrans_all)) {
    // An object lives in its parent's volume, so a wanted identity from another volume cannot be
    // honoured.
    if (wanted != orv_cNOid && wanted.vid != parent->g.oid.vid) return report(sts, GDH__BADPARENT, nullptr);
    return parent;
  }
  if (name.nObject > 1 || (name.flags & cdh_mName_parent)) return report(sts, GDH__BADPARENT, nullptr);

  const orv_tVid vid = wanted != orv_cNOid ? wanted.vid : gdbroot->db->vid;
  return vol_OixToObject(sts, vid, orv_cNOix, gdb_mLo_dynamic, vol_mTrans_all, cvol_eHint_none);
}

// Settles everything that could make the later linking fail, before any record is allocated. The
// volume is tested for null before its flags are read.
orv_tStatus check_creation(const gdb_sObject& parent, const char* name, orv_tOid wanted) {
  // A client's `g.soid` names its server, and has no room for a first child.
  const gdb_sVolume* volume = volume_of(parent);
  if (volume == nullptr || is_client(parent)) return GDH__BADPARENT;
  if (!(volume->l.flags & gdb_mLv_dynamic)) return GDH__STATICVOL;
  if (vol_FamilyToObject(nullptr, name, parent.g.oid) != nullptr) return GDH__DUPLNAME;
  if (wanted != orv_cNOid && object_by_id(nullptr, wanted) != nullptr) return HASH__DUPLICATE;
  return GDH__SUCCESS;
}

orv_tOid next_free_identity(gdb_sVolume& volume, orv_tCid cid) {
  // vol_Oid counts without looking, and callers may have chosen identities ahead of the counter.
  // With the counter at 10 and 11 and 12 in use, the result is 13.
  while (true) {
    const orv_tOid oid = vol_Oid(nullptr, &volume, cid);
    if (object_by_id(nullptr, oid) == nullptr) return oid;
  }
}

bool is_read_only(const gdb_sClass& cp) {
  const auto* definition = body_at<orv_sClassDef>(cp.cbr);
  // A class without a definition body counts as writable.
  return definition != nullptr && (definition->Flags & orv_mClassDef_RtReadOnly);
}

/// An unlinked record with its body. Linking would allocate that too, but ends the process if the size is too large.
gdb_sObject* new_object(orv_tStatus* sts, const cdh_sFamily& family, orv_tCid cid, orv_tUInt32 size) {
  // The identity is left null here; dvol_CreateObject fills it in before it links the record.
  gdb_sObject* object = gdb_AddObject(sts, family.name.orig, orv_cNOid, cid, size, family.poid, 0, orv_cNOid);
  if (object == nullptr || size == 0) return object;

  object->u.n.body = pool_RefAlloc(sts, gdbroot->rtdb, size);
  if (object->u.n.body != pool_cNRef) return object;

  // Nothing links to the record yet, so it can be freed directly. Passing null keeps the pool's
  // failure status in sts.
  pool_Free(nullptr, gdbroot->pool, object);
  return nullptr;
}

orv_tStatus check_move(const gdb_sObject& object, const gdb_sObject& new_parent) {
  if (is_client(new_parent)) return GDH__BADPARENT;

  // Climbs from the new parent to the volume object. If A holds B and B holds C, moving A under C
  // visits C, B and then A, which gives GDH__CHILDSELF; otherwise the object would become its own
  // ancestor.
  for (const gdb_sObject* above = &new_parent; !is_volume_object(*above);) {
    if (above == &object) return GDH__CHILDSELF;
    above = parent_of(*above);
    if (above == nullptr) return GDH__WEIRD;
  }

  const bool name_taken = vol_FamilyToObject(nullptr, object.g.f.name.orig, new_parent.g.oid) != nullptr;
  return name_taken ? GDH__DUPLNAME : GDH__SUCCESS;
}

// The object leaves the old parent completely before it joins the new one, because its links and
// its name table entry each hold one place at a time.
void move(gdb_sObject& object, gdb_sObject& from, gdb_sObject& to, net_sMoveObject& notice) {
  unadopt(object, from, notice.opar, notice.osib);
  leave_child_list(object);
  // May free a deleted parent that was waiting for its last child, so the old parent is not
  // touched after this, and its part of the notice is already written.
  settle_parent(from);

  adopt(object, to, notice.npar, notice.nsib);
  join_child_list(object, to);
  object.l.por = reference_of(&to);
  // Read after adopt, so the notice carries the neighbours at the new place.
  notice.sib = object.g.sib;
}

}  // namespace

orv_tOid vol_Oid(orv_tStatus* /*sts*/, gdb_sVolume* vp, orv_tCid /*cid*/) {
  // Counts before it returns: a stored 10 gives 11, and 11 is what stays stored.
  ++vp->u.n.next_oid.oix;
  return vp->u.n.next_oid;
}

gdb_sObject* dvol_CreateObject(orv_tStatus* sts, cdh_sParseName* pn, orv_tCid cid, orv_tUInt32 size, orv_tOid oid) {
  require_lock(kModule);
  if (pn->flags & cdh_mName_idString) return report(sts, GDH__NOSUCHOBJ, nullptr);
  if (pn->nObject == 0) return report(sts, GDH__BADNAME, nullptr);

  // The search for the parent may release the lock, so nothing of the class record is used after it.
  const gdb_sClass* cp = class_by_id(sts, cid);
  if (cp == nullptr) return nullptr;
  const bool read_only = is_read_only(*cp);
  // With a class size of 80, a request for 20 bytes gives 80 and a request for 200 gives 200.
  size = std::max(size, cp->size);

  gdb_sObject* parent = find_new_parent(sts, *pn, oid);
  if (parent == nullptr) return nullptr;

  // The last segment is the new object's name. Its parent is written into the caller's parsed
  // name, which is therefore changed by the call.
  cdh_sFamily& segment = pn->object[pn->nObject - 1];
  segment.poid = parent->g.oid;
  if (const orv_tStatus refusal = check_creation(*parent, segment.name.orig, oid); failed(refusal))
    return report(sts, refusal, nullptr);

  gdb_sObject* object = new_object(sts, segment, cid, size);
  if (object == nullptr) return nullptr;

  gdb_sVolume* volume = volume_of(*parent);
  // Must come before the notice is started and the object is linked, since both work from the
  // record's identity.
  object->g.oid = oid != orv_cNOid ? oid : next_free_identity(*volume, cid);

  // Neither step can fail, since the identity and the name are free.
  cvol_sNotify notice;
  cvols_InitNotify(object, &notice, net_eMsg_createObject);
  vol_LinkObject(nullptr, volume, object, kCreate);
  adopt(*object, *parent, notice.msg.c.par, notice.msg.c.sib);

  // Set before the announcement, because the lock is released there and the record may be gone
  // afterwards.
  if (read_only) object->u.n.lflags |= dbs_mFlags_readOnly;
  return announce(sts, notice, HASH__SUCCESS);
}

orv_tBoolean dvol_DeleteObject(orv_tStatus* sts, orv_tOid oid) {
  require_lock(kModule);
  if (oid.oix == orv_cNOix) return report(sts, GDH__VOLDELETE, false);

  gdb_sObject* object = vol_OidToObject(sts, oid, gdb_mLo_dynamic, vol_mTrans_none, cvol_eHint_none);
  if (object == nullptr) return false;

  // The lookup lets the alias and mount clients of any volume through.
  if (!(object->l.flags & gdb_mLo_dynamic)) return report(sts, GDH__BADOBJTYPE, false);
  // Both conditions are needed to refuse: an object for which has_children holds but whose g.soid
  // is null may still be deleted.
  if (has_children(*object) && object->g.soid != orv_cNOid) return report(sts, GDH__CHILDREN, false);

  cvol_sNotify notice;
  // The notice is started while the record is whole; unlinking may free it. For the same reason
  // the end of this method sends the notice directly and does not look the object up again, as
  // announce would.
  cvols_InitNotify(object, &notice, net_eMsg_deleteObject);
  unadopt(*object, *parent_of(*object), notice.msg.d.par, notice.msg.d.sib);
  vol_UnlinkObject(nullptr, volume_of(*object), object, kDelete);

  cvols_Notify(&notice);
  return report(sts, GDH__SUCCESS, true);
}

gdb_sObject* dvol_MoveObject(orv_tStatus* sts, orv_tOid oid, orv_tOid poid) {
  // These checks need only the identities, so they come before the lock is required. A null parent
  // is turned into the volume object of the object's own volume, which then passes the volume
  // comparison.
  if (oid.oix == orv_cNOix) return report(sts, GDH__NOTMOVABLE, nullptr);
  if (poid == orv_cNOid) poid = {orv_cNOix, oid.vid};
  if (oid.vid != poid.vid) return report(sts, GDH__BADPARENT, nullptr);
  if (oid == poid) return report(sts, GDH__CHILDSELF, nullptr);

  require_lock(kModule);
  gdb_sObject* object = object_by_id(nullptr, oid);
  gdb_sObject* new_parent = object_by_id(nullptr, poid);
  if (object == nullptr || new_parent == nullptr) return report(sts, GDH__NOSUCHOBJ, nullptr);
  if (!is_native(*object)) return report(sts, GDH__REMOTE, nullptr);

  gdb_sObject* old_parent = parent_of(*object);
  if (old_parent == nullptr) return report(sts, GDH__WEIRD, nullptr);
  // Staying under the same parent succeeds without a notice, and the object keeps its place among
  // its siblings.
  if (old_parent == new_parent) return report(sts, GDH__SUCCESS, object);
  if (const orv_tStatus refusal = check_move(*object, *new_parent); failed(refusal))
    return report(sts, refusal, nullptr);

  cvol_sNotify notice;
  cvols_InitNotify(object, &notice, net_eMsg_moveObject);
  move(*object, *old_parent, *new_parent, notice.msg.m);
  return announce(sts, notice, GDH__SUCCESS);
}

gdb_sObject* dvol_RenameObject(orv_tStatus* sts, orv_tOid oid, const cdh_sParseName* pn) {
  require_lock(kModule);

  gdb_sObject* object = object_by_id(sts, oid);
  if (object == nullptr) return nullptr;
  if (!(object->l.flags & gdb_mLo_dynamic)) return report(sts, GDH__STATICVOL, nullptr);
  if (is_volume_object(*object)) return report(sts, GDH__BADARG, nullptr);
  if (pn->nObject == 0) return report(sts, GDH__BADNAME, nullptr);

  // Only the name changes; the parent is carried over, so the sibling links stay as they are and
  // the notice needs just the new family.
  const cdh_sFamily family{pn->object[0].name, object->g.f.poid};
  const gdb_sObject* namesake = object_by_family(nullptr, family);
  // Finding the object itself is no conflict, so renaming it to the name it already has goes
  // through.
  if (namesake != nullptr && namesake != object) return report(sts, GDH__DUPLNAME, nullptr);

  // Taken out under the old name and entered under the new one. Changing the key while the object
  // is in the table would leave it where neither name finds it reliably.
  hash_Remove(nullptr, gdbroot->family_ht, object);
  object->g.f = family;
  hash_Insert(nullptr, gdbroot->family_ht, object);

  cvol_sNotify notice;
  cvols_InitNotify(object, &notice, net_eMsg_renameObject);
  notice.msg.r.f = family;
  return announce(sts, notice, GDH__SUCCESS);
}
