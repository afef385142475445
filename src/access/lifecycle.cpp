#include "access/lifecycle.h"

#include "access/gdh.h"
#include "access/lookup.h"
#include "db/dvol.h"

using namespace orv;
using namespace orv::access;

namespace {

/// A mount that fails is not reported: its object may simply not have been created yet.
void mount_if_unmounted(orv_tOid oid) {
  const db::ScopeLock lock;
  if (oid.vid != gdbroot->db->vid) return;  // Only the root volume can mount.

  orv_tStatus sts = GDH__SUCCESS;
  gdb_sObject* client = find_native_object(&sts, oid, gdb_mLo_localKinds, vol_mTrans_none);
  if (client != nullptr && client->g.soid == orv_cNOid) vol_MountDynObject(&sts, client);
}

}  // namespace

orv_tStatus gdh_CreateObject(const char* name, orv_tCid cid, unsigned size, orv_tOid* oid, orv_tOid req_oid,
                             orv_tBitMask, orv_tOid) {
  if (name == nullptr || oid == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return sts;
  if (parsed.flags & cdh_mName_idString) return GDH__NOSUCHOBJ;
  // The object would get the name's object part only, and the name asked for would denote no object.
  if (parsed.nAttribute != 0) return GDH__BADNAME;

  const db::ScopeLock lock;
  if (const gdb_sObject* object = dvol_CreateObject(&sts, &parsed, cid, size, req_oid)) *oid = object->g.oid;
  return sts;
}

orv_tStatus gdh_DeleteObject(orv_tOid oid) {
  if (oid == orv_cNOid) return GDH__NOSUCHOBJ;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  dvol_DeleteObject(&sts, oid);
  return sts;
}

orv_tStatus gdh_MoveObject(orv_tOid oid, orv_tOid poid) {
  if (oid == orv_cNOid) return GDH__NOSUCHOBJ;
  if (oid.oix == orv_cNOix) return GDH__NOTMOVABLE;
  if (poid.vid == orv_cNVid) poid.vid = oid.vid;
  if (poid.vid != oid.vid) return GDH__SAMEVOLUME;
  if (poid.oix == oid.oix) return GDH__CHILDSELF;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  dvol_MoveObject(&sts, oid, poid);
  return sts;
}

orv_tStatus gdh_RenameObject(orv_tOid oid, const char* name) {
  if (name == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return GDH__BADNAME;
  // An attribute part would be dropped, and the object given a name other than the one asked for.
  if (parsed.nObject != 1 || parsed.nAttribute != 0 || (parsed.flags & cdh_mName_idString)) return GDH__BADNAME;

  const db::ScopeLock lock;
  dvol_RenameObject(&sts, oid, &parsed);
  return sts;
}

orv_tStatus gdh_SetObjectReadOnly(orv_tOid oid) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  if (gdb_sObject* object = find_native_object(&sts, oid, gdb_mLo_localKinds, vol_mTrans_all))
    object->u.n.lflags |= dbs_mFlags_readOnly;
  return sts;
}

orv_tStatus gdh_MountDynClients() {
  orv_tOid oid;
  orv_tStatus sts = gdh_GetClassList(orv_eClass_MountDynObject, &oid);
  for (; ok(sts); sts = gdh_GetNextObject(oid, &oid)) mount_if_unmounted(oid);
  return sts;
}
