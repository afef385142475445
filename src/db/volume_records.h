// The shared records of volumes and nodes.
#pragma once

#include "base/platform.h"
#include "base/types.h"
#include "classes/system.h"
#include "db/cache_records.h"
#include "db/flags.h"
#include "messaging/qcom.h"
#include "protocol/net.h"
#include "shm/pool_queue.h"

/// The part of a volume's record that only this node sees.
struct gdb_sLvolume {
  pool_sQlink vid_htl;
  pool_sQlink vn_htl;
  pool_sQlink vol_ll;    ///< In the directory's `vol_lh`.
  pool_sQlink own_ll;    ///< In the owning node's `own_lh`.
  pool_sQlink obj_lh;    ///< Its objects, by `l.obj_ll`.
  pool_sQlink volms_lh;  ///< Its mount servers, by `volms_ll`.
  pool_tRef nr;          ///< The owning node's record.
  gdb_mLv flags;
};

/// The part that one of this node's volumes has.
struct gdb_sNvolume {
  pool_sQlink volmo_lh;  ///< The nodes that it is mounted on, as `gdb_sMountedOn`.
  pool_sQlink sc_lh;     ///< Its sub-class objects.
  gdb_mNv flags;
  orv_tOid next_oid;  ///< The identity last given to a new object.
  co_mFormat format;
};

/// The part that another node's volume has.
struct gdb_sCvolume {
  gdb_sTouchQ cacheLock;
  gdb_sTouchQ cacheVol;
  orv_tBoolean equalClasses;  ///< The owner's classes equal this node's.
};

struct gdb_sVolume {
  orv_uVolume v;
  gdb_sLvolume l;
  net_sGvolume g;  ///< What other nodes see.
  union {
    gdb_sNvolume n;  ///< With `gdb_mLv_isNative`.
    gdb_sCvolume c;  ///< With `gdb_mLv_isCached`.
  } u;
};
static_assert(sizeof(gdb_sVolume) == 568 && offsetof(gdb_sVolume, l.vid_htl) == 208);
static_assert(offsetof(gdb_sVolume, l.nr) == 352 && offsetof(gdb_sVolume, g.vid) == 368);
static_assert(offsetof(gdb_sVolume, g.name) == 380 && offsetof(gdb_sVolume, u.n.next_oid) == 516);
static_assert(offsetof(gdb_sVolume, u.n.format) == 524 && offsetof(gdb_sVolume, u.c.equalClasses) == 560);

/// The number of message kinds that a node's record counts, indexed by `net_eMsg`.
inline constexpr std::size_t gdb_cMessageKinds = 39;

struct gdb_sNode {
  orv_tNid nid;
  pool_sQlink nid_htl;
  pool_sQlink nod_ll;  ///< In the directory's `nod_lh`.
  pool_sQlink own_lh;  ///< Its volumes, by `l.own_ll`.
  orv_tUInt32 own_lc;
  char name[32];
  orv_tOid nod_oid;  ///< Its Node object.
  orv_tOid vol_oid;  ///< Its root volume's object.
  gdb_mNode flags;
  orv_tUInt32 upcnt;
  orv_tTime timeup;
  orv_tTime timedown;
  co_eOS os;
  co_eHW hw;
  co_mFormat fm;
  pool_sQlink nodms_lh;  ///< Its mount servers, by `nodms_ll`.
  pool_sQlink nodmo_lh;  ///< The volumes mounted on it, as `gdb_sMountedOn`.
  gdb_sTouchQ cacheNode;
  pool_sQlink ccvol_lh;  ///< Its class volumes, as `gdb_sCclassVolume`.

  pool_sQlink subc_lh;  ///< Subscription clients that it serves.
  orv_tUInt32 subc_lc;
  pool_sQlink nodsubs_lh;  ///< Subscription servers that serve it.
  pool_sQlink nodsubb_lh;
  orv_tUInt32 buf_id;

  pool_sQlink sansAct_lh;
  orv_tUInt32 sansAct_lc;
  pool_sQlink sansUpd_lh;
  orv_tUInt32 sansUpd_lc;
  orv_tUInt32 sans_gen;
  pool_sQlink sancAdd_lh;  ///< Objects whose alarm levels are to be asked for.
  orv_tUInt32 sancAdd_lc;
  pool_sQlink sancAct_lh;  ///< Objects whose alarm levels it reports.
  orv_tUInt32 sancAct_lc;
  pool_sQlink sancRem_lh;  ///< Objects whose alarm levels are no longer wanted.
  orv_tUInt32 sancRem_lc;

  orv_tUInt32 netver;          ///< Its protocol version.
  orv_tBoolean cclassSupport;  ///< It serves its class versions.
  orv_tUInt32 rxmsg[gdb_cMessageKinds];
  orv_tUInt32 txmsg[gdb_cMessageKinds];
  qcom_sQid handler;  ///< The queue of its network handler.
};
static_assert(sizeof(gdb_sNode) == 888 && offsetof(gdb_sNode, name) == 84 && offsetof(gdb_sNode, timeup) == 144);
static_assert(offsetof(gdb_sNode, fm) == 184 && offsetof(gdb_sNode, cacheNode) == 240);
static_assert(offsetof(gdb_sNode, buf_id) == 392 && offsetof(gdb_sNode, sancAdd_lh) == 464);
static_assert(offsetof(gdb_sNode, netver) == 556 && offsetof(gdb_sNode, handler) == 876);

/// Says that a volume of this node is mounted on another.
struct gdb_sMountedOn {
  pool_sQlink volmo_ll;  ///< In the volume's `u.n.volmo_lh`.
  pool_sQlink nodmo_ll;  ///< In the node's `nodmo_lh`.
  orv_tNid nid;
  orv_tVid vid;
  pool_tRef vr;
  pool_tRef nr;
};
static_assert(sizeof(gdb_sMountedOn) == 72 && offsetof(gdb_sMountedOn, vr) == 56);
