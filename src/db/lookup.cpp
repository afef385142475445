// Finding objects by identity and by name, through aliases and mounts.
#include "classes/identities.h"
#include "db/internal.h"
#include "db/remote.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_vol"};

/// More than this many in one lookup means that clients name each other in a ring.
constexpr int kMaxTranslations = 32;

bool is_alias_client(const gdb_sObject& object) { return object.g.flags & net_mGo_isAliasClient; }
bool is_mount_client(const gdb_sObject& object) { return object.g.flags & net_mGo_isMountClient; }

// Both sides must agree: the caller's mask, and the volume that the client lies in.
bool follows_mount(const gdb_sObject& client, vol_mTrans trans) {
  return (trans & vol_mTrans_mount) && (volume_of(client)->l.flags & gdb_mLv_transMount);
}

/// One lookup by identity, with all the translations that it leads to.
class IdentityLookup {
 public:
  IdentityLookup(orv_tStatus* sts, gdb_mLo kinds, vol_mTrans trans, cvol_eHint hint)
      : sts_(sts), kinds_(kinds), trans_(trans), hint_(hint) {}

  // Recurses through `server_of` until it meets an object that needs no translation. A client that
  // is returned untranslated skips the test of kinds at the end, so callers can get an object
  // outside the kinds they asked for.
  gdb_sObject* find(orv_tOid oid) {
    if (oid == orv_cNOid) return report(sts_, GDH__NOSUCHOBJ, nullptr);

    gdb_sObject* object = object_by_id(sts_, oid);
    if (object == nullptr) return fetch(oid);

    if (is_mount_client(*object)) {
      if (!follows_mount(*object, trans_)) return object;
      object = server_of(*object);
      if (object == nullptr) return untranslated(oid);
    }

    if (is_alias_client(*object)) {
      if (!(trans_ & vol_mTrans_alias)) return object;
      // After a mount has been followed, this is no longer the object that was asked for, so its
      // own identity is kept for the fallback and not `oid`.
      const orv_tOid alias = object->g.oid;
      object = server_of(*object);
      if (object == nullptr) return untranslated(alias);
    }

    // One kind in common is enough.
    if (!(object->l.flags & kinds_)) return report(sts_, GDH__BADOBJTYPE, nullptr);
    return object;
  }

 private:
  gdb_sObject* fetch(orv_tOid oid) const {
    // A caller that leaves `gdb_mLo_remote` out of its kinds never causes a request to another
    // node.
    gdb_sVolume* volume = (kinds_ & gdb_mLo_remote) ? volume_by_id(nullptr, oid.vid) : nullptr;
    if (volume == nullptr) return report(sts_, GDH__NOSUCHOBJ, nullptr);

    const gdb_mLv flags = volume->l.flags;
    if ((flags & gdb_mLv_isNative) || !(flags & gdb_mLv_isMounted)) return report(sts_, GDH__NOTMOUNTED, nullptr);
    // Tests a volume's flags against a mask of object kinds, which relies on both masks using the
    // same bits for a kind.
    if (!(flags & kinds_)) return report(sts_, GDH__NOSUCHOBJ, nullptr);
    return cvolc_OidToObject(sts_, volume, oid, trans_, hint_);
  }

  // The count is never lowered, so it covers the whole lookup. It is tested again after the search
  // because the 33rd translation must fail at every level on the way out: each level then falls
  // back to its own client, and the outermost returns the object first asked for instead of some
  // member of the ring.
  gdb_sObject* server_of(const gdb_sObject& client) {
    ++translations_;
    gdb_sObject* server = in_ring() ? nullptr : find(client.g.soid);
    return in_ring() ? nullptr : server;
  }

  /// Looks the client up anew, since the search for its server may have released the lock.
  gdb_sObject* untranslated(orv_tOid client) const {
    gdb_sObject* object = object_by_id(nullptr, client);
    // A client without a reachable server still counts as found, so success replaces the status
    // that the failed search left.
    return report(sts_, object != nullptr ? GDH__SUCCESS : GDH__NOSUCHOBJ, object);
  }

  bool in_ring() const { return translations_ > kMaxTranslations; }

  orv_tStatus* sts_;
  gdb_mLo kinds_;
  vol_mTrans trans_;
  cvol_eHint hint_;
  int translations_ = 0;
};

/// The object below which the first segment of a name is looked for.
gdb_sObject* start_of(orv_tStatus* sts, const cdh_sParseName& name) {
  if (name.flags & cdh_mName_volume) {
    const gdb_sVolume* volume = volume_by_name(sts, name.volume.name);
    if (volume == nullptr) return nullptr;
    return vol_OidToObject(sts, volume->g.oid, gdb_mLo_allKinds, vol_mTrans_all, cvol_eHint_name);
  }
  if (name.flags & cdh_mName_parent)
    return vol_OidToObject(sts, name.poid, gdb_mLo_allKinds, vol_mTrans_all, cvol_eHint_name);

  // A name with neither volume nor parent starts at this node's own volume, where there is nothing
  // to translate or fetch.
  return vol_OidToObject(sts, gdbroot->my_volume->g.oid, gdb_mLo_ownKinds, vol_mTrans_none, cvol_eHint_none);
}

/// Finishes a lookup whose segment `index` is not among the children of `parent` that this node holds.
gdb_sObject* missing_segment(orv_tStatus* sts, gdb_sObject& parent, cdh_sParseName& name, orv_tUInt32 index,
                             vol_mTrans trans) {
  const gdb_sVolume& volume = *volume_of(parent);
  // Only a mounted volume that is cached here can have children that this node lacks. The index
  // tells the remote lookup which segments are already resolved.
  if ((volume.l.flags & gdb_mLv_isMounted) && (volume.l.flags & gdb_mLv_isCached))
    return cvolc_NameToObject(sts, &parent, &name, index, trans);

  if (volume.g.cid == orv_eClass_SystemVolume) report(sts, GDH__NODYNLOCOBJ);
  return nullptr;
}

// Shortens the name for the length of the call and restores it for the caller. For A-B-C,
// `nObject` goes from 3 to 2, the lookup finds A-B, and that is the parent of C. The name must
// have more than one segment.
gdb_sObject* parent_of_path(orv_tStatus* sts, cdh_sParseName& name, gdb_mLo kinds, vol_mTrans trans) {
  --name.nObject;
  gdb_sObject* parent = vol_NameToObject(sts, &name, kinds, trans);
  ++name.nObject;
  return parent;
}

// With a single segment the parent is not in the path: it is the volume's object, the parent given
// with the name, or this node's own volume object, in that order.
gdb_sObject* parent_of_segment(orv_tStatus* sts, const cdh_sParseName& name, gdb_mLo kinds, vol_mTrans trans) {
  if (name.flags & cdh_mName_volume) {
    const gdb_sVolume* volume = volume_by_name(sts, name.volume.name);
    return volume == nullptr ? nullptr : object_by_id(sts, volume->g.oid);
  }
  if (name.flags & cdh_mName_parent) return vol_OidToObject(sts, name.poid, kinds, trans, cvol_eHint_none);

  return object_by_id(sts, gdbroot->my_volume->g.oid);
}

}  // namespace

gdb_sObject* vol_OidToObject(orv_tStatus* sts, orv_tOid oid, gdb_mLo lo_flags, vol_mTrans itrans, cvol_eHint hint) {
  require_lock(kModule);
  return IdentityLookup(sts, lo_flags, itrans, hint).find(oid);
}

gdb_sObject* vol_OixToObject(orv_tStatus* sts, orv_tVid vid, orv_tOix oix, gdb_mLo lo_flags, vol_mTrans trans,
                             cvol_eHint hint) {
  return vol_OidToObject(sts, {oix, vid}, lo_flags, trans, hint);
}

// Unlike the lookup by identity, this gives null when a server cannot be found, not the client
// itself.
gdb_sObject* vol_TranslateObject(orv_tStatus* sts, gdb_sObject* op, gdb_mLo lo_flags, vol_mTrans itrans) {
  if (is_alias_client(*op) && (itrans & vol_mTrans_alias)) {
    op = vol_OidToObject(sts, op->g.soid, lo_flags, itrans, cvol_eHint_none);
    if (op == nullptr) return nullptr;
  }
  if (!is_mount_client(*op) || !follows_mount(*op, itrans)) return op;

  // A MountDynObject with a null `soid` has nothing mounted yet. It gets a status of its own,
  // where the lookup of a null identity would report `GDH__NOSUCHOBJ`.
  if (op->g.cid == orv_eClass_MountDynObject && op->g.soid == orv_cNOid) return report(sts, GDH__NODYNLOCOBJ, nullptr);
  return vol_OidToObject(sts, op->g.soid, lo_flags, itrans, cvol_eHint_none);
}

gdb_sObject* vol_NameToObject(orv_tStatus* sts, cdh_sParseName* pn, gdb_mLo lo_flags, vol_mTrans trans) {
  if (pn->flags & cdh_mName_idString) {
    if (pn->eId != cdh_eId_objid) return report(sts, GDH__NOSUCHOBJ, nullptr);
    return vol_OidToObject(sts, pn->uId.oid, lo_flags, trans, cvol_eHint_none);
  }

  gdb_sObject* object = start_of(sts, *pn);
  if (object == nullptr) return nullptr;

  // Children are entered under the server's identity, so each parent is translated before the next
  // segment is sought. For A-B the first pass looks for A under the start object and the second
  // for B under A, or under A's server if A is a client. Without segments the start object itself
  // is the result.
  for (orv_tUInt32 i = 0; i < pn->nObject; ++i) {
    gdb_sObject* parent = vol_TranslateObject(sts, object, lo_flags, trans);
    if (parent == nullptr) return nullptr;

    // Completes the key for the family table, and so writes into the caller's parsed name.
    pn->object[i].poid = parent->g.oid;
    object = object_by_family(sts, pn->object[i]);
    if (object == nullptr) return missing_segment(sts, *parent, *pn, i, trans);
  }
  return vol_TranslateObject(sts, object, lo_flags, trans);
}

gdb_sObject* vol_NameToParentObject(orv_tStatus* sts, cdh_sParseName* pn, gdb_mLo lo_flags, vol_mTrans trans) {
  if ((pn->flags & cdh_mName_idString) && pn->eId == cdh_eId_objid) {
    const gdb_sObject* object = vol_OidToObject(sts, pn->uId.oid, lo_flags, trans, cvol_eHint_none);
    // A volume object is the top of its tree and has no parent to give.
    if (object == nullptr || is_volume_object(*object)) return report(sts, GDH__NOSUCHOBJ, nullptr);
    return vol_OidToObject(sts, object->g.f.poid, lo_flags, trans, cvol_eHint_none);
  }

  gdb_sObject* parent = nullptr;
  if (pn->nObject > 1) parent = parent_of_path(sts, *pn, lo_flags, trans);
  if (pn->nObject == 1) parent = parent_of_segment(sts, *pn, lo_flags, trans);

  // Replaces any more exact status from the steps above. A name without segments ends here too.
  if (parent == nullptr) report(sts, GDH__NOSUCHOBJ);
  return parent;
}

// Looks only in this node's table: no alias or mount is followed and no other node is asked.
gdb_sObject* vol_FamilyToObject(orv_tStatus* sts, const char* name, orv_tOid poid) {
  cdh_sFamily family;
  return object_by_family(sts, *cdh_Family(&family, name, poid));
}
