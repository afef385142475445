// What the database needs of other nodes; src/remote defines it. The caller holds the database lock. All but
// `cvols_InitNotify` release it meanwhile, which leaves the caller's pointers to records stale.
#pragma once

#include "base/name_parser.h"
#include "db/gdb.h"
#include "db/vol.h"
#include "protocol/net.h"

/// Fetches the object `oid` of the cached volume `vp` from its owner into the cache.
gdb_sObject* cvolc_OidToObject(orv_tStatus* sts, gdb_sVolume* vp, orv_tOid oid, vol_mTrans trans, cvol_eHint hint);

/// Has the owner of the cached object `p_op` resolve the segments of `pn` from `index` on, below that object.
gdb_sObject* cvolc_NameToObject(orv_tStatus* sts, gdb_sObject* p_op, cdh_sParseName* pn, orv_tUInt32 index,
                                vol_mTrans trans);

/// Fetches the definition of the class `cid` from the owner of the cached object `op`. `sts` must not be null.
void cmvolc_GetNonExistingClass(orv_tStatus* sts, gdb_sObject* op, orv_tCid cid);

/// The notice that an object was created, deleted, moved or renamed.
struct cvol_sNotify {
  net_eMsg subtype;
  orv_tUInt32 size;  ///< Of the message in `msg`.
  union {
    net_sNotify notify;
    net_sCreateObject c;
    net_sDeleteObject d;
    net_sMoveObject m;
    net_sRenameObject r;
  } msg;
};

/// Clears `nmp` and makes it a notice about `op`. Returns `nmp`.
cvol_sNotify* cvols_InitNotify(const gdb_sObject* op, cvol_sNotify* nmp, net_eMsg subtype);

/// Sends a notice to every active node and to `qcom_cQnacp`; does nothing on a node without a network handler.
void cvols_Notify(cvol_sNotify* nmp);
