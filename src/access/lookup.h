// The lookups that the calls of the access API share; not for use outside it. The caller holds the database lock. A
// lookup that has to ask another node releases it meanwhile, which leaves earlier pointers to records stale.
#pragma once

#include "base/name_parser.h"
#include "db/gdb.h"
#include "db/mvol.h"
#include "db/vol.h"

namespace orv::access {

using db::has_children;
using db::is_cached;
using db::is_local;
using db::is_native;

/// A copy of another node's object has no such mark: its owner decides.
inline bool is_read_only(const gdb_sObject& object) {
  return is_native(object) && (object.u.n.lflags & dbs_mFlags_readOnly) != 0;
}

/// Marks a cached copy as just used. Returns `object`, which may be null.
gdb_sObject* touched(gdb_sObject* object);

/// An object of any node, touched.
gdb_sObject* find_object(orv_tStatus* sts, orv_tOid oid, vol_mTrans trans, cvol_eHint hint = cvol_eHint_none);

/// An object among the volume kinds `kinds`, whose native part may be used. Never releases the lock.
gdb_sObject* find_native_object(orv_tStatus* sts, orv_tOid oid, gdb_mLo kinds, vol_mTrans trans);

/// Resolves an attribute of any node's object, following aliases and mounts, and touches the object.
orv_tStatus find_attribute(mvol_sAttribute& attribute, cdh_sParseName& name);
orv_tStatus find_attribute(mvol_sAttribute& attribute, const orv_sAttrRef& aref);

/// A class, fetched if it is missing and `user` is another node's object. GDH__NOSUCHCLASS if it stays missing.
gdb_sClass* find_class(orv_tStatus* sts, orv_tCid cid, orv_tOid user);

}  // namespace orv::access
