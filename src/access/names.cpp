/*
 * Translates both ways between the text of a name and the identities and references that the
 * database uses. Towards a name, identity_to_name builds the text under the lock in its own buffer
 * and copies it to the caller once the lock is released. Towards a reference, the text is parsed
 * and the parsed form is then resolved in the database. Steps from one reference to another go
 * through text as well: the full name is built, lengthened or cut, and parsed again.
 */
#include "access/names.h"

#include "access/lookup.h"
#include "access/results.h"
#include "base/status.h"
#include "base/text.h"

using namespace orv;
using namespace orv::access;

namespace {

using NameBuffer = char[512];

/// Under the lock.
orv_tStatus build_name(orv_tOid oid, cdh_mName type, NameBuffer& name) {
  orv_tStatus sts = GDH__SUCCESS;
  // Aliases are not followed here, so an alias gives its own name and not that of the object it
  // stands for.
  if (const gdb_sObject* object = find_object(&sts, oid, vol_mTrans_none))
    vol_ObjectToName(&sts, object, type, name, sizeof name);
  return sts;
}

/// Under the lock.
orv_tStatus build_name(const orv_sAttrRef& aref, cdh_mName type, NameBuffer& name) {
  mvol_sAttribute attribute;
  orv_tStatus sts = find_attribute(attribute, aref);
  if (ok(sts)) vol_AttributeToName(&sts, &attribute, type, name, sizeof name);
  return sts;
}

void build_id_string(orv_tOid oid, NameBuffer& name) { cdh_OidToString(name, sizeof name, oid, true); }
void build_id_string(const orv_sAttrRef& aref, NameBuffer& name) { cdh_ArefToString(name, sizeof name, &aref, true); }

// Serves object identities and attribute references alike, as build_name and build_id_string are
// overloaded for both. A failed lookup ends in its error or in the id string, as the fallback bits
// of type decide.
template <class Identity>
orv_tStatus identity_to_name(const Identity& identity, char* buffer, unsigned size, cdh_mName type) {
  // The default carries kStrictFallback, so a caller that passes 0 gets the error for a missing
  // object and no id string.
  if (type == 0) type = kPathName;

  NameBuffer name;
  orv_tStatus sts = GDH__SUCCESS;
  {
    const db::ScopeLock lock;
    sts = build_name(identity, type, name);
  }

  if (failed(sts)) {
    // An overflow is no failed lookup, so it is returned whatever the fallback. Nothing has been
    // written to the caller's buffer yet.
    if (sts == GDH__NAMEBUF || (type & cdh_mName_fallback) == kStrictFallback) return sts;
    build_id_string(identity, name);
    sts = GDH__SUCCESS;
  }
  return give_name(name, buffer, size, sts);
}

/// Under the lock: the full name of `aref`, for parsing again. One that overflows is too long for the parser as well.
orv_tStatus build_full_name(const orv_sAttrRef& aref, NameBuffer& name) {
  const orv_tStatus sts =
      (aref.Flags & orv_mAttrRef_Object) ? build_name(aref.Objid, kFullName, name) : build_name(aref, kFullName, name);
  return sts == GDH__NAMEBUF ? CDH__NAMELEN : sts;
}

/// Under the lock.
orv_tStatus parsed_name_to_aref(cdh_sParseName& parsed, orv_sAttrRef* aref) {
  mvol_sAttribute attribute;
  orv_tStatus sts = find_attribute(attribute, parsed);
  if (ok(sts)) mvol_AttributeToAref(&sts, &attribute, aref);
  return sts;
}

/// Under the lock.
orv_tStatus full_name_to_aref(const char* name, orv_sAttrRef* aref) {
  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return sts;
  return parsed_name_to_aref(parsed, aref);
}

/// Some attribute names, such as those with an index, parse only with their leading dot.
bool parse_attribute_name(const char* name, cdh_sParseName& parsed) {
  orv_tStatus sts = GDH__SUCCESS;
  // The name is tried as given first, since one that parses without a dot keeps its meaning of no
  // attribute part. Only if "Speed[3]" fails is ".Speed[3]" tried.
  if (cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return true;

  NameBuffer dotted = ".";
  return append_text(dotted, name) && cdh_ParseName(&sts, &parsed, orv_cNOid, dotted, 0);
}

}  // namespace

orv_tStatus gdh_ObjidToName(orv_tOid oid, char* namebuf, unsigned size, cdh_mName nametype) {
  if (namebuf == nullptr) return GDH__BADARG;
  // Refused before the lookup, so the null identity gives no id string, whichever fallback is
  // asked for.
  if (oid == orv_cNOid) return GDH__NOSUCHOBJ;

  return identity_to_name(oid, namebuf, size, nametype);
}

orv_tStatus gdh_AttrrefToName(const orv_sAttrRef* arp, char* name, unsigned size, cdh_mName nametype) {
  if (arp == nullptr || name == nullptr) return GDH__BADARG;
  if (arp->Flags & orv_mAttrRef_Object) return gdh_ObjidToName(arp->Objid, name, size, nametype);

  return identity_to_name(*arp, name, size, nametype);
}

orv_tStatus gdh_NameToObjid(const char* name, orv_tOid* oid) {
  if (name == nullptr || oid == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  // Parsing works on the text alone and comes before the lock, so a malformed name does not take
  // it.
  if (!cdh_ParseName(&sts, &parsed, orv_cNOid, name, 0)) return sts;

  const db::ScopeLock lock;
  if (const gdb_sObject* object = touched(vol_NameToObject(&sts, &parsed, gdb_mLo_allKinds, vol_mTrans_all)))
    *oid = object->g.oid;
  return sts;
}

orv_tStatus gdh_NameToAttrref(orv_tOid poid, const char* name, orv_sAttrRef* arp) {
  if (name == nullptr || arp == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  if (!cdh_ParseName(&sts, &parsed, poid, name, 0)) return sts;

  const db::ScopeLock lock;
  return parsed_name_to_aref(parsed, arp);
}

orv_tStatus gdh_ArefANameToAref(const orv_sAttrRef* arp, const char* aname, orv_sAttrRef* oarp) {
  const db::ScopeLock lock;
  NameBuffer name;
  if (const orv_tStatus sts = build_full_name(*arp, name); failed(sts)) return sts;
  // "V:Plant-Motor" and "Speed" become "V:Plant-Motor.Speed". Only text crosses from the first
  // lookup to the second, so no stale pointer is used if the lock was released meanwhile, and oarp
  // may equal arp because arp is not read again.
  if (!append_text(name, ".") || !append_text(name, aname)) return CDH__NAMELEN;

  return full_name_to_aref(name, oarp);
}

orv_tStatus gdh_AttrArefToObjectAref(const orv_sAttrRef* arp, orv_sAttrRef* oarp) {
  if (arp->Flags & orv_mAttrRef_Object) return GDH__NOATTR;

  const db::ScopeLock lock;
  NameBuffer name;
  if (const orv_tStatus sts = build_full_name(*arp, name); failed(sts)) return sts;

  // The last dot starts the innermost attribute, and its index goes with it:
  // "V:Plant-Motor.Drive.Speed[3]" becomes "V:Plant-Motor.Drive".
  char* last_dot = std::strrchr(name, '.');
  if (last_dot == nullptr) return GDH__NOATTR;
  *last_dot = '\0';
  return full_name_to_aref(name, oarp);
}

orv_tStatus gdh_ClassAttrToAttrref(orv_tCid cid, const char* name, orv_sAttrRef* arp) {
  if (arp == nullptr) return GDH__BADARG;

  const bool whole_body = name == nullptr || *name == '\0';
  cdh_sParseName parsed;
  // For the whole body parsed stays unset, which is why the call below then gets a null pointer
  // instead.
  if (!whole_body && !parse_attribute_name(name, parsed)) return GDH__BADNAME;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  mvol_sAttribute attribute{};
  if (mvol_AnameToAttribute(&sts, &attribute, cid, whole_body ? nullptr : &parsed, nullptr))
    mvol_AttributeToAref(&sts, &attribute, arp);
  return sts;
}

orv_tStatus gdh_ClassAttrrefToAttr(orv_tCid cid, const orv_sAttrRef* arp, char* name, int size) {
  if (arp == nullptr || name == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  mvol_sAttribute attribute{};
  if (!mvol_ArefToAttribute(&sts, &attribute, arp, cid)) return sts;
  if (attribute.adef == nullptr) return GDH__NOATTR;
  if (attribute.name_is_cut) return GDH__NAMEBUF;

  // A reference smaller than the array denotes one element. With 10 elements in 40 bytes, a size
  // of 4 gives a name with its index, such as "Speed[3]", while a size of 40 gives plain "Speed".
  const bool one_element = attribute.adef->Info.Elements > 1 && attribute.size < attribute.adef->Info.Size;
  if (!one_element) return give_name(attribute.name, name, size, sts);

  orv_tString256 indexed;
  format_text(indexed, "%s[%d]", attribute.name, static_cast<int>(attribute.idx));
  return give_name(indexed, name, size, sts);
}

orv_tStatus gdh_ClassNameToId(const char* name, orv_tCid* cid) {
  if (name == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  if (const gdb_sClass* found = mvol_NameToClass(&sts, name)) give(cid, found->cid);
  return sts;
}
