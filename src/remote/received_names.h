// Names that another node has sent.
#pragma once

#include "base/cdh.h"
#include "base/text.h"

namespace orv::remote {

/// A name made fit for the tables here: terminated, and with the rest derived from its text.
inline cdh_sObjName received_name(const orv_tObjName& text) {
  orv_tObjName terminated;
  copy_text(terminated, text_of(text));

  cdh_sObjName name;
  return *cdh_ObjName(&name, terminated);
}

inline cdh_sFamily received_family(const cdh_sFamily& family) { return {received_name(family.name.orig), family.poid}; }

}  // namespace orv::remote
