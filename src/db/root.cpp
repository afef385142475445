// The process's root: making it, attaching it to a database, and removing that database.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "base/errh.h"
#include "db/internal.h"
#include "db/setup.h"
#include "protocol/connect.h"

using namespace orv;
using namespace orv::db;

gdb_sLocal* gdbroot = nullptr;

namespace {

constexpr Module kModule{"rt_gdb"};

orv_tStatus attach_lock_section(gdb_sLocal& root) {
  orv_tStatus sts = sect_cError;
  orv_tBoolean created = false;
  if (build_paths(root)) root.lock = sect_Alloc(&sts, &created, &root.h.lock, kLockSectionSize, root.db_lock_path, 0);

  if (root.lock == nullptr) {
    errh_Fatal("Error mapping db lock\n%m", sts);
    return GDH__DBLOCK;
  }
  if (created) {
    sect_Free(&sts, root.lock);
    return GDH__RTNOTSTARTED;
  }
  return GDB__SUCCESS;
}

orv_tStatus connect(gdb_sLocal& root, const char* name) {
  orv_tStatus sts = GDB__SUCCESS;
  net_Connect(&sts, &root.my_aid, &root.my_qid, nullptr, name);
  if (ok(sts) && (root.my_qid.nid == orv_cNNid || root.my_qid.qix == 0)) return GDH__QCOM;
  return sts;
}

void find_own_records(gdb_sLocal& root) {
  root.my_volume = volume_by_id(nullptr, root.db->vid);
  root.no_volume = volume_by_id(nullptr, orv_cNVid);
  root.my_node = node_by_id(nullptr, root.db->nid);
  root.no_node = node_by_id(nullptr, orv_cNNid);
}

orv_tStatus attach(gdb_sLocal& root, const char* name) {
  if (const orv_tStatus sts = attach_lock_section(root); failed(sts)) return sts;

  // The files of a dead node lead to no pools, or to a zero-filled directory whose semaphore 0 is somebody else's.
  if (!shm::section_exists(root.pool_path) || !shm::section_exists(root.rtdb_path)) return GDH__REVLEVEL;
  open_pools(root, gdb_sInit{});
  if (!shm::is_initialized(root.db->lock)) return GDH__REVLEVEL;

  const Locked lock;
  if (const orv_tStatus sts = mapLocalDb(root); failed(sts)) return sts;
  if (const orv_tStatus sts = connect(root, name); failed(sts)) return sts;

  find_own_records(root);
  return GDB__SUCCESS;
}

void remove_shared_objects(const gdb_sLocal& root) {
  shm::remove_pool(root.pool_path);
  shm::remove_pool(root.rtdb_path);
  shm::remove_section(shm::anchor_of(root.db_lock_path).c_str());
}

}  // namespace

namespace orv::db {

gdb_sLocal& new_root() {
  // Only a process that makes one database after another has an earlier root here. Nothing but `gdbroot` leads to it.
  std::free(gdbroot);

  // The pool handles are large and mostly unused; pages from calloc cost nothing until they are touched.
  gdbroot = static_cast<gdb_sLocal*>(std::calloc(1, sizeof(gdb_sLocal)));
  if (gdbroot == nullptr) kModule.bugcheck(GDH__INSVIRMEM, "initiating local database");

  gdbroot->my_pid = getpid();
  return *gdbroot;
}

gdb_sLocal* discard_root() {
  std::free(std::exchange(gdbroot, nullptr));
  return nullptr;
}

bool build_paths(gdb_sLocal& root) {
  return shm::make_node_path(root.db_path, "orv_gdb") && shm::make_node_path(root.db_lock_path, "orv_db_lock") &&
         shm::make_node_path(root.pool_path, "orv_pool") && shm::make_node_path(root.rtdb_path, "orv_rtdb");
}

void open_pools(gdb_sLocal& root, const gdb_sInit& init) {
  orv_tStatus sts = GDB__SUCCESS;

  root.pool = pool_Create(&sts, &root.h.pool, root.pool_path, init.pool_isize, init.pool_esize);
  if (root.pool == nullptr) kModule.bugcheck(sts, "initating pool");

  root.rtdb = pool_Create(&sts, &root.h.rtdb, root.rtdb_path, init.rtdb_isize, init.rtdb_esize);
  if (root.rtdb == nullptr) kModule.bugcheck(sts, "initiating rtdb");

  root.db = static_cast<gdb_sGlobal*>(pool_AllocNamedSegment(&sts, root.pool, sizeof(gdb_sGlobal), root.db_path));
  if (root.db == nullptr) kModule.bugcheck(sts, "database directory");
}

}  // namespace orv::db

gdb_sLocal* gdb_MapDb(orv_tStatus* sts, qcom_sQid* qid, const char* name) {
  gdb_sLocal& root = new_root();
  if (qid != nullptr) root.my_qid = *qid;

  const orv_tStatus result = attach(root, name);
  report(sts, result);
  if (failed(result)) return discard_root();

  if (qid != nullptr) *qid = root.my_qid;
  return &root;
}

void gdb_UnlinkDb() {
  if (gdbroot != nullptr) return remove_shared_objects(*gdbroot);

  // Zeroed by calloc, as a root is, so that a heap too small for one leaves the files rather than ends the process.
  const std::unique_ptr<gdb_sLocal, void (*)(void*)> unattached(
      static_cast<gdb_sLocal*>(std::calloc(1, sizeof(gdb_sLocal))), std::free);
  if (unattached != nullptr && build_paths(*unattached)) remove_shared_objects(*unattached);
}

void gdb_BuildGlobalDatabase(orv_tOid /*systemobject*/, orv_tOid /*nodeobject*/) {}
