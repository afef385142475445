// Completing the record of a volume that is being loaded.
#include "base/cdh.h"
#include "base/text.h"
#include "classes/identities.h"
#include "db/internal.h"

using namespace orv;
using namespace orv::db;

namespace {

// Fills in the record of a volume, found or newly added, under the database lock. The order of the
// steps matters: the flags are worked out from the class and the identity, and ownership and the
// native part are then decided by the flags. The name is entered in its hash table on the way.
constexpr Module kModule{"rt_gdb"};

/// Objects made at run time are numbered from here, clear of the loaded ones.
constexpr orv_tOix kRuntimeIndexes = 0x80000000;

// One of these flags is enough for a volume of this node to be owned.
constexpr gdb_mLv kOwnableKinds =
    gdb_mLv_root | gdb_mLv_sub | gdb_mLv_system | gdb_mLv_dynamic | gdb_mLv_classvol | gdb_mLv_shared;

// Without a name the volume is called after the four bytes of its identity: 0x00010203 becomes
// "0_1_2_3". A failed insertion, as for a name that is taken, is a bugcheck.
void enter_name(orv_tStatus* sts, gdb_sVolume& volume, const char* name) {
  const orv_tVid vid = volume.g.vid;
  orv_tObjName numbered;
  if (name == nullptr || *name == '\0') {
    format_text(numbered, "%u_%u_%u_%u", vid >> 24, vid >> 16 & 0xff, vid >> 8 & 0xff, vid & 0xff);
    name = numbered;
  }
  // The table's key is this field, so it must be filled before the insertion.
  cdh_ObjName(&volume.g.name, name);

  orv_tStatus result = GDB__SUCCESS;
  if (hash_Insert(&result, gdbroot->vn_ht, &volume) == nullptr) {
    char identity[20];
    orv_tString132 text;
    format_text(text, "adding volume: %s (%s)", cdh_VolumeIdToString(identity, sizeof identity, vid, 0, 0), name);
    kModule.bugcheck(result, text);
  }
  report(sts, result);
}

gdb_mLv flags_from_load(gdb_mLoad load) {
  gdb_mLv flags = 0;
  if (load & gdb_mLoad_native) flags |= gdb_mLv_isNative;
  if (load & gdb_mLoad_loaded) flags |= gdb_mLv_isLoaded;
  if (load & gdb_mLoad_privat) flags |= gdb_mLv_privat;
  if (load & gdb_mLoad_netCached) flags |= gdb_mLv_netCached | gdb_mLv_isCached | gdb_mLv_remote;
  if (load & gdb_mLoad_fileCached) flags |= gdb_mLv_fileCached | gdb_mLv_isCached | gdb_mLv_remote;
  return flags;
}

// The same class can give different flags: a dynamic volume is shared everywhere, but dynamic only
// where it is native.
gdb_mLv flags_from_class(orv_tCid cid, bool native) {
  switch (cid) {
    case orv_eClass_SubVolume: return native ? gdb_mLv_sub : 0;
    case orv_eClass_SystemVolume: return native ? gdb_mLv_system | gdb_mLv_dynamic : 0;
    case orv_eClass_DynamicVolume: return native ? gdb_mLv_shared | gdb_mLv_dynamic : gdb_mLv_shared;
    case orv_eClass_SharedVolume: return gdb_mLv_shared;
    case orv_eClass_ClassVolume:
    case orv_eClass_DetachedClassVolume: return gdb_mLv_classvol;
    default: return 0;
  }
}

void set_flags(gdb_sVolume& volume, gdb_mLoad load) {
  gdb_mLv& flags = volume.l.flags;
  // A volume may be mounted before it is loaded, so that mark is kept. The others are built anew,
  // including those that tell which tables and lists hold the record.
  flags &= gdb_mLv_isMounted;
  flags |= gdb_mLv_transAlias | gdb_mLv_inVidTable | gdb_mLv_inVnTable | gdb_mLv_inVolList;
  flags |= flags_from_load(load) | flags_from_class(volume.g.cid, load & gdb_mLoad_native);
  // The root volume is known by its identity, not its class. Only here is translation of mounts
  // turned on.
  if (volume.g.vid == gdbroot->db->vid) flags |= gdb_mLv_root | gdb_mLv_transMount;
}

void take_ownership(gdb_sVolume& volume) {
  volume.g.nid = gdbroot->db->nid;
  volume.l.flags |= gdb_mLv_isOwned | gdb_mLv_inOwnList;

  // Class volumes go to the front, so a walk from the head meets them before the others. Loading
  // C1, V1 and C2 gives C2, C1, V1.
  if (volume.l.flags & gdb_mLv_classvol)
    push_front(gdbroot->my_node->own_lh, volume.l.own_ll);
  else
    push_back(gdbroot->my_node->own_lh, volume.l.own_ll);
}

void init_native_part(gdb_sVolume& volume, co_mFormat format) {
  gdb_sNvolume& native = volume.u.n;
  init_links(native.volmo_lh, native.sc_lh);
  native.format = format;
  native.next_oid.vid = volume.g.vid;
  // A dynamic volume keeps the counter that its record already has.
  if (volume.g.cid != orv_eClass_DynamicVolume) native.next_oid.oix = kRuntimeIndexes;
}

}  // namespace

// Gives null if the record can be neither found nor added. `format` is read only for a native
// volume and must not be null then.
gdb_sVolume* gdb_LoadVolume(orv_tStatus* sts, orv_tVid vid, const char* name, orv_tCid cid, orv_tNid nid,
                            orv_tTime time, gdb_mLoad iload, const co_mFormat* format) {
  require_lock(kModule);

  gdb_sVolume* volume = gdb_AddVolume(sts, vid, gdb_mAdd_findOrAdd);
  if (volume == nullptr) return nullptr;

  volume->g.cid = cid;
  volume->g.time = {static_cast<orv_tUInt32>(time.tv_sec), static_cast<orv_tUInt32>(time.tv_nsec)};
  enter_name(sts, *volume, name);
  set_flags(*volume, iload);

  // Being native is not required: a shared volume that bears this node's identity is owned as
  // well.
  if (nid == gdbroot->db->nid && (volume->l.flags & kOwnableKinds)) take_ownership(*volume);
  if (volume->l.flags & gdb_mLv_isNative) init_native_part(*volume, *format);
  return volume;
}
