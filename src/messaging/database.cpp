// Creation, mapping and removal of the message system's database.
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/clock.h"
#include "base/errh.h"
#include "base/text.h"
#include "messaging/lists.h"
#include "threads/sync.h"

using namespace orv;
using namespace orv::messaging;

qdb_sLocal* qdb = nullptr;

namespace {

constexpr char kLockFile[] = "orv_qdb_lock";
constexpr char kPoolFile[] = "orv_qpool";
constexpr char kDirectoryFile[] = "orv_qdb";

constexpr orv_tUInt64 kLeastPoolSize = 600000;
constexpr orv_tUInt32 kBasePort = 55000;

/// What `qdb` points at. It has no destructor, because other threads may still use it while the process exits.
qdb_sLocal handle;

orv_tStatus open_handle() {
  qdb = &handle;
  qdb->my_pid = getpid();

  if (!shm::make_node_path(qdb->db_lock_path, kLockFile) || !shm::make_node_path(qdb->pool_path, kPoolFile) ||
      !shm::make_node_path(qdb->db_path, kDirectoryFile))
    return QCOM__BADARG;

  if (const orv_tStatus sts = sync_MutexInit(&qdb->thread_lock.mutex); failed(sts)) return sts;
  return sync_CondInit(&qdb->thread_lock.cond);
}

/// Gives the finished handle, or drops a half-built one.
qdb_sLocal* conclude(orv_tStatus* status, orv_tStatus sts) {
  if (failed(sts)) drop_handle();
  return report(status, sts, qdb);
}

/// The section holds nothing: it gives the semaphore its key. True if this call created it.
bool attach_lock_section(sect_mFlags flags, const char* failure) {
  orv_tStatus sts = sect_cSuccess;
  orv_tBoolean created = false;
  if (sect_Alloc(&sts, &created, &qdb->lock, sizeof(sect_sMutex), qdb->db_lock_path, flags) == nullptr)
    kQdb.bugcheck(sts, failure);
  return created;
}

void attach_directory() {
  orv_tStatus sts = QCOM__SUCCESS;
  qdb->g = static_cast<qdb_sGlobal*>(pool_AllocNamedSegment(&sts, &qdb->pool, sizeof(qdb_sGlobal), qdb->db_path));
  if (qdb->g == nullptr) kQdb.bugcheck(sts, "database directory");
}

void attach_table(hash_sTable& table, hash_sGtable& shared, const char* failure) {
  orv_tStatus sts = QCOM__SUCCESS;
  if (hash_Create(&sts, &qdb->pool, &table, &shared) == nullptr) kQdb.bugcheck(sts, failure);
}

/// Gives this process its application index and its view of the tables.
void join_database() {
  qdb_AssumeLocked();
  qdb_sGlobal& g = *qdb->g;

  qdb->my_nid = g.nid;
  qdb->my_aix = ++g.aid.aix;
  qdb->my_aid = {qdb->my_aix, g.nid};

  attach_table(qdb->nid_ht, g.nid_ht, "initiating nid hash table");
  attach_table(qdb->qix_ht, g.qix_ht, "initiating qix hash table");
  attach_table(qdb->aix_ht, g.aix_ht, "initiating aix hash table");
  attach_table(qdb->pid_ht, g.pid_ht, "initiating pid hash table");
}

qdb_sInit raised_to_minima(qdb_sInit init) {
  init.nodes = std::max(init.nodes, 10U);
  init.queues = std::max(init.queues, 50U);
  init.appls = std::max(init.appls, 20U);
  init.sbufs = std::max(init.sbufs, 200U);
  init.size_sbuf = std::max(init.size_sbuf, 500U);
  init.mbufs = std::max(init.mbufs, 500U);
  init.size_mbuf = std::max(init.size_mbuf, 1000U);
  init.lbufs = std::max(init.lbufs, 10U);
  init.size_lbuf = std::max(init.size_lbuf, 30000U);

  const orv_tUInt64 records =
      init.nodes * sizeof(qdb_sNode) + init.queues * sizeof(qdb_sQue) + init.appls * sizeof(qdb_sAppl);
  init.pool_isize = std::clamp<orv_tUInt64>(records, kLeastPoolSize, std::numeric_limits<orv_tUInt32>::max());
  init.pool_esize = init.pool_isize / 2;
  return init;
}

void create_pool(const qdb_sInit& init) {
  errh_Info("Qcom pool isize : %d, esize: %d", init.pool_isize, init.pool_esize);

  orv_tStatus sts = QCOM__SUCCESS;
  if (pool_Create(&sts, &qdb->pool, qdb->pool_path, init.pool_isize, init.pool_esize) == nullptr)
    kQdb.bugcheck(sts, "initating pool");
}

void fill_directory(qdb_sGlobal& g, const qdb_sInit& init) {
  g.version = qdb_cVersion;
  g.eval_init = init;
  g.nid = init.nid;
  g.bus = init.bus != 0 ? init.bus : 1;
  g.qid = {1, (init.nid & 0x00FFFFFF) | 0x82000000};
  g.qid_import = {qdb_cQimport.qix, init.nid};
  g.qid_export = {qdb_cQexport.qix, init.nid};
  g.tmo_export = 10000;
  g.qmon_sleep = 1;
  init_links({&g.node_lh, &g.appl_lh});

  hash_Init(&g.qix_ht, init.queues, sizeof(qcom_tQix), sizeof(qdb_sQue), offsetof(qdb_sQue, qix),
            offsetof(qdb_sQue, qix_htl), hash_eKey_qix);
  hash_Init(&g.nid_ht, init.nodes, sizeof(orv_tNodeId), sizeof(qdb_sNode), offsetof(qdb_sNode, nid),
            offsetof(qdb_sNode, nid_htl), hash_eKey_nid);
  hash_Init(&g.pid_ht, init.appls, sizeof(pid_t), sizeof(qdb_sAppl), offsetof(qdb_sAppl, pid),
            offsetof(qdb_sAppl, pid_htl), hash_eKey_pid);
  hash_Init(&g.aix_ht, init.appls, sizeof(qcom_tAix), sizeof(qdb_sAppl), offsetof(qdb_sAppl, aid.aix),
            offsetof(qdb_sAppl, aix_htl), hash_eKey_int32);
}

qdb_sNode* add_own_node() {
  orv_tStatus sts = QCOM__SUCCESS;
  qdb_sNode* node = qdb_AddNode(&sts, qdb->g->nid, qdb_mAdd_failIfAdded);
  if (node == nullptr) kQdb.bugcheck(sts, "creating local node");

  qdb_Platform(node);
  node->sa.sin_family = AF_INET;
  node->sa.sin_addr.s_addr = htonl(INADDR_ANY);
  node->sa.sin_port = htons(static_cast<orv_tUInt16>(kBasePort + qdb->g->bus));
  node->link[0].birth = static_cast<orv_tUInt32>(wall_now().tv_sec);
  return node;
}

/// If the own node has no identity, its record serves for both.
qdb_sNode* add_unknown_node() {
  orv_tStatus sts = QCOM__SUCCESS;
  qdb_sNode* node = qdb_AddNode(&sts, orv_cNNodeId, 0);
  if (node == nullptr) kQdb.bugcheck(sts, "creating the unknown node");

  copy_text(node->nidstr, "*** 0.0.0.0 ***");
  copy_text(node->link[0].name, "******");
  return node;
}

orv_tStatus create_database(const qdb_sInit& init) {
  if (const orv_tStatus sts = open_handle(); failed(sts)) return sts;

  if (!attach_lock_section(sect_mFlags_Create, "creating db lock"))
    kQdb.bugcheck(QCOM__WEIRD, "db lock was allready created");
  create_pool(init);
  attach_directory();
  sect_InitLock(nullptr, &qdb->lock, &qdb->g->lock);

  const ScopeLock lock;
  fill_directory(*qdb->g, init);
  join_database();
  qdb->my_node = add_own_node();
  qdb->no_node = add_unknown_node();
  qdb->g->up = true;
  return QCOM__SUCCESS;
}

/// False if the creator has not got that far.
bool attach_pool() {
  if (!shm::section_exists(qdb->pool_path)) return false;

  orv_tStatus sts = QCOM__SUCCESS;
  if (pool_Create(&sts, &qdb->pool, qdb->pool_path, 0, 0) != nullptr) return true;
  if (sts != POOL__NOTCREATED) kQdb.bugcheck(sts, "initating pool");
  return false;
}

/// The lock is in the directory, so a process that does not find it may not add one to the pool.
bool pool_has_directory() {
  return std::ranges::any_of(qdb->pool.gphp->seg, [](const pool_sGsegment& segment) {
    return segment.type == pool_eSegType_named && text_of(segment.name) == qdb->db_path;
  });
}

orv_tStatus map_database() {
  if (const orv_tStatus sts = open_handle(); failed(sts)) return sts;

  if (attach_lock_section(0, "mapping db lock")) kQdb.bugcheck(QCOM__WEIRD, "db lock was not created");
  if (!attach_pool() || !pool_has_directory()) return QCOM__REVLEVEL;
  attach_directory();
  if (!shm::is_initialized(qdb->g->lock)) return QCOM__REVLEVEL;

  const ScopeLock lock;
  if (qdb->g->version != qdb_cVersion) return QCOM__REVLEVEL;

  join_database();
  qdb->my_node = shm::search<qdb_sNode>(&qdb->nid_ht, qdb->my_nid);
  qdb->no_node = shm::search<qdb_sNode>(&qdb->nid_ht, orv_cNNodeId);
  qdb->exportque = export_queue();
  return QCOM__SUCCESS;
}

void remove_database(const char* pool_path, const char* lock_path) {
  shm::remove_pool(pool_path);
  shm::remove_section(shm::anchor_of(lock_path).c_str());
}

void detach(sect_sHead& section) {
  if (section.flags & sect_mHead_mapped) shm::detach_section(section);
}

}  // namespace

qdb_sLocal* qdb_CreateDb(orv_tStatus* status, const qdb_sInit* ip) {
  if (qdb != nullptr) return report(status, QDB__ALRCRE, qdb);
  return conclude(status, create_database(raised_to_minima(ip != nullptr ? *ip : qdb_sInit{})));
}

qdb_sLocal* qdb_MapDb(orv_tStatus* status) {
  if (qdb != nullptr) return report(status, QDB__ALRMAP, qdb);
  return conclude(status, map_database());
}

void qdb_UnlinkDb() {
  if (qdb != nullptr) return remove_database(qdb->pool_path, qdb->db_lock_path);

  orv_tFileName pool_path;
  orv_tFileName lock_path;
  if (shm::make_node_path(pool_path, kPoolFile) && shm::make_node_path(lock_path, kLockFile))
    remove_database(pool_path, lock_path);
}

void qdb_DumpPool() {
  qdb_AssumeLocked();
  pool_Dump(nullptr, &qdb->pool);
}

void orv::messaging::drop_handle() {
  qdb = nullptr;

  for (pool_sSegment& segment : handle.pool.seg) detach(segment.sect);
  detach(handle.pool.sect);
  detach(handle.lock);
  std::memset(&handle, 0, sizeof handle);
}
