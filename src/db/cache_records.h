// The shared records of the cache of other nodes' objects and class versions.
#pragma once

#include "base/types.h"
#include "db/flags.h"
#include "protocol/net.h"
#include "shm/pool_queue.h"

/// A queue of cached records, the most recently entered first.
struct gdb_sTouchQ {
  pool_sQlink lh;
  orv_tUInt32 lc;      ///< Records in the queue.
  orv_tUInt32 lc_max;  ///< Trimming moves records on while `lc` is above this.
  orv_tUInt32 lc_min;  ///< The free queue is refilled up to this.
  gdb_mCo flags;       ///< The bit that the queue's records carry.
  pool_tRef next;      ///< The queue that trimming moves records to; null ends the chain.
};
static_assert(sizeof(gdb_sTouchQ) == 48 && offsetof(gdb_sTouchQ, flags) == 36 && offsetof(gdb_sTouchQ, next) == 40);

/// Key of `cclass_ht`, compared bytewise: `{.cid = ..., .ccvoltime = ...}` leaves no byte undefined.
struct gdb_sCclassKey {
  orv_tCid cid;
  orv_tUInt32 padding = 0;
  orv_tTime ccvoltime;  ///< The `time` of the other node's class volume.
};
static_assert(sizeof(gdb_sCclassKey) == 24 && offsetof(gdb_sCclassKey, ccvoltime) == 8);

/// Another node's version of a class.
struct gdb_sCclass {
  pool_sQlink cclass_htl;
  pool_sQlink cache_ll;  ///< In the directory's `cacheCclass`.
  pool_sQlink subc_lh;
  gdb_sCclassKey key;
  orv_tTime time;
  gdb_mCclass flags;
  orv_tUInt32 lockCnt;  ///< Pins.
  orv_tUInt32 size;     ///< Of a body in this version.
  pool_tRef nrConv;     ///< Native-to-remote table.
  pool_tRef rnConv;     ///< Remote-to-native table.
  orv_tUInt32 acount;
  net_sCattribute attr[1];  ///< Allocated with `acount` entries.
};
static_assert(sizeof(gdb_sCclass) == 176 && offsetof(gdb_sCclass, key) == 72 && offsetof(gdb_sCclass, flags) == 112);
static_assert(offsetof(gdb_sCclass, nrConv) == 128 && offsetof(gdb_sCclass, attr) == 148);

/// Key of `ccvol_ht`.
struct gdb_sCcVolKey {
  orv_tNid nid;
  orv_tVid vid;
};

/// A class volume that another node uses.
struct gdb_sCclassVolume {
  pool_sQlink ccvol_htl;
  pool_sQlink ccvol_ll;  ///< In the node's `ccvol_lh`.
  gdb_sCcVolKey key;
  orv_tTime time;             ///< The volume's version, as that node reported it.
  orv_tBoolean equalClasses;  ///< This node holds the same version.
};
static_assert(sizeof(gdb_sCclassVolume) == 80 && offsetof(gdb_sCclassVolume, key) == 48);
static_assert(offsetof(gdb_sCclassVolume, time) == 56 && offsetof(gdb_sCclassVolume, equalClasses) == 72);
