// Where the data of a read or a write lie: at an address, or on another node. Not for use outside the access API.
#pragma once

#include "base/name_parser.h"
#include "db/gdb.h"
#include "db/mvol.h"
#include "remote/cmvolc.h"

namespace orv::access {

/// Data as the caller gave them: by name or by reference.
struct Wanted {
  cdh_sParseName* name = nullptr;
  const orv_sAttrRef* aref = nullptr;
};

enum class Intent { kRead, kWrite };

/// Serves one read or write. Lives inside a `db::ScopeLock`, whose node-wide lock it releases around each request.
class Location {
 public:
  orv_tStatus find(const Wanted& wanted, Intent intent);

  /// After a successful `find`: copy at most `size` bytes.
  orv_tStatus read(void* buffer, orv_tUInt32 size);
  orv_tStatus write(const void* buffer, orv_tUInt32 size);

 private:
  orv_tStatus resolve(const Wanted& wanted, Intent intent);
  orv_tStatus find_owner(const Wanted& wanted);
  orv_tStatus pin_owners_version(orv_tBoolean* fetched);
  orv_tStatus translate_reference(const Wanted& wanted);

  const orv_sAttrRef* owners_aref() const { return version_.get() != nullptr ? &owners_aref_ : nullptr; }

  mvol_sAttribute attribute_;
  void* address_ = nullptr;  ///< Null for another node's data, which the members below describe.

  gdb_sNode* owner_ = nullptr;
  orv_sAttrRef aref_{};
  remote::ClassPin version_;  ///< The owner's version of the class, if it differs from this node's.
  orv_sAttrRef owners_aref_{};
  orv_tUInt32 owners_index_ = mvol_cNoIndex;
};

}  // namespace orv::access
