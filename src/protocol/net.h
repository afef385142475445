// The messages that travel between nodes. Every record is a wire format: between nodes of one byte order it travels as
// it lies here, otherwise in the XDR form of protocol/net_xdr.h.
#pragma once

#include <cstddef>

#include "base/types.h"
#include "protocol/net_parts.h"

/// The message system's base type of every net message.
inline constexpr int net_cMsgClass = 200;

/// The version of the protocol that this node speaks.
inline constexpr orv_tUInt32 net_cVersion = 8;

/// The subtypes. A name that ends in R answers the one without.
enum net_eMsg : orv_tInt32 {
  net_eMsg__ = -1,
  net_eMsg_error = 0,
  net_eMsg_id = 1,
  net_eMsg_idAck = 2,
  net_eMsg_idAck2 = 3,
  net_eMsg_volumes = 4,
  net_eMsg_volumesR = 5,
  net_eMsg_subAdd = 6,
  net_eMsg_subRemove = 7,
  net_eMsg_subData = 8,
  net_eMsg_sanAdd = 9,
  net_eMsg_sanRemove = 10,
  net_eMsg_sanUpdate = 11,
  net_eMsg_nameToObject = 12,
  net_eMsg_oidToObject = 13,
  net_eMsg_objectR = 14,
  net_eMsg_getObjectInfo = 15,
  net_eMsg_getObjectInfoR = 16,
  net_eMsg_setObjectInfo = 17,
  net_eMsg_setObjectInfoR = 18,
  net_eMsg_flush = 19,
  net_eMsg_createObject = 20,
  net_eMsg_deleteObject = 21,
  net_eMsg_moveObject = 22,
  net_eMsg_renameObject = 23,
  net_eMsg_nodeUp = 24,
  net_eMsg_nodeDown = 25,
  net_eMsg_getCclass = 26,
  net_eMsg_getCclassR = 27,
  net_eMsg_getGclass = 28,
  net_eMsg_getGclassR = 29,
  net_eMsg_serverConnect = 30,
  net_eMsg_fileList = 31,
  net_eMsg_fileListR = 32,
  net_eMsg_getCircBuffer = 33,
  net_eMsg_getCircBufferR = 34,
  net_eMsg_updateCircBuffer = 35,
  net_eMsg_updateCircBufferR = 36,
  net_eMsg_classList = 37,
  net_eMsg_classListR = 38,
  net_eMsg_ = 39,          ///< The number of subtypes that travel.
  net_eMsg_volumes7 = 40,  ///< The local name of `net_eMsg_volumes` to or from a peer of net version 7.
  net_eMsg_end = 41,
};

/// What moves the link between two network handlers.
enum net_eEvent : orv_tInt32 {
  net_eEvent__ = -1,
  net_eEvent_nodeUp = 0,
  net_eEvent_nodeDown = 1,
  net_eEvent_id = 2,
  net_eEvent_idAck = 3,
  net_eEvent_idAck2 = 4,
  net_eEvent_error = 5,
  net_eEvent_other = 6,
  net_eEvent_ = 7,
};

/// The state of the link between two network handlers.
enum net_eState : orv_tInt32 {
  net_eState__ = -1,
  net_eState_down = 0,
  net_eState_istrt = 1,
  net_eState_astrt = 2,
  net_eState_up = 3,
  net_eState_ = 4,
};

/// Trace switches.
using net_mLog = orv_tBitMask;
inline constexpr net_mLog net_mLog_linkStates = 1U << 0;
inline constexpr net_mLog net_mLog_id = 1U << 1;
inline constexpr net_mLog net_mLog_messages = 1U << 2;
inline constexpr net_mLog net_mLog_tmon = 1U << 3;
inline constexpr net_mLog net_mLog_cacheTrim = 1U << 4;
inline constexpr net_mLog net_mLog_sub = 1U << 5;
inline constexpr net_mLog net_mLog_san = 1U << 6;

// The messages. An array of one element at the end stands for as many as the count before it says.

struct net_sError {
  net_sMessage hdr;
  qcom_sQid remqid;
  orv_tStatus sts;
};
static_assert(sizeof(net_sError) == 24);

struct net_sId {
  net_sMessage hdr;
  net_sNode node;
};
static_assert(sizeof(net_sId) == 40);

struct net_sIdAck2 {
  net_sMessage hdr;
};

struct net_sNodeUp {
  net_sMessage hdr;
  orv_tNid nid;
};
static_assert(sizeof(net_sNodeUp) == 16);

struct net_sVolumes {
  net_sMessage hdr;
  orv_tUInt32 ctx;
  orv_tUInt32 count;
  net_sGvolume g[1];
};
static_assert(sizeof(net_sVolumes) == 116);

struct net_sVolumes7 {
  net_sMessage hdr;
  orv_tUInt32 ctx;
  orv_tUInt32 count;
  net_sGvolume7 g[1];
};
static_assert(sizeof(net_sVolumes7) == 108);

struct net_sVolumesR {
  net_sMessage hdr;
  orv_tUInt32 ctx;
  orv_tUInt32 count;
  net_sMount mount[1];
};
static_assert(sizeof(net_sVolumesR) == 24);

struct net_sSubAdd {
  net_sMessage hdr;
  orv_tUInt32 count;
  net_sSubSpec spec[1];
};
static_assert(sizeof(net_sSubAdd) == 56);

struct net_sSubRemove {
  net_sMessage hdr;
  orv_tUInt32 count;
  orv_tSubid sid[1];
};
static_assert(sizeof(net_sSubRemove) == 24);

struct net_sSubMessage {
  net_sMessage hdr;
  orv_tUInt32 count;
  net_sSubData subdata[1];
};
static_assert(offsetof(net_sSubMessage, subdata) == 16);

struct net_sSanAdd {
  net_sMessage hdr;
  orv_tVid vid;
  orv_tUInt32 count;
  net_sSanEntry sane[1];
};
static_assert(sizeof(net_sSanAdd) == 36);

struct net_sSanRemove {
  net_sMessage hdr;
  orv_tVid vid;
  orv_tUInt32 count;
  orv_tSubid sid[1];
};
static_assert(sizeof(net_sSanRemove) == 28);

struct net_sSanUpdate {
  net_sMessage hdr;
  orv_tUInt32 count;
  net_sSanData data[1];
};
static_assert(sizeof(net_sSanUpdate) == 52);

struct net_sNameToObject {
  net_sMessage hdr;
  orv_tOid poid;       ///< The object under which `name` is looked up.
  orv_tBitMask trans;  ///< Whether aliases and mounts are translated.
  orv_tUInt32 lcount;  ///< How many neighbours are wanted before the object,
  orv_tUInt32 rcount;  ///< and after it.
  orv_tUInt32 len;     ///< Of `name` with its terminator, rounded up to four.
  char name[1];
};
static_assert(offsetof(net_sNameToObject, name) == 36);

struct net_sOidToObject {
  net_sMessage hdr;
  orv_tOid oid;
  orv_tBitMask trans;
  orv_tUInt32 lcount;
  orv_tUInt32 rcount;
};
static_assert(sizeof(net_sOidToObject) == 32);

struct net_sObjectR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_tOid oid;  ///< The object asked for; `g` holds it among its ancestors and neighbours.
  orv_tUInt32 count;
  net_sGobject g[1];
};
static_assert(sizeof(net_sObjectR) == 140);

struct net_sGetObjectInfo {
  net_sMessage hdr;
  orv_sAttrRef aref;  ///< In the owner's version of the class, here and in the three messages below.
};
static_assert(sizeof(net_sGetObjectInfo) == 36);

struct net_sGetObjectInfoR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_sAttrRef aref;
  orv_tUInt32 size;
  char info[1];
};
static_assert(offsetof(net_sGetObjectInfoR, info) == 44);

struct net_sSetObjectInfo {
  net_sMessage hdr;
  orv_sAttrRef aref;
  orv_tUInt32 size;
  char info[1];
};
static_assert(offsetof(net_sSetObjectInfo, info) == 40);

struct net_sSetObjectInfoR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_sAttrRef aref;
};
static_assert(sizeof(net_sSetObjectInfoR) == 40);

/// The head of the four change notices.
struct net_sNotify {
  net_sMessage hdr;
  orv_tOid oid;
};
static_assert(sizeof(net_sNotify) == 20);

struct net_sCreateObject {
  net_sNotify notify;
  net_sParent par;
  net_sSiblings sib;
};
static_assert(sizeof(net_sCreateObject) == 52);

struct net_sDeleteObject {
  net_sNotify notify;
  net_sParent par;
  net_sSiblings sib;
};
static_assert(sizeof(net_sDeleteObject) == 52);

struct net_sMoveObject {
  net_sNotify notify;
  net_sOixLink sib;
  net_sParent opar;  ///< The old place,
  net_sSiblings osib;
  net_sParent npar;  ///< and the new one.
  net_sSiblings nsib;
};
static_assert(sizeof(net_sMoveObject) == 92);

struct net_sRenameObject {
  net_sNotify notify;
  cdh_sFamily f;
};
static_assert(sizeof(net_sRenameObject) == 96);

/// `naidx` on the last page of a class's attributes.
inline constexpr orv_tUInt32 net_cLastPage = 0xFFFFFFFF;

struct net_sGetCclass {
  net_sMessage hdr;
  orv_tUInt32 ver;
  orv_tCid cid;
  net_sTime time;    ///< Of the asker's own version.
  orv_tUInt32 aidx;  ///< The first attribute wanted.
};
static_assert(sizeof(net_sGetCclass) == 32);

/// May end after a failed `sts`, and after a true `equal`.
struct net_sGetCclassR {
  net_sMessage hdr;
  orv_tUInt32 ver;
  orv_tStatus sts;
  orv_tBoolean equal;
  orv_tUInt32 acntmsg;  ///< The number of attributes in this page,
  orv_tUInt32 saidx;    ///< the index of its first,
  orv_tUInt32 naidx;    ///< and that of the next page's first.
  net_sCclass cclass;
  net_sCattribute attr[1];
};
static_assert(sizeof(net_sGetCclassR) == 84);

struct net_sGetGclass {
  net_sMessage hdr;
  orv_tUInt32 ver;
  orv_tCid cid;
  orv_tUInt32 aidx;
};
static_assert(sizeof(net_sGetGclass) == 24);

/// Paged like `net_sGetCclassR`. May end after a failed `sts`.
struct net_sGetGclassR {
  net_sMessage hdr;
  orv_tUInt32 ver;
  orv_tStatus sts;
  orv_tObjName vname;  ///< Of the class volume.
  orv_tUInt32 acntmsg;
  orv_tUInt32 saidx;
  orv_tUInt32 naidx;
  net_sGclass gclass;
  net_sGattribute attr[1];
};
static_assert(sizeof(net_sGetGclassR) == 548 && offsetof(net_sGetGclassR, gclass) == 64);

struct net_sFileList {
  net_sMessage hdr;
  char dir[256];  ///< Neither text is terminated when it fills its field.
  char pattern[40];
};
static_assert(sizeof(net_sFileList) == 308);

struct net_sFileListR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_tUInt32 filecnt;
  char files[4];  ///< `filecnt` names, each an `orv_tString40`.
};
static_assert(sizeof(net_sFileListR) == 24);

struct net_sGetCircBuffer {
  net_sMessage hdr;
  orv_sAttrRef circ_aref;
  orv_tUInt32 resolution;
  orv_tUInt32 samples;
  orv_tUInt32 bufsize;
};
static_assert(sizeof(net_sGetCircBuffer) == 48);

struct net_sGetCircBufferR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_sAttrRef circ_aref;
  orv_tUInt32 first_idx;
  orv_tUInt32 last_idx;
  orv_tUInt32 offset;
  orv_tUInt32 size;
  orv_tUInt32 bufsize;
  char buf[4];  ///< `bufsize` bytes.
};
static_assert(sizeof(net_sGetCircBufferR) == 64);

/// How many circular buffers one update can name.
inline constexpr orv_tUInt32 net_cCircBuffers = 10;

struct net_sUpdateCircBuffer {
  net_sMessage hdr;
  orv_tUInt32 info_size;  ///< How many entries of the arrays are in use.
  orv_sAttrRef circ_aref[net_cCircBuffers];
  orv_tUInt32 resolution[net_cCircBuffers];
  orv_tUInt32 samples[net_cCircBuffers];
  orv_tUInt32 last_idx[net_cCircBuffers];
  orv_tUInt32 offset[net_cCircBuffers];
  orv_tUInt32 bufsize[net_cCircBuffers];
};
static_assert(sizeof(net_sUpdateCircBuffer) == 456);

struct net_sUpdateCircBufferR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_tUInt32 info_size;
  orv_sAttrRef circ_aref[net_cCircBuffers];
  orv_tUInt32 first_idx[net_cCircBuffers];
  orv_tUInt32 last_idx[net_cCircBuffers];
  orv_tUInt32 offset[net_cCircBuffers];
  orv_tUInt32 size[net_cCircBuffers];
  orv_tUInt32 bufsize[net_cCircBuffers];
  orv_tUInt32 bsize;
  char buf[4];  ///< `bsize` bytes.
};
static_assert(sizeof(net_sUpdateCircBufferR) == 468);

struct net_sClassList {
  net_sMessage hdr;
  orv_tUInt32 cidcnt;
  orv_tUInt32 attrobjects;  ///< Whether objects inside other objects count too.
  orv_tCid cid[1];
};
static_assert(sizeof(net_sClassList) == 24);

struct net_sClassListR {
  net_sMessage hdr;
  orv_tStatus sts;
  orv_tUInt32 listcnt;
  orv_sAttrRef classlist[1];
};
static_assert(sizeof(net_sClassListR) == 44);
