// The shared records of objects, and of the servers that alias and mount clients stand for.
#pragma once

#include "base/types.h"
#include "db/flags.h"
#include "protocol/net.h"
#include "shm/pool_queue.h"

/// The part of an object's record that only this node sees.
struct gdb_sLobject {
  pool_sQlink obj_ll;  ///< In the volume's `l.obj_lh`.
  pool_sQlink oid_htl;
  pool_sQlink family_htl;
  pool_tRef por;  ///< The parent's record; null for a volume object.
  pool_tRef vr;   ///< The volume's record.
  net_sAlarm al;  ///< Own levels, and the maxima reached through mount clients beneath.
  gdb_mLo flags;
};
static_assert(sizeof(gdb_sLobject) == 112 && offsetof(gdb_sLobject, por) == 72 && offsetof(gdb_sLobject, al) == 88);

/// The highest alarm and block levels among an object's native descendants.
struct gdb_sRalarm {
  orv_tUInt32 maxa;
  orv_tUInt32 maxb;
  orv_tUInt32 idx;  ///< Stamp of the last level set on the object itself.
};

/// The part that an object of one of this node's volumes has.
struct gdb_sNobject {
  pool_sQlink cid_ll;  ///< In the class's `cid_lh`.
  gdb_mNo flags;
  pool_sQlink cli_ll;  ///< In its alias or mount server's `cli_lh`.
  pool_sQlink sib_lh;  ///< Its children.
  pool_sQlink sib_ll;  ///< In the parent's `sib_lh`.
  pool_tRef body;      ///< In the pool `rtdb`.
  orv_tTime time;
  orv_tUInt32 dlcount;   ///< Pins; each direct link holds one.
  orv_tUInt32 subcount;  ///< Subscriptions served.
  orv_tUInt32 sancount;  ///< Alarm notifications served.
  gdb_sRalarm ral;
  dbs_mFlags lflags;
  pool_sQlink sc_lh;  ///< Its sub-class objects.
};

/// The part that a copy of another node's object has.
struct gdb_sCobject {
  pool_sQlink cache_ll;  ///< In the `gdb_sTouchQ` that `flags` names.
  pool_sQlink sanc_ll;   ///< In one of its node's lists of alarm-level clients.
  orv_tRefId sanid;
  orv_tUInt32 sanexp;
  orv_tUInt32 nChild;  ///< Cached children whose `l.por` names this record.
  gdb_mCo flags;
};

struct gdb_sObject {
  gdb_sLobject l;
  net_sGobject g;  ///< What other nodes see. `soid` is a client's server, and any other object's first child.
  union {
    gdb_sNobject n;  ///< With `gdb_mLo_isNative`.
    gdb_sCobject c;  ///< With `gdb_mLo_isCached`.
  } u;
};
static_assert(sizeof(gdb_sObject) == 408 && offsetof(gdb_sObject, g.oid) == 112 && offsetof(gdb_sObject, g.f) == 124);
static_assert(offsetof(gdb_sObject, u.n.cid_ll) == 224 && offsetof(gdb_sObject, u.n.cli_ll) == 256);
static_assert(offsetof(gdb_sObject, u.n.body) == 328 && offsetof(gdb_sObject, u.n.dlcount) == 352);
static_assert(offsetof(gdb_sObject, u.n.ral) == 364 && offsetof(gdb_sObject, u.n.lflags) == 376);
static_assert(offsetof(gdb_sObject, u.c.sanid) == 272 && offsetof(gdb_sObject, u.c.flags) == 288);

/// An object that mount clients name. The object itself need not be in this database.
struct gdb_sMountServer {
  orv_tOid oid;
  pool_sQlink ms_htl;
  pool_sQlink ms_ll;     ///< In the directory's `ms_lh`.
  pool_sQlink nodms_ll;  ///< In the owning node's `nodms_lh`.
  pool_sQlink volms_ll;  ///< In the volume's `l.volms_lh`.
  pool_tRef msor;        ///< The object's record, while there is one.
  pool_tRef vr;
  pool_sQlink cli_lh;  ///< The clients, by `u.n.cli_ll`.
};
static_assert(sizeof(gdb_sMountServer) == 144 && offsetof(gdb_sMountServer, msor) == 104);

/// An object that alias clients name.
struct gdb_sAliasServer {
  orv_tOid oid;
  pool_sQlink as_htl;
  pool_sQlink as_ll;  ///< In the directory's `as_lh`.
  pool_tRef asor;
  pool_sQlink cli_lh;  ///< The clients, by `u.n.cli_ll`.
};
static_assert(sizeof(gdb_sAliasServer) == 88 && offsetof(gdb_sAliasServer, asor) == 56);

/// An attribute of class type, treated as an object of that class.
struct gdb_sScObject {
  orv_tOid oid;  ///< The top byte of its volume identity is a tag.
  orv_tCid cid;
  pool_sQlink sc_htl;
  pool_sQlink sc_ll;  ///< In the volume's `u.n.sc_lh`.
  pool_tRef vr;
  pool_tRef o_r;  ///< The object whose body holds it.
  orv_tOid poid;  ///< That object, or the enclosing sub-class object.
  pool_tRef por;
  pool_tRef cr;
  orv_tUInt32 aidx;  ///< The attribute's index in the parent's class.
  orv_tUInt32 elem;
  pool_sQlink cid_ll;
  gdb_mSc flags;
  dbs_mFlags lflags;
  pool_sQlink sib_ll;
  pool_sQlink sib_lh;
  orv_tUInt32 offset;  ///< In the parent's body.
  orv_tUInt32 size;
  pool_tRef body;
};
static_assert(sizeof(gdb_sScObject) == 208 && offsetof(gdb_sScObject, sc_htl) == 16);
static_assert(offsetof(gdb_sScObject, poid) == 80 && offsetof(gdb_sScObject, flags) == 136);
static_assert(offsetof(gdb_sScObject, offset) == 192);
