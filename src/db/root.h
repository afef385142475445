// The directory of the node's database, and the root through which a process reaches it.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include "base/types.h"
#include "db/cache_records.h"
#include "db/volume_records.h"
#include "messaging/qcom.h"
#include "protocol/net.h"
#include "shm/hash.h"
#include "shm/pool.h"
#include "shm/pool_queue.h"
#include "shm/ptree.h"
#include "shm/sect.h"

/// The version of all shared layouts in this folder.
inline constexpr orv_tUInt32 gdb_cVersion = 7;

/// What a database is sized for. Tables never grow, so they slow down beyond these counts; pools do grow.
struct gdb_sInit {
  orv_tNid nid;
  orv_tOid nod_oid;  ///< The Node object.
  orv_tUInt32 objects;
  orv_tUInt32 scObjects;
  orv_tUInt32 volumes;
  orv_tUInt32 classes;
  orv_tUInt32 nodes;
  orv_tUInt32 ccvolumes;
  orv_tUInt32 cclasses;
  orv_tUInt32 mountServers;
  orv_tUInt32 aliasServers;
  orv_tUInt32 subServers;
  orv_tUInt32 subClients;
  orv_tUInt32 sanServers;
  orv_tUInt32 pool_isize;  ///< Computed from the counts, like the two extension sizes.
  orv_tUInt32 pool_esize;
  orv_tUInt32 rtdb_isize;  ///< The bytes of all bodies.
  orv_tUInt32 rtdb_esize;
  orv_tUInt32 cvol_max;  ///< Records for copies of other nodes' objects.
  orv_tUInt32 cvol_min;
};
static_assert(sizeof(gdb_sInit) == 84 && offsetof(gdb_sInit, pool_isize) == 60);

/// The directory, shared by all processes of the node. Read and written under the database lock.
struct gdb_sGlobal {
  sect_sMutex lock;
  pid_t excl_owner;  ///< The process that may nest the lock, or 0.
  pid_t lock_owner;  ///< 0 while the lock is free.
  orv_tUInt32 version;

  hash_sGtable subc_ht;    ///< `sub_sClient` and `dl_sLink` by identity.
  hash_sGtable subs_ht;    ///< `sub_sServer` by identity.
  hash_sGtable sans_ht;    ///< The network handler's alarm-notification servers.
  hash_sGtable oid_ht;     ///< `gdb_sObject` by `g.oid`.
  hash_sGtable vid_ht;     ///< `gdb_sVolume` by `g.vid`.
  hash_sGtable vn_ht;      ///< `gdb_sVolume` by `g.name`.
  hash_sGtable cid_ht;     ///< `gdb_sClass` by `cid`.
  hash_sGtable tid_ht;     ///< Always empty.
  hash_sGtable nid_ht;     ///< `gdb_sNode` by `nid`.
  hash_sGtable family_ht;  ///< `gdb_sObject` by `g.f`: name and parent.
  hash_sGtable ms_ht;      ///< `gdb_sMountServer` by `oid`.
  hash_sGtable as_ht;      ///< `gdb_sAliasServer` by `oid`.
  hash_sGtable ccvol_ht;   ///< `gdb_sCclassVolume` by `key`.
  hash_sGtable cclass_ht;  ///< `gdb_sCclass` by `key`.
  hash_sGtable sc_ht;      ///< `gdb_sScObject` by `oid`.
  ptree_sGtable catt_tt;   ///< `gdb_sClassAttr` by `key`.

  qcom_sQid nethandler;  ///< Its index is 0 until a network handler runs.
  qcom_sQid neth_acp;
  qcom_sQid tmon;

  gdb_sTouchQ cacheCom;
  gdb_sTouchQ cacheNew;
  gdb_sTouchQ cacheOld;
  gdb_sTouchQ cachePend;
  gdb_sTouchQ cacheFree;
  gdb_sTouchQ cacheCclass;

  orv_tUInt32 rqgen;  ///< Counts net requests.
  orv_tVid vid;       ///< The root volume.
  orv_tNid nid;
  orv_tOid vol_oid;
  orv_tOid nod_oid;

  pool_sQlink vol_lh;
  pool_sQlink nod_lh;
  pool_sQlink ms_lh;
  pool_sQlink as_lh;
  pool_sQlink class_lh;

  gdb_sInit orig_init;
  gdb_sInit eval_init;  ///< What the database was created with.
  net_mLog log;

  pool_sQlink dl_lh;  ///< Direct links, the newest first.
  orv_tUInt32 dl_lc;
  orv_tDlid dlid;     ///< The last direct-link identity issued.
  orv_tRefId sancid;  ///< The last alarm-notification identity issued.
  orv_tSubid subcid;  ///< The last subscription identity issued.

  orv_tUInt32 tmocnt;
  orv_tUInt32 tmotime;
  orv_tUInt32 tmolap;
  pool_sQlink subt_lh;  ///< Subscription clients watched for time-out.
  orv_tUInt32 subt_lc;
  pool_sQlink subs_lh;  ///< Subscription servers.
  orv_tUInt32 subs_lc;
  pool_sQlink subb_lh;
  orv_tUInt32 subb_lc;
  pool_sQlink subm_lh;  ///< Subscription messages.
  orv_tUInt32 subm_lc;
  pool_sQlink tmonq_lh;

  orv_tUInt32 al_idx;  ///< The last stamp of an alarm or block level change.

  // Intervals that other processes of the node keep here.
  orv_tUInt32 cache_trim_int;
  orv_tUInt32 sanc_add_int;
  orv_tUInt32 sanc_exp_int;
  orv_tUInt32 sans_chk_int;
  orv_tUInt32 subc_chk_int;
};
static_assert(sizeof(gdb_sGlobal) == 2736 && offsetof(gdb_sGlobal, subc_ht) == 32);
static_assert(offsetof(gdb_sGlobal, catt_tt) == 1712 && offsetof(gdb_sGlobal, cacheCom) == 1880);
static_assert(offsetof(gdb_sGlobal, rqgen) == 2168 && offsetof(gdb_sGlobal, vol_lh) == 2200);
static_assert(offsetof(gdb_sGlobal, log) == 2488 && offsetof(gdb_sGlobal, dlid) == 2524);
static_assert(offsetof(gdb_sGlobal, subt_lh) == 2560 && offsetof(gdb_sGlobal, al_idx) == 2712);

/// A process's view of the database. Made by `gdb_MapDb` or `gdb_CreateDb`, which free the one that was there before.
struct gdb_sLocal {
  pthread_mutex_t thread_lock;  ///< Keeps this process's threads apart; the database lock knows only processes.

  /// What the pointers of the same names point at.
  struct Handles {
    sect_sHead sect, lock;
    pool_sHead pool, rtdb;
    hash_sTable subc_ht, subs_ht, sans_ht, oid_ht, vid_ht, vn_ht, cid_ht, tid_ht, nid_ht, family_ht, ms_ht, as_ht,
        ccvol_ht, cclass_ht, sc_ht;
    ptree_sTable catt_tt;
  } h;

  gdb_sGlobal* db;
  sect_sHead* sect;
  sect_sHead* lock;
  pool_sHead* pool;  ///< Holds every record.
  pool_sHead* rtdb;  ///< Holds object bodies and subscription data.

  hash_sTable* subc_ht;
  hash_sTable* subs_ht;
  hash_sTable* sans_ht;
  hash_sTable* oid_ht;
  hash_sTable* vid_ht;
  hash_sTable* vn_ht;
  hash_sTable* cid_ht;
  hash_sTable* tid_ht;
  hash_sTable* nid_ht;
  hash_sTable* family_ht;
  hash_sTable* ms_ht;
  hash_sTable* as_ht;
  hash_sTable* ccvol_ht;
  hash_sTable* cclass_ht;
  hash_sTable* sc_ht;
  ptree_sTable* catt_tt;

  gdb_sVolume* my_volume;  ///< The root volume.
  gdb_sVolume* no_volume;  ///< The volume with identity 0.
  gdb_sNode* my_node;
  gdb_sNode* no_node;  ///< The unknown node, with identity 0.

  orv_tUInt32 lock_count;  ///< Nesting depth of the lock in exclusive mode.
  qcom_sQid my_qid;        ///< Where replies from other nodes arrive.
  qcom_sAid my_aid;
  pid_t my_pid;
  orv_tBoolean is_tmon;

  orv_tFileName db_lock_path;
  orv_tFileName db_path;
  orv_tFileName pool_path;
  orv_tFileName rtdb_path;
};

/// Null until the process has attached or created the database.
extern gdb_sLocal* gdbroot;
