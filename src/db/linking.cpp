// Entering objects in the directory's tables and lists, and taking them out again.
#include "base/text.h"
#include "db/dl.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_vol"};

/// Leaves links that are in use alone, so that an object can be linked again with the same mask.
template <class... Links>
void init_null_links(Links&... links) {
  ((links.self == pool_cNRef ? init_links(links) : void()), ...);
}

void init_record(gdb_sObject& object, const gdb_sVolume& volume) {
  // Flags are only added, so linking again drops none. The volume's and the object's masks must
  // use the same bits for whatever is inherited.
  object.l.flags |= volume.l.flags & gdb_mLv_inherited;
  init_null_links(object.l.obj_ll, object.l.oid_htl, object.l.family_htl);

  gdb_sNobject& native = object.u.n;
  // Only the links that fit the volume's kind are set up. A volume that is neither native nor
  // cached gets none of them.
  if (volume.l.flags & gdb_mLv_isNative)
    init_null_links(native.cid_ll, native.cli_ll, native.sib_lh, native.sib_ll, native.sc_lh);
  else if (volume.l.flags & gdb_mLv_isCached)
    init_null_links(object.u.c.cache_ll, object.u.c.sanc_ll);
}

/// Null for an object that has no parent.
gdb_sObject* find_parent(const gdb_sObject& object) {
  // Parents must be linked before their children: an identity in `poid` that the table does not
  // know is a bugcheck, whatever the link mask. Only the null identity passes as having no parent.
  orv_tStatus sts = GDH__SUCCESS;
  gdb_sObject* parent = object_by_id(&sts, object.g.f.poid);
  if (parent != nullptr || object.g.f.poid == orv_cNOid) return parent;

  orv_tString132 text;
  format_text(text, "Orphan found. Objid %s, Name %s\n", cdh_ObjidToString(object.g.oid, 0), object.g.f.name.orig);
  kModule.bugcheck(sts, text);
}

/// False if the object's identity is taken.
bool enter_tables(orv_tStatus* sts, gdb_sObject& object, gdb_sVolume& volume, vol_mLink link) {
  // A flag stands for each membership and changes together with it. That makes a repeated call
  // with the same mask harmless, and tells `leave_tables` what there is to undo.
  gdb_mLo& flags = object.l.flags;
  orv_tStatus result = GDH__SUCCESS;

  if ((link & vol_mLink_loObjList) && !(flags & gdb_mLo_inObjList)) {
    push_back(volume.l.obj_lh, object.l.obj_ll);
    flags |= gdb_mLo_inObjList;
  }
  if ((link & vol_mLink_loOidTab) && !(flags & gdb_mLo_inOidTab)) {
    // A failed insertion here is left for the caller to handle, whereas one in the family table
    // below is a bugcheck.
    if (hash_Insert(&result, gdbroot->oid_ht, &object) == nullptr) return report(sts, result, false);
    flags |= gdb_mLo_inOidTab;
  }
  if ((link & vol_mLink_loFamilyTab) && !(flags & gdb_mLo_inFamilyTab)) {
    if (hash_Insert(&result, gdbroot->family_ht, &object) == nullptr)
      kModule.bugcheck(result, "hash_Insert(sts, gdbroot->family_ht, op)");
    flags |= gdb_mLo_inFamilyTab;
  }
  return true;
}

// References that are already set are kept, so pointing an object at another parent takes a
// `clear_references` with the matching bit first.
void set_references(gdb_sObject& object, const gdb_sObject* parent, const gdb_sVolume& volume, vol_mLink link) {
  if ((link & vol_mLink_loParentRef) && object.l.por == pool_cNRef && parent != nullptr)
    object.l.por = reference_of(parent);
  if ((link & vol_mLink_loVolumeRef) && object.l.vr == pool_cNRef) object.l.vr = reference_of(&volume);

  // A mount server's record can exist before its object does, because clients name the server by
  // identity. This ties the two when the object comes second; `connect_server` in mounts.cpp does
  // so when the record comes second.
  if ((link & vol_mLink_loMountServer) && !(object.l.flags & gdb_mLo_isMountServer)) {
    if (gdb_sMountServer* server = mount_server_by_id(nullptr, object.g.oid)) {
      server->msor = reference_of(&object);
      object.l.flags |= gdb_mLo_isMountServer;
    }
  }
}

void link_native_part(gdb_sObject& object, gdb_sObject* parent, gdb_sVolume& volume, vol_mLink link) {
  const net_mGo& global = object.g.flags;
  const gdb_mNo& native = object.u.n.flags;
  // Until the volume is loaded, `vol_mLink_goAdopt` has no effect, so a load can link objects in
  // bulk without changing their sibling order in `g`.
  const bool adoptable = parent != nullptr && (volume.l.flags & gdb_mLv_isLoaded);

  // Two sibling structures are kept apart: this one is marked by `inSibList` in the global flags,
  // the one that `join_child_list` serves by `inSibList` in the native flags. Each has its own
  // link bit.
  if ((link & vol_mLink_goAdopt) && adoptable && !(global & net_mGo_inSibList))
    vol_InsertSiblist(nullptr, &object, parent);
  if ((link & vol_mLink_noCidList) && !(native & gdb_mNo_inCidList)) mvol_LinkObject(nullptr, &volume, &object, link);
  if ((link & vol_mLink_noAliasClientList) && (global & net_mGo_isAliasClient) && !(native & gdb_mNo_inAliasClientList))
    vol_AddAliasClient(nullptr, &object);
  if ((link & vol_mLink_noMountClientList) && (global & net_mGo_isMountClient) && !(native & gdb_mNo_inMountClientList))
    vol_AddMountClient(nullptr, &object);
  if ((link & vol_mLink_noSibList) && parent != nullptr && !(native & gdb_mNo_inSibList))
    join_child_list(object, *parent);

  // No link bit governs the body. It is allocated the first time a native object with a size comes
  // through here and kept on later calls; an object of size 0 stays without one.
  if (object.u.n.body == pool_cNRef && object.g.size != 0)
    object.u.n.body = pool_RefAlloc(nullptr, gdbroot->rtdb, object.g.size);
}

void leave_tables(gdb_sObject& object, vol_mLink link) {
  gdb_mLo& flags = object.l.flags;

  if ((link & vol_mLink_loObjList) && (flags & gdb_mLo_inObjList)) {
    // The flag and the link must agree. An object flagged as listed but linked to nothing would
    // mean that one of them was changed without the other.
    kModule.require(!is_alone(object.l.obj_ll), "pool_QisLinked(NULL, gdbroot->pool, &op->l.obj_ll)");
    unlink(object.l.obj_ll);
    flags &= ~gdb_mLo_inObjList;
  }
  if ((link & vol_mLink_loOidTab) && (flags & gdb_mLo_inOidTab)) {
    // The table must give back this very record, or the removal could hit another object with the
    // same identity.
    kModule.require(object_by_id(nullptr, object.g.oid) == &object,
                    "op == hash_Search(NULL, gdbroot->oid_ht, &op->g.oid)");
    hash_Remove(nullptr, gdbroot->oid_ht, &object);
    flags &= ~gdb_mLo_inOidTab;
  }
  if ((link & vol_mLink_loFamilyTab) && (flags & gdb_mLo_inFamilyTab)) {
    // The entry is sought under the present `g.f`, so name and parent identity must not change
    // while the object is in the table. To rename or move it, take it out first and enter it again
    // afterwards.
    kModule.require(object_by_family(nullptr, object.g.f) == &object,
                    "op == hash_Search(NULL, gdbroot->family_ht, &op->g.f)");
    hash_Remove(nullptr, gdbroot->family_ht, &object);
    flags &= ~gdb_mLo_inFamilyTab;
  }
}

void clear_references(gdb_sObject& object, vol_mLink link) {
  if (link & vol_mLink_loParentRef) object.l.por = pool_cNRef;
  if (link & vol_mLink_loVolumeRef) object.l.vr = pool_cNRef;

  if ((link & vol_mLink_loMountServer) && (object.l.flags & gdb_mLo_isMountServer)) {
    // The server's record outlives its object and keeps its clients. With `msor` null it waits
    // until `set_references` ties it to an object of that identity again.
    if (gdb_sMountServer* server = mount_server_by_id(nullptr, object.g.oid)) server->msor = pool_cNRef;
    object.l.flags &= ~gdb_mLo_isMountServer;
  }
}

void unlink_native_part(gdb_sObject& object, gdb_sObject* parent, vol_mLink link) {
  gdb_sNobject& native = object.u.n;
  // Does nothing to the list for an object that is not a member, so a mask may name lists that the
  // object never joined.
  const auto leave = [&native](pool_sQlink& list, gdb_mNo membership) {
    if (native.flags & membership) unlink(list);
    native.flags &= ~membership;
  };

  if (link & vol_mLink_noSibList) leave_child_list(object);
  // Runs whether or not `vol_mLink_noSibList` was asked for, but after the object has left the
  // child list if it was.
  if (parent != nullptr) settle_parent(*parent);

  if (link & vol_mLink_noCidList) leave(native.cid_ll, gdb_mNo_inCidList);
  // Alias and mount clients share the one link `cli_ll`, and the two flags tell which list it is
  // in. With both bits in the mask and a mount client at hand, this line changes nothing and the
  // next one unlinks it.
  if (link & vol_mLink_noAliasClientList) leave(native.cli_ll, gdb_mNo_inAliasClientList);
  if (link & vol_mLink_noMountClientList) leave(native.cli_ll, gdb_mNo_inMountClientList);
  if ((link & vol_mLink_noSub) && native.subcount != 0) sub_UnlinkObject(&object);
  // Must stay last, since the steps above still read and change the object.
  if (link & vol_mLink_init) gdb_RemoveObject(nullptr, &object);
}

}  // namespace

gdb_sObject* vol_LinkObject(orv_tStatus* sts, gdb_sVolume* vp, gdb_sObject* op, vol_mLink ilink) {
  require_lock(kModule);
  kModule.require(vp->g.vid == op->g.oid.vid, "vp->g.vid == op->g.oid.vid");

  // Comes first because the lists need initialised links, and because the later steps read flags
  // that the volume passes on.
  if (ilink & vol_mLink_init) init_record(*op, *vp);
  gdb_sObject* parent = find_parent(*op);
  // Null means that the identity is taken; no references are set and the native part is not
  // touched.
  if (!enter_tables(sts, *op, *vp, ilink)) return nullptr;

  set_references(*op, parent, *vp, ilink);
  if (is_native(*op)) link_native_part(*op, parent, *vp, ilink);
  return op;
}

void vol_UnlinkObject(orv_tStatus* /*sts*/, gdb_sVolume* /*vp*/, gdb_sObject* op, vol_mLink ilink) {
  require_lock(kModule);

  // Fetched before `clear_references` can null `l.por`, because the native part still needs the
  // parent at the end.
  gdb_sObject* parent = parent_of(*op);
  if ((ilink & vol_mLink_goAdopt) && (op->l.flags & gdb_mLo_isLoaded) && parent != nullptr)
    vol_RemoveSiblist(nullptr, op, parent);

  leave_tables(*op, ilink);
  clear_references(*op, ilink);
  if (is_native(*op)) unlink_native_part(*op, parent, ilink);
}
