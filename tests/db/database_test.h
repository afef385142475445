// The fixture of the database's own tests.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "base/msg.h"
#include "db/dl.h"
#include "db/dvol.h"
#include "db/vol.h"
#include "tests/support/child_process.h"
#include "tests/support/node_test.h"

namespace orv::db {

inline constexpr orv_tVid kRoot = standin::Description::kDefaultNode;
inline constexpr orv_tVid kDynamic = 0x00010201;
inline constexpr orv_tVid kSub = 0x00010202;
inline constexpr orv_tVid kForeign = 0x00010303;

inline constexpr cdh_mName kFullName =
    cdh_mName_volume | cdh_mName_path | cdh_mName_object | cdh_mName_attribute | cdh_mName_index;

using Names = std::vector<std::string>;

/// The node also has the dynamic volume "Dyn" and the sub-volume "Sub". The test holds the lock from `open` on.
class DatabaseTest : public test::NodeTest {
 protected:
  DatabaseTest();

  void open();

  /// Adds hierarchy objects to the description.
  void add_all(const Names& names);

  static cdh_sParseName parsed(const std::string& name);

  /// These leave their status in `sts`.
  gdb_sObject* find(const std::string& name, vol_mTrans trans = vol_mTrans_none, gdb_mLo kinds = gdb_mLo_allKinds);
  std::optional<mvol_sAttribute> resolve(const std::string& name);
  gdb_sObject* create(const std::string& name, orv_tOid oid = {}, orv_tCid cid = orv_eClass_PlantHier);

  /// Throws if there is no such object.
  gdb_sObject& object(const std::string& name);
  orv_tOid oid(const std::string& name) { return object(name).g.oid; }

  /// The full name, or "none" for null.
  static std::string name_of(const gdb_sObject* object);

  /// The names of the children, having checked that the ring, the list and the children's own links agree.
  static Names checked_children(const gdb_sObject& parent);

  /// The cached copy of an object of the other node's volume `kForeign`; index 0 is the volume object.
  gdb_sObject& cache(const char* name, orv_tOix oix, orv_tCid cid = orv_eClass_PlantHier);

  /// Items allocated in both pools.
  static orv_tUInt32 allocations();

  /// Runs `body` in a child, which must print `text` and end with `code`; a status is cut to an exit code.
  static void expect_death(const std::function<void()>& body, orv_tStatus code, const std::string& text);

  /// Starts a process that waits for the lock, and so runs `change` the next time that this one releases it.
  static test::ChildProcess on_next_release(const std::function<void()>& change);

  orv_tStatus sts = 0;
  std::optional<ScopeLock> lock;
};

/// Attaches a forked child as a process of its own, with mappings of its own.
gdb_sLocal* attach_anew(orv_tStatus* sts, qcom_sQid* qid = nullptr);

}  // namespace orv::db
