// Stepping through the objects of a class, and finding a class by name.
#include "classes/identities.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

/// The object called `name` below one of the class hierarchies.
const gdb_sObject* find_in_hierarchies(cdh_sFamily name) {
  const gdb_sClass* hierarchies = class_by_id(nullptr, orv_eClass_ClassHier);
  if (hierarchies == nullptr) return nullptr;

  for (const gdb_sObject* hierarchy : objects_of(*hierarchies)) {
    // `name` is a copy, so its parent can be replaced for each hierarchy in turn; the first match
    // wins.
    name.poid = hierarchy->g.oid;
    if (const gdb_sObject* found = object_by_family(nullptr, name)) return found;
  }
  return nullptr;
}

}  // namespace

gdb_sObject* mvol_ClassList(orv_tStatus* sts, orv_tCid cid, orv_tOid oid, mvol_eList list) {
  const gdb_sObject* from = nullptr;
  if (oid != orv_cNOid) {
    from = vol_OidToObject(sts, oid, gdb_mLo_localKinds, vol_mTrans_none, cvol_eHint_none);
    if (from == nullptr) return nullptr;
    // A given object decides the class, and the caller's `cid` is then ignored. For an alias
    // client this is the alias class, whose list holds the object.
    cid = listed_class(*from);
  } else if (cid == orv_cNCid) {
    return report(sts, GDH__WEIRD, nullptr);
  }

  const gdb_sClass* cp = class_by_id(sts, cid);
  if (cp == nullptr) return report(sts, GDH__BADOBJTYPE, nullptr);

  const auto objects = objects_of(*cp);
  gdb_sObject* found = nullptr;
  // First and last work with a class alone; next and previous need an object to start from.
  if (list == mvol_eList_first) {
    found = objects.first();
  } else if (list == mvol_eList_last) {
    found = objects.last();
  } else if (from == nullptr || (list != mvol_eList_next && list != mvol_eList_prev)) {
    return report(sts, GDH__WEIRD, nullptr);
  } else if (is_listed(*from)) {
    // The link of an unlisted object leads nowhere, so it is not followed and the result is the
    // same as at the end of the list.
    found = list == mvol_eList_next ? objects.after(&from->u.n.cid_ll) : objects.before(&from->u.n.cid_ll);
  }

  if (found == nullptr) report(sts, GDH__NO_TYPE);
  return found;
}

gdb_sClass* mvol_NameToClass(orv_tStatus* sts, const char* name) {
  cdh_sParseName parsed;
  if (cdh_ParseName(sts, &parsed, orv_cNObjid, name, 0) == nullptr) return nullptr;

  // Accepts just one plain object name: a path of two objects, or a name with a parent, attribute
  // or index, is refused.
  if (parsed.nObject != 1 || (parsed.flags & (cdh_mName_parent | cdh_mName_attribute | cdh_mName_index)))
    return report(sts, GDH__BADOBJTYPE, nullptr);

  const gdb_sObject* definition = find_in_hierarchies(parsed.object[0]);
  // Other objects below a hierarchy can bear the name too; only a ClassDef has an identifier that
  // stands for a class.
  if (definition == nullptr || definition->g.cid != orv_eClass_ClassDef) return report(sts, GDH__BADOBJTYPE, nullptr);
  return class_by_id(sts, cdh_ClassObjidToId(definition->g.oid));
}
