// Typed steps from a key, a reference or a record to another record. None translates, fetches or releases the lock,
// which the caller holds.
#pragma once

#include "db/class_records.h"
#include "db/object_records.h"
#include "db/root.h"
#include "db/volume_records.h"
#include "shm/hash.h"
#include "shm/pool.h"
#include "shm/pool_queue.h"

namespace orv::db {

/// The record at `ref` in the record pool; null for the null reference. A wild reference ends the process.
template <class Record>
Record* record_at(pool_tRef ref) {
  return shm::address<Record>(gdbroot->pool, ref);
}

/// The data at `ref` in the pool of bodies; null for the null reference. A wild reference ends the process.
template <class Body>
Body* body_at(pool_tRef ref) {
  return shm::address<Body>(gdbroot->rtdb, ref);
}

/// The reference of an item of the record pool.
inline pool_tRef reference_of(const void* record) { return pool_ItemReference(nullptr, gdbroot->pool, record); }

// Each search reports `HASH__SUCCESS` or `HASH__NOTFOUND`; `sts` may be null.

inline gdb_sObject* object_by_id(orv_tStatus* sts, orv_tOid oid) {
  return shm::search<gdb_sObject>(gdbroot->oid_ht, oid, sts);
}

inline gdb_sObject* object_by_family(orv_tStatus* sts, const cdh_sFamily& family) {
  return shm::search<gdb_sObject>(gdbroot->family_ht, family, sts);
}

inline gdb_sVolume* volume_by_id(orv_tStatus* sts, orv_tVid vid) {
  return shm::search<gdb_sVolume>(gdbroot->vid_ht, vid, sts);
}

inline gdb_sVolume* volume_by_name(orv_tStatus* sts, const cdh_sObjName& name) {
  return shm::search<gdb_sVolume>(gdbroot->vn_ht, name, sts);
}

inline gdb_sClass* class_by_id(orv_tStatus* sts, orv_tCid cid) {
  return shm::search<gdb_sClass>(gdbroot->cid_ht, cid, sts);
}

inline gdb_sNode* node_by_id(orv_tStatus* sts, orv_tNid nid) {
  return shm::search<gdb_sNode>(gdbroot->nid_ht, nid, sts);
}

inline gdb_sMountServer* mount_server_by_id(orv_tStatus* sts, orv_tOid oid) {
  return shm::search<gdb_sMountServer>(gdbroot->ms_ht, oid, sts);
}

inline gdb_sAliasServer* alias_server_by_id(orv_tStatus* sts, orv_tOid oid) {
  return shm::search<gdb_sAliasServer>(gdbroot->as_ht, oid, sts);
}

/// Null for a volume object.
inline gdb_sObject* parent_of(const gdb_sObject& object) { return record_at<gdb_sObject>(object.l.por); }

inline gdb_sVolume* volume_of(const gdb_sObject& object) { return record_at<gdb_sVolume>(object.l.vr); }

/// Null while the owner is not known.
inline gdb_sNode* node_of(const gdb_sVolume& volume) { return record_at<gdb_sNode>(volume.l.nr); }

/// The members of a list in the record pool; see `shm::members` for what a loop over them may do.
template <class Record>
shm::Members<Record> list_of(const pool_sQlink& head, std::size_t link_offset) {
  return shm::members(gdbroot->pool, &head, shm::Link<Record>{link_offset});
}

inline auto children_of(const gdb_sObject& native) {
  return list_of<gdb_sObject>(native.u.n.sib_lh, offsetof(gdb_sObject, u.n.sib_ll));
}

inline auto objects_of(const gdb_sClass& cp) {
  return list_of<gdb_sObject>(cp.cid_lh, offsetof(gdb_sObject, u.n.cid_ll));
}

inline auto objects_of(const gdb_sVolume& volume) {
  return list_of<gdb_sObject>(volume.l.obj_lh, offsetof(gdb_sObject, l.obj_ll));
}

/// Of a `gdb_sMountServer` or a `gdb_sAliasServer`.
template <class Server>
auto clients_of(const Server& server) {
  return list_of<gdb_sObject>(server.cli_lh, offsetof(gdb_sObject, u.n.cli_ll));
}

inline auto volumes() { return list_of<gdb_sVolume>(gdbroot->db->vol_lh, offsetof(gdb_sVolume, l.vol_ll)); }

inline auto nodes() { return list_of<gdb_sNode>(gdbroot->db->nod_lh, offsetof(gdb_sNode, nod_ll)); }

constexpr bool is_native(const gdb_sObject& object) { return (object.l.flags & gdb_mLo_isNative) != 0; }
constexpr bool is_cached(const gdb_sObject& object) { return (object.l.flags & gdb_mLo_isCached) != 0; }
constexpr bool is_local(const gdb_sObject& object) { return (object.l.flags & gdb_mLo_localKinds) != 0; }
constexpr bool has_children(const gdb_sObject& object) { return (object.g.flags & net_mGo_isParent) != 0; }
constexpr bool is_volume_object(const gdb_sObject& object) { return object.g.oid.oix == orv_cNOix; }

/// True for an object that stands for another, whose identity is then in `g.soid`.
constexpr bool is_client(const gdb_sObject& object) {
  return (object.g.flags & (net_mGo_isAliasClient | net_mGo_isMountClient)) != 0;
}

}  // namespace orv::db
