// The lookup forms of an object's name.
#include "base/cdh.h"
#include "base/str.h"
#include "base/text.h"

using namespace orv;

// Does not fold case itself: `cdh_ObjName` passes the upper-case form, so names differing only in
// case share a key.
orv_tUInt32 cdh_PackName(const char* name) {
  NamePacker packer;
  for (; *name != '\0'; ++name) packer.add(*name);
  return packer.key();
}

cdh_sObjName* cdh_ObjName(cdh_sObjName* on, const char* name) {
  // Built apart from `*on`, so `name` may point into the record being overwritten.
  cdh_sObjName result{};
  copy_text(result.orig, {name, strnlen(name, sizeof result.orig - 1)});
  str_ToUpper(result.norm, result.orig);
  result.pack.key = cdh_PackName(result.norm);

  *on = result;
  return on;
}

cdh_sFamily* cdh_Family(cdh_sFamily* f, const char* name, orv_tOid poid) {
  cdh_ObjName(&f->name, name);
  f->poid = poid;
  return f;
}
