// The definition of a class as another node has sent it, and whether it is fit to become objects of this node.
#pragma once

#include <vector>

#include "db/gdb.h"

namespace orv::remote {

/// The index of the object "Class", under which a class volume keeps its classes.
inline constexpr orv_tOix kClassHierarchy = 1;

/// Its names are those that `received_name` makes.
struct ClassDefinition {
  orv_tCid cid;
  cdh_sObjName volume_name;
  net_sGclass head;
  std::vector<net_sGattribute> attributes;
};

/// With the database lock. Success if all the definition's objects can be made and linked. Else `GDH__SIZE` for a body
/// that is too small, `GDH__NOSUCHCLASS` if its volume is here but takes no classes, and `NET__XDRFAILED`.
orv_tStatus check_definition(const ClassDefinition& definition);

}  // namespace orv::remote
