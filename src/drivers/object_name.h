// The names by which the drivers' Init lines give their objects.
#pragma once

#include <string>
#include <string_view>

#include "access/gdh.h"
#include "access/names.h"

namespace orv::drivers {

/// An object's name without its volume; `otherwise` if it has none. Takes the database lock.
inline std::string path_name(orv_tOid oid, std::string_view otherwise) {
  orv_tOName name;
  return ok(gdh_ObjidToName(oid, name, sizeof name, access::kPathName)) ? std::string(name) : std::string(otherwise);
}

}  // namespace orv::drivers
