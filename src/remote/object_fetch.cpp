// Fetching objects into the cache, and marking cached ones as used.
#include <algorithm>
#include <deque>
#include <span>
#include <string>
#include <unordered_set>

#include "base/bugcheck.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "protocol/subtypes.h"
#include "remote/cvol.h"
#include "remote/cvolc.h"
#include "remote/received_names.h"
#include "remote/request.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_cvolc"};

/// How many siblings a fetch brings along, so that a walk does not cost a request for each object.
constexpr orv_tUInt32 kNeighbours = 88;

/// The declared size of a `net_sNameToObject`, to which a request adds the length of its name.
constexpr orv_tUInt32 kNameRequestSize = 37;

/// Loads the headers of one reply. Making room for one never evicts the object asked for, or the parent of another.
class Loader {
 public:
  Loader(gdb_sNode& node, gdb_sVolume& volume, const net_sObjectR& reply)
      : node_(node), volume_(volume), asked_(reply.oid), headers_(reply.g, reply.count) {
    needed_.insert(asked_.oix);
    for (const net_sGobject& header : headers_) needed_.insert(header.f.poid.oix);
    for (const orv_tOix oix : needed_) holds_.emplace_back(cached_copy({oix, volume_.g.vid}));
  }

  gdb_sObject* load_all(orv_tStatus& sts) {
    gdb_sObject* result = nullptr;
    orv_tStatus result_status = GDH__NOSUCHOBJ;
    for (const net_sGobject& header : headers_) {
      gdb_sObject* object = load(sts, header);
      if (object == nullptr) return nullptr;

      if (needed_.contains(header.oid.oix)) holds_.emplace_back(object);
      if (header.oid == asked_) {
        result = object;
        result_status = sts;
      }
    }
    return report(&sts, result_status, result);
  }

 private:
  gdb_sObject* load(orv_tStatus& sts, net_sGobject header) {
    if (header.oid.vid != volume_.g.vid) return report(&sts, GDH__REMOTEMOUNT, nullptr);
    if (gdb_sObject* known = db::object_by_id(&sts, header.oid)) return known;

    header.f = received_family(header.f);
    if (!has_its_parent(header)) return report(&sts, GDH__NOSUCHOBJ, nullptr);
    if (db::object_by_family(nullptr, header.f) != nullptr) return report(&sts, GDH__DUPLNAME, nullptr);
    if (!make_room(node_, volume_)) return report(&sts, GDH__INSVIRMEM, nullptr);
    return cvol_LoadObject(&sts, &node_, &volume_, &header);
  }

  static bool has_its_parent(const net_sGobject& header) {
    const orv_tOid parent = header.f.poid;
    if (header.oid.oix == orv_cNOix) return parent == orv_cNOid;
    return parent.vid == header.oid.vid && cached_copy(parent) != nullptr;
  }

  gdb_sNode& node_;
  gdb_sVolume& volume_;
  orv_tOid asked_;
  std::span<const net_sGobject> headers_;
  std::unordered_set<orv_tOix> needed_;
  std::deque<ObjectHold> holds_;
};

template <class Record>
gdb_sObject* fetch(orv_tStatus& sts, gdb_sVolume& volume, Request<Record>& request) {
  gdb_sNode* node = db::node_by_id(&sts, volume.g.nid);
  if (node == nullptr) return nullptr;

  const qcom_sQid handler = node->handler;
  Reply<net_sObjectR> reply;
  {
    const db::Unlocked unlocked;
    reply = request.template send<net_sObjectR>(sts, handler, net_eMsg_objectR);
  }
  if (failed(sts)) return nullptr;
  if (!(volume.l.flags & gdb_mLv_isConnected) || volume.g.nid != node->nid) return report(&sts, GDH__CONNLOST, nullptr);

  return Loader(*node, volume, *reply).load_all(sts);
}

std::string path_from(const cdh_sParseName& name, orv_tUInt32 first) {
  std::string path;
  for (orv_tUInt32 i = first; i < name.nObject; ++i) {
    if (i > first) path += '-';
    path += text_of(name.object[i].name.norm);
  }
  return path;
}

/// Asks the owner of `volume` for the object that the segments of `name` from `index` on name.
gdb_sObject* fetch_by_name(orv_tStatus* sts, gdb_sVolume& volume, const cdh_sParseName& name, orv_tUInt32 index,
                           vol_mTrans trans) {
  const std::string path = path_from(name, index);
  const auto length = static_cast<orv_tUInt32>(protocol::padded(path.size() + 1));
  orv_tStatus status;
  Request<net_sNameToObject> request(status, net_eMsg_nameToObject, kNameRequestSize + length);
  if (!request) return report(sts, status, nullptr);

  request->poid = name.object[index].poid;
  request->trans = trans;
  request->lcount = request->rcount = kNeighbours / 2;
  request->len = length;
  copy_text({request->name, length}, path);

  gdb_sObject* object = fetch(status, volume, request);
  return report(sts, status, object);
}

/// Asks the owner of `volume` for the object `oid`, with its neighbours on the side that `hint` names.
gdb_sObject* fetch_by_identity(orv_tStatus* sts, gdb_sVolume& volume, orv_tOid oid, vol_mTrans trans, cvol_eHint hint) {
  orv_tStatus status;
  Request<net_sOidToObject> request(status, net_eMsg_oidToObject);
  if (!request) return report(sts, status, nullptr);

  request->oid = oid;
  request->trans = trans;
  request->lcount = hint == cvol_eHint_prev ? kNeighbours : 0;
  request->rcount = hint == cvol_eHint_next ? kNeighbours : 0;

  gdb_sObject* object = fetch(status, volume, request);
  return report(sts, status, object);
}

/// Null if `object` is not a cached copy.
gdb_sVolume* caching_volume(const gdb_sObject* object) {
  db::require_lock(kModule);
  kModule.require(object != nullptr, "op != NULL");
  if (!(object->l.flags & gdb_mLo_isCached)) return nullptr;

  gdb_sVolume* volume = db::volume_of(*object);
  kModule.require(volume != nullptr, "vp != NULL");
  return volume;
}

bool is_locked(const gdb_sObject& copy) { return (copy.u.c.flags & gdb_mCo_cacheLock) != 0; }

}  // namespace

gdb_sObject* cvolc_NameToObject(orv_tStatus* sts, gdb_sObject* p_op, cdh_sParseName* pn, orv_tUInt32 index,
                                vol_mTrans trans) {
  db::require_lock(kModule);
  gdb_sVolume* volume = (p_op->l.flags & gdb_mLo_isCached) ? db::volume_of(*p_op) : nullptr;
  if (volume == nullptr) return report(sts, GDH__NOSUCHOBJ, nullptr);

  // Objects loaded before the heap ran out stay cached, whole, as when the cache has no more room.
  const auto ask = [&] { return fetch_by_name(sts, *volume, *pn, index, trans); };
  return unless_out_of_memory(ask, [sts] { return report(sts, GDH__INSVIRMEM, nullptr); });
}

gdb_sObject* cvolc_OidToObject(orv_tStatus* sts, gdb_sVolume* vp, orv_tOid oid, vol_mTrans trans, cvol_eHint hint) {
  db::require_lock(kModule);

  // As by name: what was loaded before the heap ran out stays cached.
  const auto ask = [&] { return fetch_by_identity(sts, *vp, oid, trans, hint); };
  return unless_out_of_memory(ask, [sts] { return report(sts, GDH__INSVIRMEM, nullptr); });
}

void cvolc_TouchObject(gdb_sObject* op) {
  gdb_sVolume* volume = caching_volume(op);
  if (volume == nullptr || is_locked(*op)) return;

  gdb_sTouchQ* from = cvol_Qget(op);
  gdb_sTouchQ* recent = &volume->u.c.cacheVol;
  cvol_QmoveSucc(op, from, recent);
  if (from != recent) cvol_Qtrim(recent);
}

void cvolc_LockObject(orv_tStatus*, gdb_sObject* op) {
  if (gdb_sVolume* volume = caching_volume(op)) cvol_QmoveSucc(op, cvol_Qget(op), &volume->u.c.cacheLock);
}

void cvolc_UnlockObject(orv_tStatus*, gdb_sObject* op) {
  gdb_sVolume* volume = caching_volume(op);
  if (volume == nullptr || !is_locked(*op)) return;
  kModule.require(cvol_Qget(op) == &volume->u.c.cacheLock, "fqp == &vp->u.c.cacheLock");

  cvol_Qremove(op);
  cvol_QmoveSucc(op, nullptr, &volume->u.c.cacheVol);
  cvol_Qtrim(&volume->u.c.cacheVol);
}
