// Creating the database, which the node's init process does once.
#include "base/cdh.h"
#include "base/text.h"
#include "db/internal.h"
#include "db/setup.h"

using namespace orv;
using namespace orv::db;

namespace {

// Builds a new database in a fixed order: the lock section, the pools, then directory, tables and
// first records under the lock. The root is the shared thread through these steps. A failure in
// the lock section or in the first records is a bugcheck, while a failed mapping comes back as a
// status and the root is discarded.
constexpr Module kModule{"rt_gdb"};

void create_lock_section(gdb_sLocal& root) {
  // Starts as an error so that a failed build_paths, which skips the allocation, still gives the
  // bugcheck a failure to report.
  orv_tStatus sts = sect_cError;
  orv_tBoolean created = false;
  if (build_paths(root))
    root.lock = sect_Alloc(&sts, &created, &root.h.lock, kLockSectionSize, root.db_lock_path, sect_mFlags_Create);

  if (root.lock == nullptr) kModule.bugcheck(sts, "creating database lock");
  if (!created) kModule.bugcheck(GDH__WEIRD, "database lock was allready created");
}

/// What a counter of identities of one kind starts from.
orv_tRid first_identity(orv_tNid nid, cdh_eVid3 kind) { return {1, (nid & 0xffffff) | orv_tNid{kind} << 24}; }

void fill_directory(gdb_sGlobal& db, const gdb_sInit& init) {
  db.version = gdb_cVersion;
  db.eval_init = init;

  db.nid = init.nid;
  db.vid = init.nid;
  db.nod_oid = init.nod_oid;
  db.vol_oid = {orv_cNOix, db.vid};

  db.subcid = first_identity(db.nid, cdh_eVid3_subid);
  db.sancid = first_identity(db.nid, cdh_eVid3_subid);
  // A node number of 0x01020304 contributes 0x020304, and the kind goes into the byte above.
  // dl_Cancel tests that kind before it searches.
  db.dlid = first_identity(db.nid, cdh_eVid3_dlid);

  db.tmotime = 10;
  db.tmolap = 100;

  init_links(db.vol_lh, db.nod_lh, db.dl_lh, db.ms_lh, db.as_lh, db.class_lh);
  init_links(db.subt_lh, db.subs_lh, db.subb_lh, db.subm_lh, db.tmonq_lh);
}

void add_own_records(gdb_sLocal& root) {
  orv_tStatus sts = GDB__SUCCESS;

  root.my_volume = gdb_AddVolume(&sts, root.db->vid, gdb_mAdd_onlyNew);
  if (root.my_volume == nullptr) kModule.bugcheck(sts, "creating root volume");

  // The null volume and the unknown node get real records, so both root pointers are valid from
  // here on.
  root.no_volume = gdb_AddVolume(&sts, orv_cNVid, gdb_mAdd_onlyNew);
  if (root.no_volume == nullptr) kModule.bugcheck(sts, "creating the null volume");

  root.my_node = gdb_AddNode(&sts, root.db->nid, gdb_mAdd_onlyNew);
  if (root.my_node == nullptr) kModule.bugcheck(sts, "creating local node");
  root.my_node->nod_oid = root.db->nod_oid;

  root.no_node = gdb_AddNode(&sts, orv_cNNid, gdb_mAdd_onlyNew);
  if (root.no_node == nullptr) kModule.bugcheck(sts, "creating the unknown node");
  copy_text(root.no_node->name, "******");
}

void create_cache(gdb_sGlobal& db) {
  // Only the address of cacheOld matters here, so the reference may be taken before the queue is
  // filled in.
  const pool_tRef old = pool_Reference(nullptr, gdbroot->pool, &db.cacheOld);
  db.cacheCom = {.lc_max = 2000, .flags = gdb_mCo_cacheCom, .next = old};
  db.cacheNew = {.lc_max = 400, .flags = gdb_mCo_cacheNew, .next = old};
  db.cachePend = {.lc_max = 100, .flags = gdb_mCo_cachePend};
  db.cacheOld = {.lc_max = 100, .flags = gdb_mCo_cacheOld};
  db.cacheFree = {.lc_max = db.eval_init.cvol_max, .lc_min = 100, .flags = gdb_mCo_cacheFree};
  db.cacheCclass = {.lc_max = 1000};
  // The assignments above overwrite each queue whole, its list head included, so the heads can
  // only be initialised after them.
  init_links(db.cacheCom.lh, db.cacheNew.lh, db.cachePend.lh, db.cacheOld.lh, db.cacheFree.lh, db.cacheCclass.lh);

  // The queue's own count drives the loop: with cvol_max at 500 it ends with 500 spare records and
  // lc at 500.
  for (; db.cacheFree.lc < db.cacheFree.lc_max; ++db.cacheFree.lc) {
    auto* spare = shm::allocate<gdb_sObject>(nullptr, gdbroot->pool);
    push_back(db.cacheFree.lh, spare->u.c.cache_ll);
    spare->u.c.flags = gdb_mCo_cacheFree;
  }
}

orv_tStatus populate(gdb_sLocal& root, const gdb_sInit& init) {
  // A process that gets the lock first finds no version yet, and is turned away.
  const Locked lock;
  fill_directory(*root.db, init);
  define_tables(root);
  if (const orv_tStatus sts = mapLocalDb(root); failed(sts)) return sts;

  add_own_records(root);
  // Sizes the free queue from eval_init, which fill_directory must have stored.
  create_cache(*root.db);
  return GDB__SUCCESS;
}

}  // namespace

gdb_sLocal* gdb_CreateDb(orv_tStatus* sts, gdb_sInit* ip) {
  kModule.require(sts != nullptr, "sts != NULL");

  gdb_sLocal& root = new_root();
  create_lock_section(root);
  evaluate_sizes(*ip);

  // Old pools go only after create_lock_section has shown that no other database holds the lock
  // section.
  shm::remove_pool(root.pool_path);
  shm::remove_pool(root.rtdb_path);
  open_pools(root, *ip);
  sect_InitLock(nullptr, root.lock, &root.db->lock);

  *sts = populate(root, *ip);
  return ok(*sts) ? &root : discard_root();
}
