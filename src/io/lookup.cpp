/*
 * Turns database references into names and releases direct links. Log lines fall back to the
 * identity as text, so an object whose name cannot be looked up is still reported together with
 * the status that left it out.
 */
#include "io/lookup.h"

#include "base/cdh.h"
#include "base/errh.h"

namespace orv::io {

orv_tStatus full_name(const orv_sAttrRef& aref, std::string* name) {
  orv_tAName text;
  const orv_tStatus sts = gdh_AttrrefToName(&aref, text, sizeof text, access::kFullName);
  if (ok(sts)) *name = text;
  return sts;
}

std::string name_for_log(const orv_sAttrRef& aref) {
  std::string name;
  return ok(full_name(aref, &name)) ? name : cdh_AttrRefToString(&aref, 1);
}

void log_left_out(const orv_sAttrRef& aref, orv_tStatus sts) {
  errh_Error("IO init error: configuration incomplete at %s, %m", name_for_log(aref).c_str(), sts);
}

void drop_link(orv_tDlid dlid) {
  if (cdh_DlidIsNotNull(dlid)) gdh_DLUnrefObjectInfo(dlid);
}

}  // namespace orv::io
