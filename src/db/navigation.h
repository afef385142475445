// Typed steps from a key, a reference or a record to another record. None translates, fetches or releases the lock,
// which the caller holds.
#pragma once

#include "db/class_records.h"
#include "db/object_records.h"
#include "db/root.h"
#include "db/volume_records.h"
#include "shm/hash.h"
#include "shm/pool.h"

namespace orv::db {

/// The record at `ref` in the record pool; null for the null reference. A wild reference ends the process.
template <class Record>
Record* record_at(pool_tRef ref) {
  return static_cast<Record*>(pool_Address(nullptr, gdbroot->pool, ref));
}

/// The data at `ref` in the pool of bodies; null for the null reference. A wild reference ends the process.
template <class Body>
Body* body_at(pool_tRef ref) {
  return static_cast<Body*>(pool_Address(nullptr, gdbroot->rtdb, ref));
}

/// The reference of an item of the record pool.
inline pool_tRef reference_of(void* record) { return pool_ItemReference(nullptr, gdbroot->pool, record); }

// Each search reports `HASH__SUCCESS` or `HASH__NOTFOUND`; `sts` may be null.

inline gdb_sObject* object_by_id(orv_tStatus* sts, orv_tOid oid) {
  return static_cast<gdb_sObject*>(hash_Search(sts, gdbroot->oid_ht, &oid));
}

inline gdb_sObject* object_by_family(orv_tStatus* sts, const cdh_sFamily& family) {
  return static_cast<gdb_sObject*>(hash_Search(sts, gdbroot->family_ht, &family));
}

inline gdb_sVolume* volume_by_id(orv_tStatus* sts, orv_tVid vid) {
  return static_cast<gdb_sVolume*>(hash_Search(sts, gdbroot->vid_ht, &vid));
}

inline gdb_sVolume* volume_by_name(orv_tStatus* sts, const cdh_sObjName& name) {
  return static_cast<gdb_sVolume*>(hash_Search(sts, gdbroot->vn_ht, &name));
}

inline gdb_sClass* class_by_id(orv_tStatus* sts, orv_tCid cid) {
  return static_cast<gdb_sClass*>(hash_Search(sts, gdbroot->cid_ht, &cid));
}

inline gdb_sNode* node_by_id(orv_tStatus* sts, orv_tNid nid) {
  return static_cast<gdb_sNode*>(hash_Search(sts, gdbroot->nid_ht, &nid));
}

inline gdb_sMountServer* mount_server_by_id(orv_tStatus* sts, orv_tOid oid) {
  return static_cast<gdb_sMountServer*>(hash_Search(sts, gdbroot->ms_ht, &oid));
}

inline gdb_sAliasServer* alias_server_by_id(orv_tStatus* sts, orv_tOid oid) {
  return static_cast<gdb_sAliasServer*>(hash_Search(sts, gdbroot->as_ht, &oid));
}

/// Null for a volume object.
inline gdb_sObject* parent_of(const gdb_sObject& object) { return record_at<gdb_sObject>(object.l.por); }

inline gdb_sVolume* volume_of(const gdb_sObject& object) { return record_at<gdb_sVolume>(object.l.vr); }

/// Null while the owner is not known.
inline gdb_sNode* node_of(const gdb_sVolume& volume) { return record_at<gdb_sNode>(volume.l.nr); }

constexpr bool is_volume_object(const gdb_sObject& object) { return object.g.oid.oix == orv_cNOix; }

/// True for an object that stands for another, whose identity is then in `g.soid`.
constexpr bool is_client(const gdb_sObject& object) {
  return (object.g.flags & (net_mGo_isAliasClient | net_mGo_isMountClient)) != 0;
}

}  // namespace orv::db
