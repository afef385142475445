// Making the records that live as long as the database: volumes, nodes, classes and servers.
#include <algorithm>
#include <limits>

#include "base/cdh.h"
#include "db/internal.h"

using namespace orv;
using namespace orv::db;

namespace {

// Finds or creates the shared records of volumes, classes, mount servers, alias servers and nodes
// by key, under the database lock. Each adder passes its table and a function that fills a new
// record to one common template, which searches, allocates, fills and then inserts. A new record
// thus ends up both in a hash table and in a list of the database root. A class record can also be
// replaced by one with room for more attributes.
constexpr Module kModule{"rt_gdb"};

constexpr orv_tUInt32 kNodeCacheLimit = 200;

/// The record with `key`, or a new one. `fill` gives a new record its key and links it everywhere but in `table`.
template <class Record, class Key>
Record* find_or_add(orv_tStatus* sts, hash_sTable* table, const Key& key, gdb_mAdd flags, const char* step, auto fill) {
  require_lock(kModule);

  // A known key is an error only with `gdb_mAdd_onlyNew`; otherwise the caller gets the existing
  // record with GDB__ALRADD, and `fill` does not run on it.
  if (auto* known = shm::search<Record>(table, key)) {
    if (flags & gdb_mAdd_onlyNew) return report(sts, GDB__DUPLADD, nullptr);
    return report(sts, GDB__ALRADD, known);
  }

  auto* record = shm::allocate<Record>(sts, gdbroot->pool);
  if (record == nullptr) return nullptr;

  // The record must have its key before the insertion, since the table files it by that key.
  fill(*record);
  if (hash_Insert(sts, table, record) == nullptr) kModule.bugcheck(GDH__WEIRD, step);
  return record;
}

}  // namespace

gdb_sVolume* gdb_AddVolume(orv_tStatus* sts, orv_tVid vid, gdb_mAdd flags) {
  return find_or_add<gdb_sVolume>(sts, gdbroot->vid_ht, vid, flags, "adding new volume", [vid](gdb_sVolume& volume) {
    volume.g.vid = vid;
    volume.g.oid.vid = vid;

    gdb_sLvolume& l = volume.l;
    init_links(l.vid_htl, l.vn_htl, l.vol_ll, l.own_ll, l.obj_lh, l.volms_lh);
    push_back(gdbroot->db->vol_lh, l.vol_ll);
    // The table flag is set shortly before the insertion itself, which either succeeds or ends in
    // a bugcheck.
    l.flags = gdb_mLv_inVidTable | gdb_mLv_inVolList;
  });
}

gdb_sClass* gdb_AddClass(orv_tStatus* sts, orv_tCid cid, gdb_mAdd flags) {
  return find_or_add<gdb_sClass>(sts, gdbroot->cid_ht, cid, flags, "adding new class", [cid](gdb_sClass& cp) {
    cp.cid = cid;
    init_links(cp.cid_htl, cp.cid_lh, cp.class_ll);
    push_back(gdbroot->db->class_lh, cp.class_ll);
  });
}

gdb_sMountServer* gdb_AddMountServer(orv_tStatus* sts, orv_tOid soid, gdb_mAdd flags) {
  require_lock(kModule);
  if (soid == orv_cNOid) return nullptr;

  const auto fill = [soid](gdb_sMountServer& server) {
    server.oid = soid;
    init_links(server.ms_htl, server.ms_ll, server.nodms_ll, server.volms_ll, server.cli_lh);
    push_back(gdbroot->db->ms_lh, server.ms_ll);
  };
  return find_or_add<gdb_sMountServer>(sts, gdbroot->ms_ht, soid, flags, "adding new mount server", fill);
}

gdb_sAliasServer* gdb_AddAliasServer(orv_tStatus* sts, orv_tOid soid, gdb_mAdd flags) {
  require_lock(kModule);
  kModule.require(cdh_ObjidIsNotNull(soid), "cdh_ObjidIsNotNull(soid)");

  const auto fill = [soid](gdb_sAliasServer& server) {
    // The object must already be known here. Its flag is set only when the server record is new.
    gdb_sObject* object = object_by_id(nullptr, soid);
    if (object == nullptr) kModule.bugcheck(GDH__WEIRD, "getting alias server object");
    object->g.flags |= net_mGo_isAliasServer;

    server.oid = soid;
    init_links(server.as_htl, server.as_ll, server.cli_lh);
    push_back(gdbroot->db->as_lh, server.as_ll);
  };
  return find_or_add<gdb_sAliasServer>(sts, gdbroot->as_ht, soid, flags, "adding new alias server", fill);
}

gdb_sNode* gdb_AddNode(orv_tStatus* sts, orv_tNid nid, gdb_mAdd flags) {
  require_lock(kModule);
  if (gdb_sNode* known = node_by_id(nullptr, nid)) return known;

  return find_or_add<gdb_sNode>(sts, gdbroot->nid_ht, nid, flags, "adding new node", [nid](gdb_sNode& node) {
    node.nid = nid;
    node.buf_id = 1;
    node.cacheNode = {.lc_max = kNodeCacheLimit,
                      .flags = gdb_mCo_cacheNode,
                      .next = pool_Reference(nullptr, gdbroot->pool, &gdbroot->db->cacheCom)};

    // This has to follow the assignment to `cacheNode`, which would overwrite an initialized
    // `cacheNode.lh`.
    init_links(node.nid_htl, node.nod_ll, node.own_lh, node.ccvol_lh, node.nodms_lh, node.nodmo_lh, node.cacheNode.lh);
    init_links(node.subc_lh, node.nodsubs_lh, node.nodsubb_lh);
    init_links(node.sansAct_lh, node.sansUpd_lh, node.sancAdd_lh, node.sancRem_lh, node.sancAct_lh);
    push_back(gdbroot->db->nod_lh, node.nod_ll);
  });
}

// Moves a class to a new record and frees the old one, so callers must go on with the returned
// pointer. If the size is too big or the allocation fails, `cp` stays in place, still linked and
// valid.
gdb_sClass* gdb_ReAddClass(orv_tStatus* sts, gdb_sClass* cp, unsigned acount) {
  require_lock(kModule);

  // An `acount` of 0 gives the same size as 1, so there is room for at least one attribute.
  const std::size_t size = offsetof(gdb_sClass, attr) + std::max(acount, 1U) * sizeof(gdb_sAttribute);
  if (size > std::numeric_limits<orv_tUInt32>::max()) return report(sts, POOL__TOOBIG, nullptr);

  auto* moved = shm::allocate<gdb_sClass>(sts, gdbroot->pool, static_cast<orv_tUInt32>(size));
  if (moved == nullptr) return nullptr;

  *moved = *cp;
  // The copied links still hold the old record's neighbours and must be reset before the new
  // record is linked.
  init_links(moved->cid_htl, moved->cid_lh, moved->class_ll);

  // Both records have the same `cid`, so the old one leaves the table before the new one enters.
  hash_Remove(nullptr, gdbroot->cid_ht, cp);
  if (hash_Insert(sts, gdbroot->cid_ht, moved) == nullptr) kModule.bugcheck(GDH__WEIRD, "adding new class");

  unlink(cp->class_ll);
  push_front(gdbroot->db->class_lh, moved->class_ll);
  // The list headed by `cid_lh` goes over to the new record before the old head is freed.
  pool_Qmove(nullptr, gdbroot->pool, &cp->cid_lh, &moved->cid_lh);

  pool_Free(nullptr, gdbroot->pool, cp);
  return moved;
}
