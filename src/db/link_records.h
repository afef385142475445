// The shared records of direct links and subscriptions.
#pragma once

#include <sys/types.h>

#include "base/types.h"
#include "protocol/net.h"
#include "shm/pool_queue.h"

/// A process's hold on a plain address in an object's body.
struct dl_sLink {
  orv_tDlid dlid;  ///< Tagged `cdh_eVid3_dlid`, since subscription clients share the table `subc_ht`.
  pool_sQlink subc_htl;
  pool_sQlink dl_ll;  ///< In the directory's `dl_lh`.
  pool_tRef opr;      ///< The pinned object.
  pid_t user;
  orv_sAttrRef aref;
};
static_assert(sizeof(dl_sLink) == 96 && offsetof(dl_sLink, opr) == 56 && offsetof(dl_sLink, aref) == 68);

/// A process's subscription to an attribute of another node's object.
struct sub_sClient {
  orv_tSubid sid;
  pool_sQlink subc_htl;
  pool_sQlink subc_ll;  ///< In its creator's list; once activated, in the serving node's `subc_lh`.
  pool_sQlink subt_ll;  ///< In the directory's `subt_lh`, while `tmoactive`.
  pool_tRef submsg;     ///< The `sub_sMessage` that holds its latest data.
  pool_tRef subdata;    ///< Its `net_sSubData` in that message.
  pool_tRef userdata;   ///< The subscriber's buffer in the pool `rtdb`.
  orv_tUInt32 usersize;
  pool_tRef cclass;    ///< The pinned `gdb_sCclass`; null when the class versions are equal.
  orv_sAttrRef raref;  ///< The attribute in the serving node's class version.
  orv_tStatus sts;
  orv_tVid vid;
  orv_tNid nid;      ///< The node whose list holds it.
  orv_tBoolean old;  ///< The data are not current.
  orv_tBoolean tmoactive;
  orv_tTime lastupdate;
  orv_tUInt32 count;  ///< Updates received.
  pid_t subscriber;
  orv_tUInt32 dt;   ///< Interval in milliseconds.
  orv_tUInt32 tmo;  ///< Time-out in milliseconds.
  orv_tBoolean sub_by_name;
  orv_sAttrRef aref;
  char name[4];  ///< Allocated with room for the whole name.
};
static_assert(sizeof(sub_sClient) == 232 && offsetof(sub_sClient, cclass) == 112 && offsetof(sub_sClient, sts) == 144);
static_assert(offsetof(sub_sClient, lastupdate) == 168 && offsetof(sub_sClient, name) == 228);
static_assert(offsetof(sub_sClient, sid) == offsetof(dl_sLink, dlid));
static_assert(offsetof(sub_sClient, subc_htl) == offsetof(dl_sLink, subc_htl));

/// A received message of subscription data. `msg.count` counts the clients that still refer to it.
struct sub_sMessage {
  pool_sQlink subm_ll;  ///< In the directory's `subm_lh`.
  net_sSubMessage msg;
};

/// Another node's subscription to an attribute of this one, made and served by the network handler.
struct sub_sServer {
  orv_tSubid sid;
  pool_sQlink subs_htl;
  pool_sQlink subs_ll;     ///< In the directory's `subs_lh`.
  pool_sQlink nodsubs_ll;  ///< In the subscribing node's `nodsubs_lh`.
  pool_sQlink bufsubs_ll;
  pool_tRef br;  ///< The buffer that it is sent in.
  orv_tStatus sts;
  orv_tUInt32 count;
  orv_tNid nid;
  orv_tUInt32 dt;
  orv_tBoolean sub_by_name;
  orv_sAttrRef aref;
  pool_tRef data;  ///< The attribute's value in the pool `rtdb`.
};
static_assert(sizeof(sub_sServer) == 168 && offsetof(sub_sServer, sts) == 112 && offsetof(sub_sServer, aref) == 132);
