// What the definitions say about one attribute.
#include "access/class_info.h"
#include "access/lookup.h"
#include "access/results.h"
#include "base/status.h"
#include "base/text.h"

using namespace orv;
using namespace orv::access;

// Takes the first route that applies: the reference, then the name within the class cid, then the
// full name. With a non-null arp, both aname and cid are ignored, and nothing is parsed.
orv_tStatus gdh_MDAttribute(orv_tCid cid, const orv_sAttrRef* arp, const char* aname, orv_tTid* tid, orv_tUInt32* size,
                            orv_tUInt32* offs, orv_tUInt32* elem) {
  if (arp == nullptr && aname == nullptr) return GDH__BADARG;

  orv_tStatus sts = GDH__SUCCESS;
  cdh_sParseName parsed;
  // Parsing comes before the lock, so a malformed name returns the parser's status without waiting
  // for the database.
  if (arp == nullptr && !cdh_ParseName(&sts, &parsed, orv_cNOid, aname, 0)) return sts;

  const db::ScopeLock lock;
  mvol_sAttribute attribute{};
  if (arp != nullptr) {
    sts = find_attribute(attribute, *arp);
  } else if (cid != orv_cNCid) {
    mvol_AnameToAttribute(&sts, &attribute, cid, &parsed, nullptr);
  } else {
    sts = find_attribute(attribute, parsed);
  }
  if (failed(sts)) return sts;

  // Outputs are filled only after the lookup has succeeded, so a failure leaves the caller's
  // variables as they were.
  give(tid, attribute.tid);
  give(size, attribute.size);
  give(offs, attribute.offs);
  give(elem, attribute.elem);
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetAttributeCharacteristics(const char* name, orv_tTid* tid, orv_tUInt32* size, orv_tUInt32* offs,
                                            orv_tUInt32* elem) {
  return gdh_MDAttribute(orv_cNCid, nullptr, name, tid, size, offs, elem);
}

orv_tStatus gdh_GetAttributeCharAttrref(const orv_sAttrRef* arp, orv_tTid* tid, orv_tUInt32* size, orv_tUInt32* offs,
                                        orv_tUInt32* elem) {
  return gdh_MDAttribute(orv_cNCid, arp, nullptr, tid, size, offs, elem);
}

orv_tStatus gdh_GetAttributeFlags(const orv_sAttrRef* arp, orv_mAdef* flags) {
  if (arp == nullptr || flags == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  mvol_sAttribute attribute;
  if (const orv_tStatus sts = find_attribute(attribute, *arp); failed(sts)) return sts;
  // A reference to a whole object resolves successfully but carries no attribute definition, so
  // this needs a test of its own beside the status.
  if (attribute.adef == nullptr) return GDH__NOATTR;

  *flags = attribute.adef->Info.Flags;
  return GDH__SUCCESS;
}

orv_tStatus gdh_GetAttrRefAdef(const orv_sAttrRef* arp, gdh_sAttrDef* attrdef) {
  if (arp == nullptr || attrdef == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  mvol_sAttribute attribute;
  if (failed(find_attribute(attribute, *arp)) || attribute.aop == nullptr) return GDH__ATTRIBUTE;

  copy_text(attrdef->attrName, text_of(attribute.aop->g.f.name.orig));
  attrdef->attrClass = attribute.aop->g.cid;
  // Only the name is copied. This pointer leads to the definition itself, so the caller must not
  // free it.
  attrdef->attr = reinterpret_cast<orv_uParDef*>(attribute.adef);
  return GDH__SUCCESS;
}
