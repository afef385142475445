// Hash tables that find records in a pool by key. A record stays where it is, chained into its bucket by a link of its
// own. Every call, a search too, writes statistics and so runs under the lock of the pool's owner. `sts` may be null.
#pragma once

#include "shm/pool.h"
#include "shm/pool_queue.h"

enum hash_eKey : orv_tUInt32 {
  hash_eKey__ = 0,
  hash_eKey_uint16 = 1,
  hash_eKey_memcmp = 2,   ///< `key_size` bytes.
  hash_eKey_strncmp = 3,  ///< A text of at most `key_size` characters.
  hash_eKey_objName = 4,  ///< A `cdh_sObjName`.
  hash_eKey_family = 5,   ///< A `cdh_sFamily`.
  hash_eKey_int32 = 6,
  hash_eKey_uint32 = hash_eKey_int32,
  hash_eKey_oix = hash_eKey_int32,
  hash_eKey_cid = hash_eKey_int32,
  hash_eKey_tid = hash_eKey_int32,
  hash_eKey_vid = hash_eKey_int32,
  hash_eKey_nid = hash_eKey_int32,
  hash_eKey_pid = hash_eKey_int32,
  hash_eKey_qix = hash_eKey_int32,
  hash_eKey_oid = 7,  ///< Two 32-bit words.
  hash_eKey_rid = hash_eKey_oid,
  hash_eKey_qid = hash_eKey_oid,
  hash_eKey_user = 8,  ///< Hashed and compared by the handle's functions.
  hash_eKey_ = 9,
};

using hash_mGtable = orv_tBitMask;
inline constexpr hash_mGtable hash_mGtable_created = 1U << 0;  ///< The buckets exist.

/// The shared descriptor of a table.
struct hash_sGtable {
  hash_mGtable flags;
  orv_tUInt64 size;  ///< Buckets.
  pool_tRef table;   ///< Their heads, an array of `pool_sQlink`.
  orv_tUInt64 key_size;
  orv_tUInt64 record_size;
  orv_tInt64 key_offset;
  orv_tInt64 link_offset;
  hash_eKey key_type;
  orv_tUInt32 xforms;     ///< Keys hashed.
  orv_tUInt32 comps;      ///< Records compared.
  orv_tUInt32 max_depth;  ///< Most records compared in one lookup.
  orv_tUInt32 inserts;
  orv_tUInt32 removes;
  orv_tUInt32 searchs;
  orv_tUInt32 used_buckets;
  orv_tUInt32 max_used_buckets;
  orv_tUInt32 entries;
  orv_tUInt32 max_entries;
  orv_tUInt32 finds;
  orv_tUInt32 no_finds;
  orv_tUInt32 inits;  ///< Calls of `hash_Create`.
};
static_assert(sizeof(hash_sGtable) == 112 && offsetof(hash_sGtable, size) == 8 &&
              offsetof(hash_sGtable, key_type) == 56 && offsetof(hash_sGtable, inits) == 108);

/// True if `record` has `key`.
using hash_tCompare = orv_tBoolean (*)(const void* key, void* record);

/// The bucket of `key`, below `size`.
using hash_tXform = orv_tUInt32 (*)(const void* key, size_t size);

/// A table as one process sees it.
struct hash_sTable {
  hash_sGtable* ghtp;
  pool_sHead* php;
  pool_sQlink* tp;  ///< The buckets.
  hash_tCompare comp_f;
  hash_tXform xform_f;
  orv_tUInt64 size_inverse;  ///< 2^64 / the number of buckets, rounded up: a bucket is found without a division.
};

/// Describes a table in a zero-filled descriptor; once, by its creator. `size` is about the number of records expected.
void hash_Init(hash_sGtable* p, size_t size, size_t key_size, size_t record_size, ptrdiff_t key_offset,
               ptrdiff_t link_offset, hash_eKey key_type);

/// Fills this process's handle `htp`; the first call of all makes the buckets. Null with the pool's status on failure.
/// Only `hash_eKey_user` needs the two functions.
hash_sTable* hash_Create(orv_tStatus* sts, pool_sHead* php, hash_sTable* htp, hash_sGtable* ghtp,
                         hash_tCompare comp_f = nullptr, hash_tXform xform_f = nullptr);

/// The record with `key` and `HASH__SUCCESS`, or null and `HASH__NOTFOUND`.
void* hash_Search(orv_tStatus* sts, hash_sTable* htp, const void* key);

/// Links the record `ip` and gives it; null with `HASH__DUPLICATE` if its key is taken.
void* hash_Insert(orv_tStatus* sts, hash_sTable* htp, void* ip);

/// Unlinks the stored record that has the key of `ip`, and gives `ip`; null with `HASH__NOTFOUND`.
void* hash_Remove(orv_tStatus* sts, hash_sTable* htp, void* ip);

/// Prints the descriptor on standard output.
void hash_Print(orv_tStatus* sts, const hash_sTable* htp);

namespace orv::shm {

/// `hash_Search`, typed: `auto* object = shm::search<gdb_sObject>(gdbroot->oid_ht, oid);`
template <class Record, class Key>
Record* search(hash_sTable* htp, const Key& key, orv_tStatus* sts = nullptr) {
  static_assert(!std::is_pointer_v<Key>, "pass the key itself, not its address");
  return static_cast<Record*>(hash_Search(sts, htp, &key));
}

}  // namespace orv::shm
