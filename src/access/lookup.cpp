#include "access/lookup.h"

#include <cstddef>
#include <cstring>

#include "base/status.h"
#include "db/remote.h"
#include "remote/cvolc.h"

namespace orv::access {
namespace {

/// As `attribute = {}`, but its name, a text, loses only its first character: a read by name would spend more on
/// clearing the 200 bytes of a name that it never writes than on the rest of the record. The pointers and the numbers
/// are cleared apart, since each part takes a few stores where the whole would take a slower string instruction.
void clear(mvol_sAttribute& attribute) {
  std::memset(&attribute, 0, offsetof(mvol_sAttribute, aix));
  std::memset(&attribute.aix, 0, offsetof(mvol_sAttribute, name) - offsetof(mvol_sAttribute, aix));
  attribute.name[0] = '\0';
  attribute.name_is_cut = false;
}

// The two spans cleared above end at the name, so every other field but its flag must lie before it.
static_assert(offsetof(mvol_sAttribute, aix) < offsetof(mvol_sAttribute, name) &&
              offsetof(mvol_sAttribute, name_is_cut) == offsetof(mvol_sAttribute, name) + sizeof(orv_tOName) &&
              sizeof(mvol_sAttribute) - offsetof(mvol_sAttribute, name_is_cut) - sizeof(bool) <
                  alignof(mvol_sAttribute));

}  // namespace

gdb_sObject* touched(gdb_sObject* object) {
  if (object != nullptr && is_cached(*object)) cvolc_TouchObject(object);
  return object;
}

gdb_sObject* find_object(orv_tStatus* sts, orv_tOid oid, vol_mTrans trans, cvol_eHint hint) {
  return touched(vol_OidToObject(sts, oid, gdb_mLo_allKinds, trans, hint));
}

gdb_sObject* find_native_object(orv_tStatus* sts, orv_tOid oid, gdb_mLo kinds, vol_mTrans trans) {
  gdb_sObject* object = vol_OidToObject(sts, oid, kinds, trans, cvol_eHint_none);

  // An untranslated alias or mount object passes any mask, even as a cached copy.
  if (object != nullptr && !is_native(*object)) return report(sts, GDH__BADOBJTYPE, nullptr);
  return object;
}

orv_tStatus find_attribute(mvol_sAttribute& attribute, cdh_sParseName& name) {
  orv_tStatus sts = GDH__SUCCESS;
  clear(attribute);
  if (vol_NameToAttribute(&sts, &attribute, &name, gdb_mLo_allKinds, vol_mTrans_all)) touched(attribute.op);
  return sts;
}

orv_tStatus find_attribute(mvol_sAttribute& attribute, const orv_sAttrRef& aref) {
  orv_tStatus sts = GDH__SUCCESS;
  clear(attribute);
  if (vol_ArefToAttribute(&sts, &attribute, &aref, gdb_mLo_allKinds, vol_mTrans_all)) touched(attribute.op);
  return sts;
}

gdb_sClass* find_class(orv_tStatus* sts, orv_tCid cid, orv_tOid user) {
  if (gdb_sClass* known = db::class_by_id(sts, cid)) return known;

  orv_tStatus fetch_sts = GDH__SUCCESS;
  gdb_sObject* object = find_object(&fetch_sts, user, vol_mTrans_all);
  if (object != nullptr && is_cached(*object)) cmvolc_GetNonExistingClass(&fetch_sts, object, cid);

  if (gdb_sClass* fetched = db::class_by_id(sts, cid)) return fetched;
  return report(sts, GDH__NOSUCHCLASS, nullptr);
}

}  // namespace orv::access
