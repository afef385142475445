// The size, class and state of an object, and the node's security settings.
#include "access/gdh.h"
#include "access/lookup.h"
#include "base/text.h"

using namespace orv;
using namespace orv::access;

namespace {

template <class Value, class Property>
orv_tStatus get_property(orv_tOid oid, vol_mTrans trans, Value* value, Property property) {
  if (value == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  if (const gdb_sObject* object = find_object(&sts, oid, trans)) *value = property(*object);
  return sts;
}

/// What the definition of some data says about its type.
struct Declaration {
  orv_tTid tid;
  orv_mAdef flags;
  bool local;
};

orv_tStatus get_declaration(const orv_sAttrRef& aref, Declaration& declaration) {
  const db::ScopeLock lock;
  mvol_sAttribute attribute;
  const orv_tStatus sts = find_attribute(attribute, aref);
  if (failed(sts)) return sts;

  declaration.tid = attribute.adef != nullptr ? attribute.adef->TypeRef : attribute.cp->cid;
  declaration.flags = attribute.adef != nullptr ? attribute.adef->Info.Flags : 0;
  declaration.local = is_local(*attribute.op);
  return sts;
}

/// Replaces `*tid` by the class that the attribute is cast to, if it is.
orv_tStatus apply_cast(orv_sAttrRef aref, orv_mAdef flags, orv_tTid* tid) {
  // A reference from a class list does not say that a disable word lies between the cast word and the attribute.
  if (flags & orv_mAdef_disableattr) aref.Flags |= orv_mAttrRef_DisableAttr;

  const orv_sAttrRef word = cdh_ArefToCastAref(&aref);
  orv_tCastId cast = orv_cNCastId;
  const orv_tStatus sts = gdh_GetObjectInfoAttrref(&word, &cast, sizeof cast);
  if (ok(sts) && cast != orv_cNCastId) *tid = cast;
  return sts;
}

}  // namespace

orv_tStatus gdh_GetObjectSize(orv_tOid oid, orv_tUInt32* size) {
  return get_property(oid, vol_mTrans_none, size, [](const gdb_sObject& object) { return object.g.size; });
}

orv_tStatus gdh_GetDynamicAttrSize(orv_tOid oid, const char* name, orv_tUInt32* size) {
  if (size == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (name == nullptr || *name == '\0' || !cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return GDH__BADNAME;

  const db::ScopeLock lock;
  gdb_sObject* object = find_object(&sts, oid, vol_mTrans_none);
  if (object == nullptr) return sts;

  *size = object->g.size;
  mvol_sAttribute attribute{};
  if (!mvol_AnameToAttribute(&sts, &attribute, object->g.cid, &parsed, object)) return GDH__ATTRIBUTE;
  if (attribute.offs > *size) return GDH__SIZE;

  *size -= attribute.offs;
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetObjectClass(orv_tOid oid, orv_tCid* cid) {
  return get_property(oid, vol_mTrans_all, cid, [](const gdb_sObject& object) {
    const orv_tCid found = object.g.cid;
    if (is_cached(object)) find_class(nullptr, found, object.g.oid);
    return found;
  });
}

orv_tStatus gdh_GetAttrRefTid(const orv_sAttrRef* arp, orv_tTid* tid) {
  if (arp == nullptr || tid == nullptr) return GDH__BADARG;

  if ((arp->Flags & orv_mAttrRef_Object) && arp->Body != orv_cNCid) {
    *tid = arp->Body & ~kMaxBodyIndex;
    return GDH__SUCCESS;
  }
  if (arp->Offset == 0 && (arp->Body == orv_cNCid || arp->Size == 0)) return gdh_GetObjectClass(arp->Objid, tid);

  Declaration declared;
  orv_tStatus sts = get_declaration(*arp, declared);
  if (failed(sts)) return sts;

  *tid = declared.tid;
  if (declared.flags & orv_mAdef_castattr) sts = apply_cast(*arp, declared.flags, tid);
  if (failed(sts) || is_type(*tid) || declared.local) return sts;

  const db::ScopeLock lock;
  find_class(&sts, *tid, arp->Objid);
  return sts;
}

orv_tStatus gdh_GetObjectLocation(orv_tOid oid, orv_tBoolean* location) {
  return get_property(oid, vol_mTrans_all, location, is_local);
}

orv_tStatus gdh_GetObjectDLCount(orv_tOid oid, orv_tUInt32* count) {
  if (count == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  if (const gdb_sObject* object = find_native_object(&sts, oid, gdb_mLo_localKinds, vol_mTrans_all))
    *count = object->u.n.dlcount;
  return sts;
}

orv_tStatus gdh_IsAlias(orv_tOid oid, orv_tBoolean* is_alias) {
  return get_property(oid, vol_mTrans_none, is_alias,
                      [](const gdb_sObject& object) { return (object.g.flags & net_mGo_isAliasClient) != 0; });
}

orv_tStatus gdh_IsMountClean(orv_tOid oid, orv_tBoolean* is_mount_clean) {
  if (is_mount_clean == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* object = find_object(&sts, oid, vol_mTrans_none);
  if (object == nullptr) return sts;

  const bool owned = (object->l.flags & gdb_mLo_isOwned) != 0;
  *is_mount_clean = !owned || (object->u.n.flags & gdb_mNo_isMountClean) != 0;
  return owned ? sts : GDH__REMOTE;
}

orv_tStatus gdh_CheckLocalObject(orv_tOid oid) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  return touched(vol_OidToObject(&sts, oid, gdb_mLo_heldKinds, vol_mTrans_none, cvol_eHint_none)) ? GDH__SUCCESS : sts;
}

orv_tStatus gdh_GetSecurityInfo(orv_sSecurity* security) {
  orv_tAName name;
  orv_tStatus sts = gdh_ObjidToName(gdbroot->db->nod_oid, name, sizeof(orv_tOName), kFullName);
  if (failed(sts)) return sts;
  append_text(name, "-Security");

  orv_tOid oid;
  sts = gdh_NameToObjid(name, &oid);
  if (failed(sts)) return sts;

  orv_tCid cid;
  sts = gdh_GetObjectClass(oid, &cid);
  if (failed(sts)) return sts;
  if (cid != orv_eClass_Security) return GDH__NOSUCHOBJ;

  const orv_sAttrRef body = cdh_ObjidToAref(oid);
  return gdh_GetObjectInfoAttrref(&body, security, sizeof *security);
}
