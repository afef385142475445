// The directory's hash tables and its tree: their keys, and each process's handles of them.
#include <compare>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "db/internal.h"
#include "db/setup.h"

namespace orv::db {
namespace {

// Splits the setting up of the tables into what is done once for a new directory and what each
// process does for itself. `define_tables` writes capacities, record sizes and the offsets of keys
// and links into the shared part. `mapLocalDb` then makes the process's handles over that shared
// part and points the root at them, so it has to come after the definition. The tree's comparison
// function is supplied when the tree is opened, not when it is defined.
constexpr Module kModule{"rt_gdb"};

constexpr unsigned kCattRecordsPerBlock = 100;
// The record's type is not visible here, so its key and link are given as plain byte offsets. They
// must agree with the layout that the network handler uses, or the table would compare and
// overwrite the wrong bytes.
constexpr std::ptrdiff_t kSanServerKeyOffset = 8;
constexpr std::ptrdiff_t kSanServerLinkOffset = 16;

void open_tables(gdb_sLocal& root) {
  // Gives back the address of the handle, which lies inside `root` itself. The table pointers
  // therefore hold only while the root stays where it is; a copy's pointers would still lead into
  // the old one. A table that cannot be opened is a bugcheck that names the step, so no caller has
  // to test for null.
  const auto open = [&root](hash_sTable& handle, hash_sGtable& shared, const char* step) {
    orv_tStatus sts = GDB__SUCCESS;
    if (hash_Create(&sts, root.pool, &handle, &shared) == nullptr) kModule.bugcheck(sts, step);
    return &handle;
  };

  gdb_sLocal::Handles& h = root.h;
  gdb_sGlobal& db = *root.db;
  root.oid_ht = open(h.oid_ht, db.oid_ht, "initiating oid hash table");
  root.vid_ht = open(h.vid_ht, db.vid_ht, "initiating vid hash table");
  root.vn_ht = open(h.vn_ht, db.vn_ht, "initiating vn hash table");
  root.nid_ht = open(h.nid_ht, db.nid_ht, "initiating nid hash table");
  root.cid_ht = open(h.cid_ht, db.cid_ht, "initiating cid hash table");
  root.tid_ht = open(h.tid_ht, db.tid_ht, "initiating tid hash table");
  root.family_ht = open(h.family_ht, db.family_ht, "initiating family hash table");
  root.ms_ht = open(h.ms_ht, db.ms_ht, "initiating mount server hash table");
  root.as_ht = open(h.as_ht, db.as_ht, "initiating alias server hash table");
  root.subc_ht = open(h.subc_ht, db.subc_ht, "initiating subscription client hash table");
  root.subs_ht = open(h.subs_ht, db.subs_ht, "initiating subscription server hash table");
  root.sans_ht = open(h.sans_ht, db.sans_ht, "initiating subscribed alarm notification server hash table");
  root.ccvol_ht = open(h.ccvol_ht, db.ccvol_ht, "initiating cached class volume hash table");
  root.cclass_ht = open(h.cclass_ht, db.cclass_ht, "initiating cached class hash table");
  root.sc_ht = open(h.sc_ht, db.sc_ht, "initiating sub class object hash table");
}

void open_tree(gdb_sLocal& root) {
  orv_tStatus sts = GDB__SUCCESS;
  root.catt_tt = ptree_Create(&sts, root.pool, &root.h.catt_tt, &root.db->catt_tt, compCatt);
  if (root.catt_tt == nullptr) kModule.bugcheck(sts, "initiating class attribute tree table");
}

// Copies the key out of the record at the offset that the tree was defined with, which counts from
// the node's start. The tuple compares `subCid` first, then `hostCid`, then `idx`, so entries with
// the same `subCid` lie next to each other in the tree. Changing the order of the members would
// change the order of a tree that other processes share.
auto catt_order(const ptree_sTable& tree, const ptree_sNode* node) {
  gdb_sClassAttrKey key;
  std::memcpy(&key, reinterpret_cast<const char*>(node) + tree.g->keyOffset, sizeof key);
  return std::tuple{key.subCid, key.hostCid, key.idx};
}

}  // namespace

// Needs the final counts in `db.eval_init` and an open pool. The arguments after the count are the
// key's size, the record's size, the offsets of key and link, and how keys are compared. A
// record's key must not change while the record is in a table, or it can no longer be found there.
void define_tables(gdb_sLocal& root) {
  gdb_sGlobal& db = *root.db;
  const gdb_sInit& count = db.eval_init;

  // Subscription, reference and cached-volume keys are compared as object identities too, so their
  // types have to keep a matching layout.
  hash_Init(&db.subc_ht, count.subClients, sizeof(orv_tSubid), sizeof(sub_sClient),  //
            offsetof(sub_sClient, sid), offsetof(sub_sClient, subc_htl), hash_eKey_oid);
  hash_Init(&db.subs_ht, count.subServers, sizeof(orv_tSubid), sizeof(sub_sServer),  //
            offsetof(sub_sServer, sid), offsetof(sub_sServer, subs_htl), hash_eKey_oid);
  hash_Init(&db.sans_ht, count.sanServers, sizeof(orv_tRefId), kSanServerSize,  //
            kSanServerKeyOffset, kSanServerLinkOffset, hash_eKey_oid);
  hash_Init(&db.oid_ht, count.objects, sizeof(orv_tOid), sizeof(gdb_sObject),  //
            offsetof(gdb_sObject, g.oid), offsetof(gdb_sObject, l.oid_htl), hash_eKey_oid);
  hash_Init(&db.vid_ht, count.volumes, sizeof(orv_tVid), sizeof(gdb_sVolume),  //
            offsetof(gdb_sVolume, g.vid), offsetof(gdb_sVolume, l.vid_htl), hash_eKey_int32);
  hash_Init(&db.vn_ht, count.volumes, sizeof(cdh_sObjName), sizeof(gdb_sVolume),  //
            offsetof(gdb_sVolume, g.name), offsetof(gdb_sVolume, l.vn_htl), hash_eKey_objName);
  hash_Init(&db.cid_ht, count.classes, sizeof(orv_tCid), sizeof(gdb_sClass),  //
            offsetof(gdb_sClass, cid), offsetof(gdb_sClass, cid_htl), hash_eKey_int32);
  hash_Init(&db.nid_ht, count.nodes, sizeof(orv_tNid), sizeof(gdb_sNode),  //
            offsetof(gdb_sNode, nid), offsetof(gdb_sNode, nid_htl), hash_eKey_int32);
  // Objects are in this table and in `oid_ht` at once, which is why each has its own link in the
  // record. Volumes are entered twice in the same way, by identity and by name.
  hash_Init(&db.family_ht, count.objects, sizeof(cdh_sFamily), sizeof(gdb_sObject),  //
            offsetof(gdb_sObject, g.f), offsetof(gdb_sObject, l.family_htl), hash_eKey_family);
  hash_Init(&db.ms_ht, count.mountServers, sizeof(orv_tOid), sizeof(gdb_sMountServer),  //
            offsetof(gdb_sMountServer, oid), offsetof(gdb_sMountServer, ms_htl), hash_eKey_oid);
  hash_Init(&db.as_ht, count.aliasServers, sizeof(orv_tOid), sizeof(gdb_sAliasServer),  //
            offsetof(gdb_sAliasServer, oid), offsetof(gdb_sAliasServer, as_htl), hash_eKey_oid);
  hash_Init(&db.ccvol_ht, count.ccvolumes, sizeof(gdb_sCcVolKey), sizeof(gdb_sCclassVolume),  //
            offsetof(gdb_sCclassVolume, key), offsetof(gdb_sCclassVolume, ccvol_htl), hash_eKey_oid);
  // This key is compared byte by byte, so any padding in it must be set alike in the stored key
  // and in the one searched for.
  hash_Init(&db.cclass_ht, count.cclasses, sizeof(gdb_sCclassKey), sizeof(gdb_sCclass),  //
            offsetof(gdb_sCclass, key), offsetof(gdb_sCclass, cclass_htl), hash_eKey_memcmp);
  hash_Init(&db.sc_ht, count.scObjects, sizeof(orv_tOid), sizeof(gdb_sScObject),  //
            offsetof(gdb_sScObject, oid), offsetof(gdb_sScObject, sc_htl), hash_eKey_oid);

  // Unlike the hash tables, the tree is given the pool when it is defined.
  ptree_Init(root.pool, &db.catt_tt, sizeof(gdb_sClassAttrKey), offsetof(gdb_sClassAttr, key), sizeof(gdb_sClassAttr),
             kCattRecordsPerBlock);
}

orv_tStatus mapLocalDb(gdb_sLocal& root) {
  require_lock(kModule);
  // Comes before anything else is touched, because the offsets and sizes in a directory of another
  // version need not fit this program's records. Nothing has been made yet that would have to be
  // undone.
  if (root.db->version != gdb_cVersion) return GDH__REVLEVEL;

  // The function returns its error number instead of setting `errno`, so the text is made from the
  // result. Default attributes give a mutex for the threads of this process only; between
  // processes the database lock is what counts.
  if (const int error = pthread_mutex_init(&root.thread_lock, nullptr); error != 0) {
    std::fprintf(stderr, "mapLocalDb: pthread_mutex_init, %s\n", std::strerror(error));
    return GDB__MUTEXINIT;
  }

  open_tables(root);
  open_tree(root);
  return GDB__SUCCESS;
}

}  // namespace orv::db

// The tree's ordering, as -1, 0 or 1. With keys written as (subCid, hostCid, idx), (5, 9, 2) comes
// before (5, 10, 0), because `hostCid` decides before `idx` is looked at. Zero means that all
// three parts are equal.
int compCatt(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y) {
  const auto order = orv::db::catt_order(*tp, x) <=> orv::db::catt_order(*tp, y);
  if (std::is_eq(order)) return 0;
  return std::is_lt(order) ? -1 : 1;
}
