// Object names, identity texts and the texts of attribute values.

#include <vector>

#include "base/attribute_value.h"
#include "base/cdh.h"
#include "base/name_parser.h"
#include "base/status.h"
#include "fuzz/input.h"

namespace {

void read_identities(const char* text) {
  orv_tRid rid;
  cdh_StringToSubid(text, &rid);
  cdh_StringToDlid(text, &rid);

  orv_sAttrRef aref;
  cdh_StringToAref(text, &aref);

  orv_tOid oid;
  orv_tOid again;
  if (orv::failed(cdh_StringToObjid(text, &oid))) return;
  // Identities are compared after the round trip, not texts, so the input need not be spelled as
  // cdh_ObjidToString writes it.
  fuzz::expect(orv::ok(cdh_StringToObjid(cdh_ObjidToString(oid, 1), &again)) && again == oid);
}

void read_value(orv_eType type, const std::string& text) {
  const std::size_t size = cdh_TypeToSize(type);
  // A type without a size of its own gets room for the text and its terminator: "abc" takes 4
  // bytes.
  std::vector<char> value(size != 0 ? size : text.size() + 1);
  if (orv::failed(cdh_StringToAttrValue(type, text.c_str(), value.data()))) return;

  // Short, so that long values meet the size limit. The result is not checked, as failing to fit
  // is no finding.
  char written[16];
  cdh_AttrValueToString(type, value.data(), written, sizeof written);
}

}  // namespace

void fuzz::run(orv::ByteView input) {
  const std::string text = as_text(input);

  orv_tStatus sts = 0;
  cdh_sParseName parsed;
  for (const orv_tOid parent : {orv_cNOid, orv_tOid{1, 1}}) {
    // A null result and a failed status must come together, with a parent or without.
    expect((cdh_ParseName(&sts, &parsed, parent, text.c_str(), 0) != nullptr) == orv::ok(sts));
  }

  read_identities(text.c_str());
  for (orv_tTid type = orv_eType_Boolean; type < orv_eType_; ++type) read_value(static_cast<orv_eType>(type), text);
}
