// The addresses of local objects, and their position-independent references.
#include "access/lookup.h"
#include "access/names.h"
#include "base/bugcheck.h"
#include "base/status.h"

using namespace orv;
using namespace orv::access;

namespace {

constexpr Module kModule{"rt_gdh"};

// `trans` tells which translations the lookup may make on its way to the object. The caller holds
// the database lock.
const gdb_sObject* find_local(orv_tStatus* sts, orv_tOid oid, vol_mTrans trans) {
  return vol_OidToObject(sts, oid, gdb_mLo_localKinds, trans, cvol_eHint_none);
}

}  // namespace

orv_tStatus gdh_ObjidToPointer(orv_tOid oid, void** p) {
  const orv_sAttrRef whole_object = cdh_ObjidToAref(oid);
  return gdh_AttrRefToPointer(&whole_object, p);
}

orv_tStatus gdh_AttrRefToPointer(const orv_sAttrRef* arp, void** p) {
  if (p == nullptr) return GDH__BADARG;

  // Held until the address is worked out, so the object found cannot change in between.
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* object = find_local(&sts, arp->Objid, vol_mTrans_all);
  if (object == nullptr) return sts;
  if (is_read_only(*object)) return GDH__READONLY;

  auto* body = static_cast<std::byte*>(vol_ObjectToAddress(&sts, object));
  // Offset 0 passes even for an empty body. With a size of 8, offsets 1 to 7 pass and 8 gives
  // GDH__SIZE.
  if (ok(sts) && arp->Offset != 0 && arp->Offset >= object->g.size) return GDH__SIZE;

  *p = body == nullptr ? nullptr : body + arp->Offset;
  return sts;
}

orv_tStatus gdh_MountObjidToPointer(orv_tOid oid, void** p) {
  if (p == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  // Without translation, the caller gets the object that `oid` itself names. If it is not found,
  // `*p` keeps its value and the status tells why.
  if (const gdb_sObject* object = find_local(&sts, oid, vol_mTrans_none)) *p = vol_ObjectToAddress(&sts, object);
  return sts;
}

orv_tStatus gdh_NameToPointer(const char* name, void** p) {
  if (name == nullptr || p == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  // Parsed before locking, so a malformed name never takes the lock.
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return sts;

  const db::ScopeLock lock;
  // Searches all kinds of objects, where find_local keeps to the local ones.
  if (const gdb_sObject* object = vol_NameToObject(&sts, &parsed, gdb_mLo_allKinds, vol_mTrans_all))
    *p = vol_ObjectToAddress(&sts, object);
  return sts;
}

void gdh_StoreRtdbPointer(orv_tUInt64* rp, const void* p) {
  if (rp == nullptr) return;

  const pool_tRef reference = p == nullptr ? pool_cNRef : pool_Reference(nullptr, gdbroot->rtdb, p);
  // Null is stored as pool_cNRef, so a real address that yields the same has no place in the pool.
  // Storing it would pass for a null pointer.
  if (p != nullptr && reference == pool_cNRef) kModule.bugcheck(GDH__RTDBNULL, "gdh_StoreRtdbPointer");
  *rp = reference;
}

void* gdh_TranslateRtdbPointer(orv_tUInt64 r) { return pool_Address(nullptr, gdbroot->rtdb, r); }
