// The records that net messages are made of. Each is a wire format, and some also lie in the shared database.
#pragma once

#include <cstddef>

#include "base/cdh.h"
#include "base/definitions.h"
#include "base/types.h"
#include "messaging/qcom.h"

/// Flags of an object header.
using net_mGo = orv_tBitMask;
inline constexpr net_mGo net_mGo_isParent = 1U << 0;
inline constexpr net_mGo net_mGo_isAliasClient = 1U << 1;
inline constexpr net_mGo net_mGo_isAliasServer = 1U << 2;
inline constexpr net_mGo net_mGo_isMountClient = 1U << 3;
inline constexpr net_mGo net_mGo_inSibList = 1U << 4;
inline constexpr net_mGo net_mGo_hasSubClass = 1U << 5;

/// The head of every message.
struct net_sMessage {
  orv_tBoolean xdr;  ///< Travels unused.
  orv_tUInt32 msn;   ///< The number of a request, repeated in its reply; 0 in a one-way message.
  orv_tNid nid;      ///< The sender, with its `sid` in the top eight bits.
};
static_assert(sizeof(net_sMessage) == 12);

struct net_sTime {
  orv_tUInt32 tv_sec;
  orv_tUInt32 tv_nsec;

  friend constexpr bool operator==(const net_sTime&, const net_sTime&) = default;
};
static_assert(sizeof(net_sTime) == 8);

/// An object's neighbours in the ring of its siblings.
struct net_sOixLink {
  orv_tOix flink;
  orv_tOix blink;
};
static_assert(sizeof(net_sOixLink) == 8);

/// A change in a ring of siblings: object `flink` gets `newblink`, and object `blink` gets `newflink`.
struct net_sSiblings {
  orv_tOix flink;
  orv_tOix newblink;
  orv_tOix blink;
  orv_tOix newflink;
};
static_assert(sizeof(net_sSiblings) == 16);

/// A parent and its first child.
struct net_sParent {
  orv_tOid oid;
  orv_tOid soid;
};
static_assert(sizeof(net_sParent) == 16);

struct net_sNode {
  qcom_sQid handler;
  orv_tUInt32 netver;
  orv_tOid nod_oid;
  orv_tOid vol_oid;
};
static_assert(sizeof(net_sNode) == 28 && offsetof(net_sNode, nod_oid) == 12);

/// An object's header: what every node may know of it.
struct net_sGobject {
  orv_tOid oid;
  orv_tCid cid;
  cdh_sFamily f;
  net_sOixLink sib;
  orv_tOid soid;     ///< The first child of a parent, or the server of an alias or mount client.
  orv_tUInt32 size;  ///< Of the body.
  net_mGo flags;
};
static_assert(sizeof(net_sGobject) == 112 && offsetof(net_sGobject, f) == 12 && offsetof(net_sGobject, sib) == 88);

/// A volume's header.
struct net_sGvolume {
  orv_tVid vid;
  orv_tOid oid;
  cdh_sObjName name;
  orv_tCid cid;
  orv_tNid nid;  ///< The owner.
  net_sTime time;
};
static_assert(sizeof(net_sGvolume) == 96 && offsetof(net_sGvolume, cid) == 80);

/// A volume's header in net version 7.
struct net_sGvolume7 {
  orv_tVid vid;
  orv_tOid oid;
  cdh_sObjName name;
  orv_tCid cid;
  orv_tNid nid;
};
static_assert(sizeof(net_sGvolume7) == 88);

struct net_sMount {
  orv_tVid vid;
};

struct net_sSubSpec {
  orv_tSubid sid;
  orv_tUInt32 dt;  ///< The interval in milliseconds.
  orv_tBoolean sub_by_name;
  orv_sAttrRef aref;
};
static_assert(sizeof(net_sSubSpec) == 40 && offsetof(net_sSubSpec, aref) == 16);

/// One subscribed value. The next one follows its last byte without padding, so it may lie at any alignment.
struct net_sSubData {
  orv_tSubid sid;
  orv_tStatus sts;
  orv_tUInt32 size;
  char data[1];
};
static_assert(offsetof(net_sSubData, data) == 16);

struct net_sSanEntry {
  orv_tOid oid;
  orv_tSubid sid;
};
static_assert(sizeof(net_sSanEntry) == 16);

/// An object's alarm and block levels, and the highest ones below it.
struct net_sAlarm {
  orv_tUInt32 a;
  orv_tUInt32 b;
  orv_tUInt32 maxa;
  orv_tUInt32 maxb;
  orv_tUInt32 idx;
};
static_assert(sizeof(net_sAlarm) == 20);

struct net_sSanData {
  net_sSanEntry sane;
  net_sAlarm al;
};
static_assert(sizeof(net_sSanData) == 36);

struct net_sClassDef {
  orv_tInt32 Editor;
  orv_tInt32 Method;
  orv_tUInt32 Flags;
  orv_tUInt32 NumOfObjBodies;
  orv_tInt32 PopEditor;
};
static_assert(sizeof(net_sClassDef) == 20);

using net_sObjBodyDef = orv_sObjBodyDef;
using net_sParInfo = orv_sParInfo;

struct net_sParam {
  net_sParInfo Info;
  orv_tTid TypeRef;
};
static_assert(sizeof(net_sParam) == 60);

/// An attribute's definition object and its body.
struct net_sGattribute {
  net_sGobject ao;
  net_sParam ab;
};
static_assert(sizeof(net_sGattribute) == 172);

/// A class's definition object and that of its body, each with its own body.
struct net_sGclass {
  net_sTime time;
  orv_tBitMask dbsFlags;
  net_sGobject co;
  net_sClassDef cb;
  net_sGobject bo;
  net_sObjBodyDef bb;
  orv_tUInt32 size;
  orv_tUInt32 acount;
};
static_assert(sizeof(net_sGclass) == 312 && offsetof(net_sGclass, bo) == 144 && offsetof(net_sGclass, size) == 304);

/// A node's version of a class.
struct net_sCclass {
  orv_tCid cid;
  net_sTime time;
  orv_tUInt32 size;
  orv_tUInt32 acount;
};
static_assert(sizeof(net_sCclass) == 20);

/// An attribute of a node's version of a class.
struct net_sCattribute {
  orv_tAix aix;  ///< Pairs it with the attribute of another version.
  orv_mAdef flags;
  orv_eType type;  ///< A class identity if the attribute is an object.
  orv_tUInt32 offs;
  orv_tUInt32 size;
  orv_tUInt32 elem;
  orv_tUInt32 moffset;  ///< The offset of its last byte.
};
static_assert(sizeof(net_sCattribute) == 28);
