// Fetching, pinning and trimming other nodes' versions of classes.
#include <algorithm>
#include <vector>

#include "base/bugcheck.h"
#include "base/errh.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "remote/attribute_pages.h"
#include "remote/cmvolc.h"
#include "remote/request.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_cmvolc"};

// The flag mirrors `lockCnt`: cmvolc_LockClass sets it with the first pin and cmvolc_UnlockClass
// clears it with the last.
bool is_pinned(const gdb_sCclass& record) { return (record.flags & gdb_mCclass_cacheLock) != 0; }

// Gives what the node `nid` has reported about the volume of the class. Its `time` is the second
// half of a gdb_sCclassKey, so a record entered under an older time is no longer found once the
// node reports a new one.
gdb_sCclassVolume* find_class_volume(orv_tStatus* sts, orv_tNid nid, orv_tCid cid) {
  return shm::search<gdb_sCclassVolume>(gdbroot->ccvol_ht, gdb_sCcVolKey{nid, class_volume(cid)}, sts);
}

/// A version of a class, on its way into the cache.
struct Version {
  // Stays true until a page with another layout arrives, so a Version built from a time alone
  // stands for "same as ours".
  bool equal = true;
  orv_tTime time;
  orv_tUInt32 size = 0;
  std::vector<net_sCattribute> attributes;

  // Fills in the layout from this node's own class, which spares a request for attributes that are
  // known to be the same.
  void copy_layout(const gdb_sClass& own) {
    size = own.size;
    for (const gdb_sAttribute& attribute : db::attributes_of(own)) {
      // For an attribute that is itself of a class, the type field carries the class id instead of
      // the basic type.
      const orv_eType type =
          db::is_of_class_type(attribute.flags, attribute.tid) ? static_cast<orv_eType>(attribute.tid) : attribute.type;
      attributes.push_back(
          {attribute.aix, attribute.flags, type, attribute.offs, attribute.size, attribute.elem, attribute.moffset});
    }
  }
};

/// Asks the node `nid` for its version of a class, unless that is the one of `version.time`.
orv_tStatus fetch_version(orv_tNid nid, orv_tCid cid, Version& version) {
  // The database lock is released until this function returns, so that other processes can work
  // during the requests. Whatever the caller looked up before may have changed or gone by then.
  const db::Unlocked unlocked;
  // Taken before the loop because the first page overwrites `version.time`; later requests must
  // still send this node's own time.
  const net_sTime own_time = net_TimeToNetTime(&version.time);

  AttributePages<net_sCattribute> pages;
  while (!pages.is_complete()) {
    orv_tStatus sts;
    Request<net_sGetCclass> request(sts, net_eMsg_getCclass);
    if (!request) return sts;
    *request = {.ver = net_cVersion, .cid = cid, .time = own_time, .aidx = pages.next()};

    const auto page = request.send<net_sGetCclassR>(sts, {net_cProcHandler, nid}, net_eMsg_getCclassR);
    if (failed(sts)) return sts;
    // "Equal" makes sense only as the first answer. After a page of attributes it contradicts what
    // was already received, so the whole answer counts as malformed.
    if (page->equal) return pages.next() == 0 ? GDH__SUCCESS : NET__XDRFAILED;

    // Time and size come from the first page alone; later pages only add attributes.
    if (pages.next() == 0) version = {false, net_NetTimeToTime(&page->cclass.time), page->cclass.size};
    if (!pages.add(*page, page->cclass.acount)) return NET__XDRFAILED;
  }
  version.attributes = pages.attributes();
  return GDH__SUCCESS;
}

// Copies a version into the shared pool. The record is not yet in the hash table or the queue, so
// until linkCclass has run it can simply be freed.
gdb_sCclass* make_record(orv_tStatus& sts, const gdb_sCclassKey& key, const Version& version) {
  const std::size_t size = offsetof(gdb_sCclass, attr) + version.attributes.size() * sizeof(net_sCattribute);
  // The attributes trail the structure, so the size grows with their number. With none or few of
  // them the maximum still gives room for a whole gdb_sCclass.
  auto* record = shm::allocate<gdb_sCclass>(&sts, gdbroot->pool, std::max(size, sizeof(gdb_sCclass)));
  if (record == nullptr) return nullptr;

  record->key = key;
  record->time = version.time;
  record->flags = version.equal ? gdb_mCclass_equal : 0;
  record->size = version.size;
  record->acount = version.attributes.size();
  std::ranges::copy(version.attributes, record->attr);
  return record;
}

// The record must not be pinned, which both callers check first. It leaves the queue and the hash
// table before its memory goes back to the pool, so neither can lead to freed memory.
void deleteCclass(gdb_sCclass& record) {
  pool_Qremove(nullptr, gdbroot->pool, &record.cache_ll);
  --gdbroot->db->cacheCclass.lc;

  orv_tStatus sts;
  if (hash_Remove(&sts, gdbroot->cclass_ht, &record) == nullptr)
    kModule.bugcheck(sts, "Removing cached class from hash table");

  // The flags tell which of the two conversion tables exist; without its flag a reference must not
  // be freed.
  if (record.flags & gdb_mCclass_nrConv) pool_FreeReference(nullptr, gdbroot->pool, record.nrConv);
  if (record.flags & gdb_mCclass_rnConv) pool_FreeReference(nullptr, gdbroot->pool, record.rnConv);
  pool_Free(nullptr, gdbroot->pool, &record);
}

/// Deletes the oldest records that are not pinned, but never `newest`, which is at the head.
void trimQ(const gdb_sCclass& newest) {
  // Pinned records stay in the queue and count towards `lc`, so the queue can remain above
  // `lc_max` when too many are pinned. With a limit of 3, five records and the oldest pinned, that
  // one is passed over and the next two are deleted.
  const gdb_sTouchQ& queue = gdbroot->db->cacheCclass;
  const auto records = shm::members(gdbroot->pool, &queue.lh, &gdb_sCclass::cache_ll);

  for (gdb_sCclass* record = records.last(); queue.lc > queue.lc_max && record != &newest;) {
    // The walk from the tail must meet `newest` before it runs out of records; a null here means
    // that the queue is broken.
    if (record == nullptr) kModule.bugcheck(GDH__WEIRD, "trimQ, pool_Qitem failed");

    // Read before the deletion, since the link lies in the record that may be freed.
    gdb_sCclass* newer = records.before(&record->cache_ll);
    if (!is_pinned(*record)) deleteCclass(*record);
    record = newer;
  }
}

/// Enters `record` in the cache, or frees it and gives the one that another process entered first.
gdb_sCclass* linkCclass(gdb_sCclass* record) {
  errh_Info("linkClass");

  orv_tStatus sts;
  // A duplicate is expected, because the lock was released during the fetch. Any other failure
  // means damaged shared data.
  if (hash_Insert(&sts, gdbroot->cclass_ht, record) == nullptr) {
    if (sts != HASH__DUPLICATE) kModule.bugcheck(GDH__WEIRD, "inserting cached class");

    auto* first = shm::search<gdb_sCclass>(gdbroot->cclass_ht, record->key);
    if (first == nullptr) kModule.bugcheck(GDH__WEIRD, "couldn't find cached class");
    // The new record was never put in the queue, so `lc` needs no correction.
    pool_Free(nullptr, gdbroot->pool, record);
    cmvolc_TouchClass(first);
    return first;
  }

  gdb_sTouchQ& queue = gdbroot->db->cacheCclass;
  // Must start out empty, because cmvolc_UnlockClass insists on an empty list when the last pin
  // goes.
  pool_Qinit(nullptr, gdbroot->pool, &record->subc_lh);
  pool_QinsertSucc(nullptr, gdbroot->pool, &record->cache_ll, &queue.lh);
  ++queue.lc;
  trimQ(*record);

  errh_Info("linkClass, success\n");
  return record;
}

/// True for a record that says no more than that the versions are equal.
bool lacks_layout(const gdb_sCclass& record) {
  return (record.flags & gdb_mCclass_equal) && record.size == 0 && !is_pinned(record);
}

/// Caches `version`, with the layout of `own` if that is given and the versions are equal.
gdb_sCclass* enter(orv_tStatus& sts, const gdb_sCclassKey& key, Version version, const gdb_sClass* own) {
  if (own != nullptr && version.equal) version.copy_layout(*own);
  // Made before the old record is deleted, so a failed allocation leaves the cache unchanged.
  gdb_sCclass* record = make_record(sts, key, version);
  if (record == nullptr) return nullptr;

  auto* known = shm::search<gdb_sCclass>(gdbroot->cclass_ht, key);
  // The bare record has the same key. Left in place, it would make the insertion a duplicate, and
  // linkCclass would give back the record without attributes.
  if (own != nullptr && known != nullptr && lacks_layout(*known)) deleteCclass(*known);
  return linkCclass(record);
}

gdb_sCclass* fetch(orv_tStatus& sts, orv_tNid nid, const gdb_sCclassKey& key, orv_tTime own_time,
                   const gdb_sClass* own) {
  // Starts with the own time, which an "equal" answer leaves as it is. The cached record then
  // carries that time, and a later comparison by time finds the versions equal.
  Version version{.time = own_time};
  sts = fetch_version(nid, key.cid, version);
  if (failed(sts)) return nullptr;

  // Looked up again because the lock was released. If the node has reported another volume time
  // meanwhile, the answer can't be filed under `key`.
  const gdb_sCclassVolume* volume = find_class_volume(nullptr, nid, key.cid);
  if (volume == nullptr || volume->time != key.ccvoltime) return report(&sts, GDH__NOSUCHCLASS, nullptr);
  return enter(sts, key, std::move(version), own);
}

// Records the result in a cached copy, where has_equal_class reads it. The old equal bit is
// cleared first, so a class that has come to differ does not keep it.
void note_comparison(gdb_sObject& object, bool equal) {
  if (!(object.l.flags & gdb_mLo_isCached)) return;

  object.u.c.flags &= ~gdb_mCo_classEqual;
  object.u.c.flags |= gdb_mCo_classChecked | (equal ? gdb_mCo_classEqual : 0);
}

/// The owner's version of the class of an object; null with success if that is the own one.
gdb_sCclass* version_of_object(orv_tStatus& sts, const gdb_sNode& owner, const mvol_sAttribute& attribute,
                               orv_tBoolean& fetched) {
  gdb_sObject& object = *attribute.op;
  const gdb_sCclassVolume* volume = find_class_volume(nullptr, owner.nid, object.g.cid);
  if (owner.cclassSupport && volume == nullptr) return report(&sts, GDH__NOSUCHCLASS, nullptr);
  // A node that serves no classes is treated as having the same version. The line above has ruled
  // out a null `volume` for the other nodes, so the second test can follow the pointer.
  if (!owner.cclassSupport || volume->equalClasses) {
    note_comparison(object, true);
    return nullptr;
  }

  const gdb_sCclassKey key{.cid = object.g.cid, .ccvoltime = volume->time};
  const orv_tTime own_time = attribute.cop->u.n.time;
  if (auto* known = shm::search<gdb_sCclass>(gdbroot->cclass_ht, key)) {
    cmvolc_TouchClass(known);
    note_comparison(object, known->time == own_time);
    return known->time == own_time ? nullptr : known;
  }

  // Set before the request, since the lock is released even if the fetch fails. `object` is not
  // touched after this point, as it may have been evicted meanwhile.
  fetched = true;
  gdb_sCclass* record = fetch(sts, owner.nid, key, own_time, nullptr);
  return record != nullptr && (record->flags & gdb_mCclass_equal) ? nullptr : record;
}

/// The owner's version of a class, with its attributes even if they are the own ones.
gdb_sCclass* version_of_class(orv_tStatus& sts, const gdb_sNode& owner, const gdb_sClass& own, orv_tBoolean& fetched) {
  const gdb_sCclassVolume* volume = find_class_volume(nullptr, owner.nid, own.cid);
  const auto* definition = db::record_at<gdb_sObject>(own.cor);
  if (volume == nullptr || definition == nullptr) return report(&sts, GDH__NOSUCHCLASS, nullptr);

  const gdb_sCclassKey key{.cid = own.cid, .ccvoltime = volume->time};
  auto* known = shm::search<gdb_sCclass>(gdbroot->cclass_ht, key);
  if (known != nullptr && !lacks_layout(*known)) {
    cmvolc_TouchClass(known);
    return known;
  }
  // No request is needed: a bare record or the volume itself already says that the versions are
  // equal, so the layout is copied from `own`.
  if (known != nullptr || volume->equalClasses) return enter(sts, key, {.time = definition->u.n.time}, &own);

  fetched = true;
  return fetch(sts, owner.nid, key, definition->u.n.time, &own);
}

}  // namespace

gdb_sCclass* cmvolc_GetCachedClass(orv_tStatus* sts, const gdb_sNode* np, const gdb_sVolume*, mvol_sAttribute* ap,
                                   orv_tBoolean* equal, orv_tBoolean* fetched, gdb_sClass* cp) {
  db::require_lock(kModule);
  *fetched = false;

  // A version is copied to the heap whole before its record is made in the pool, so a short heap leaves the cache as
  // it was.
  orv_tStatus status = GDH__SUCCESS;
  const auto find_version = [&]() -> gdb_sCclass* {
    if (cp == nullptr) return version_of_object(status, *np, *ap, *fetched);
    return np->cclassSupport ? version_of_class(status, *np, *cp, *fetched) : nullptr;
  };
  gdb_sCclass* const version =
      unless_out_of_memory(find_version, [&status] { return report(&status, GDH__INSVIRMEM, nullptr); });

  *equal = version == nullptr && ok(status);
  return report(sts, status, version);
}

void cmvolc_LockClass(orv_tStatus* sts, gdb_sCclass* ccp) {
  db::require_lock(kModule);
  kModule.require(ccp != nullptr, "ccp != NULL");
  kModule.require(is_pinned(*ccp) || ccp->lockCnt == 0, "ccp->lockCnt == 0");

  // Comes before the flag is set, because cmvolc_TouchClass leaves pinned records where they are.
  cmvolc_TouchClass(ccp);
  if (ccp->lockCnt++ == 0) ccp->flags |= gdb_mCclass_cacheLock;
  report(sts, GDH__SUCCESS);
}

void cmvolc_UnlockClass(orv_tStatus* sts, gdb_sCclass* ccp) {
  db::require_lock(kModule);
  kModule.require(ccp != nullptr, "ccp != NULL");
  kModule.require(is_pinned(*ccp), "ccp->flags.b.cacheLock");
  kModule.require(ccp->lockCnt > 0, "ccp->lockCnt > 0");

  report(sts, GDH__SUCCESS);
  if (--ccp->lockCnt > 0) return;

  // The list must be empty before the flag goes, since an unpinned record can be deleted by the
  // next trimQ.
  kModule.require(pool_QisEmpty(nullptr, gdbroot->pool, &ccp->subc_lh),
                  "pool_QisEmpty(sts, gdbroot->pool, &ccp->subc_lh)");
  // Cleared before the touch, which would otherwise do nothing. The record thus counts as just
  // used from its last unpinning, not from its first pin.
  ccp->flags &= ~gdb_mCclass_cacheLock;
  cmvolc_TouchClass(ccp);
}

void cmvolc_TouchClass(gdb_sCclass* ccp) {
  db::require_lock(kModule);
  if (is_pinned(*ccp)) return;

  // The record only changes places within one queue, so `lc` stays the same.
  pool_Qremove(nullptr, gdbroot->pool, &ccp->cache_ll);
  pool_QinsertSucc(nullptr, gdbroot->pool, &ccp->cache_ll, &gdbroot->db->cacheCclass.lh);
}

namespace orv::remote {

// Looks without asking the node and without touching the record, so its place in the queue does
// not change. A record without layout is reported as not found, because callers expect attributes.
gdb_sCclass* find_cached_class(orv_tStatus* sts, orv_tNid nid, orv_tCid cid) {
  const gdb_sCclassVolume* volume = find_class_volume(sts, nid, cid);
  if (volume == nullptr) return nullptr;

  auto* record =
      shm::search<gdb_sCclass>(gdbroot->cclass_ht, gdb_sCclassKey{.cid = cid, .ccvoltime = volume->time}, sts);
  return record != nullptr && lacks_layout(*record) ? report(sts, HASH__NOTFOUND, nullptr) : record;
}

}  // namespace orv::remote
