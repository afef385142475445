// The shared records of classes: their attributes, and where they are embedded in each other.
#pragma once

#include <span>

#include "base/cdh.h"
#include "base/definitions.h"
#include "base/types.h"
#include "shm/pool_queue.h"
#include "shm/ptree.h"

struct gdb_sAttribute {
  pool_tRef aor;  ///< Its definition object.
  pool_tRef abr;  ///< That object's body, an `orv_sParam` in the pool `rtdb`.
  orv_mAdef flags;
  orv_eType type;
  orv_tUInt32 offs;
  orv_tUInt32 size;  ///< Of all elements.
  orv_tUInt32 elem;
  orv_tUInt32 moffset;  ///< The last byte that it covers.
  orv_tAix aix;
  orv_tTid tid;  ///< Its type, or the class of an embedded object.
  pool_tRef cr;  ///< That class's record, after `mvol_LinkSubClassToAttribute`.
};
static_assert(sizeof(gdb_sAttribute) == 56 && offsetof(gdb_sAttribute, moffset) == 36);

struct gdb_sClass {
  pool_sQlink cid_htl;
  orv_tCid cid;
  pool_sQlink class_ll;  ///< In the directory's `class_lh`.
  pool_sQlink cid_lh;    ///< Its objects, by `u.n.cid_ll`.
  pool_tRef cor;         ///< The ClassDef object; null while the class is known only by its objects.
  pool_tRef cbr;         ///< That object's body.
  pool_tRef bor;         ///< The ObjBodyDef object of the runtime body.
  pool_tRef bbr;         ///< That object's body.
  orv_tUInt32 size;      ///< Of a body.
  orv_tBoolean hasSc;
  orv_tUInt32 acount;
  gdb_sAttribute attr[1];  ///< Allocated with `acount` entries, by rising offset; see `db::attributes_of`.
};
static_assert(sizeof(gdb_sClass) == 184 && offsetof(gdb_sClass, cid) == 24 && offsetof(gdb_sClass, cor) == 80);
static_assert(offsetof(gdb_sClass, acount) == 120 && offsetof(gdb_sClass, attr) == 128);

struct gdb_sClassAttrKey {
  orv_tCid subCid;   ///< The embedded class.
  orv_tCid hostCid;  ///< The class whose bodies embed it.
  orv_tUInt32 idx;   ///< Counts the records of one pair, from 0.
};

inline constexpr int gdb_cCattOffsets = 20;

/// A record of the tree `catt_tt`: where instances of one class lie in the bodies of another, by rising offset. Each
/// record of a pair but the last is full.
struct gdb_sClassAttr {
  ptree_sNode n;
  gdb_sClassAttrKey key;
  orv_tInt32 numOffset;
  orv_tUInt32 offset[gdb_cCattOffsets];
  orv_mAdef flags[gdb_cCattOffsets];
};
static_assert(sizeof(gdb_sClassAttr) == 208 && offsetof(gdb_sClassAttr, key) == 32);
static_assert(offsetof(gdb_sClassAttr, offset) == 48 && offsetof(gdb_sClassAttr, flags) == 128);

namespace orv::db {

inline std::span<gdb_sAttribute> attributes_of(gdb_sClass& cp) { return {cp.attr, cp.acount}; }
inline std::span<const gdb_sAttribute> attributes_of(const gdb_sClass& cp) { return {cp.attr, cp.acount}; }

/// True for an attribute that is an object in its own right, embedded in the body.
constexpr bool is_of_class_type(orv_mAdef flags, orv_tTid tid) {
  return (flags & orv_mAdef_isclass) && !(flags & orv_mAdef_pointer) && !is_type(tid);
}

/// True if the body holds a pool reference to the attribute's value.
constexpr bool is_indirect(orv_mAdef flags) {
  return (flags & orv_mAdef_pointer) && !(flags & orv_mAdef_privatepointer);
}

}  // namespace orv::db
