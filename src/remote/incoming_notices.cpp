// Applying another node's change notices to the copies of its objects.
#include "base/bugcheck.h"
#include "remote/cvol.h"
#include "remote/cvolcm.h"
#include "remote/received_names.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_cvolcm"};

gdb_sObject* cached_child(const gdb_sObject& parent, orv_tOix oix) {
  gdb_sObject* object = cached_copy({oix, parent.g.oid.vid});
  return object != nullptr && object->g.f.poid == parent.g.oid ? object : nullptr;
}

/// Brings a parent's first child, and the ring of its children, up to date. The child that came is not entered: it is
/// fetched when somebody asks for it.
void update_family(const net_sParent& change, const net_sSiblings& ring) {
  gdb_sObject* parent = cached_copy(change.oid);
  if (parent == nullptr) return;

  parent->g.soid = change.soid;
  if (change.soid == orv_cNOid)
    parent->g.flags &= ~net_mGo_isParent;
  else
    parent->g.flags |= net_mGo_isParent;

  if (gdb_sObject* before = cached_child(*parent, ring.blink)) before->g.sib.flink = ring.newflink;
  if (gdb_sObject* after = cached_child(*parent, ring.flink)) after->g.sib.blink = ring.newblink;
}

void drop(orv_tOid oid) {
  if (gdb_sObject* copy = cached_copy(oid)) free_subtree(*copy);
}

}  // namespace

void cvolcm_CreateObject(const qcom_sGet* get) {
  const auto& notice = *static_cast<const net_sCreateObject*>(get->data);
  db::require_no_lock(kModule);
  const db::Locked lock;

  update_family(notice.par, notice.sib);
}

void cvolcm_DeleteObject(const qcom_sGet* get) {
  const auto& notice = *static_cast<const net_sDeleteObject*>(get->data);
  db::require_no_lock(kModule);
  const db::Locked lock;

  drop(notice.notify.oid);
  update_family(notice.par, notice.sib);
}

void cvolcm_MoveObject(const qcom_sGet* get) {
  const auto& notice = *static_cast<const net_sMoveObject*>(get->data);
  db::require_no_lock(kModule);
  const db::Locked lock;

  drop(notice.notify.oid);
  update_family(notice.opar, notice.osib);
  update_family(notice.npar, notice.nsib);
}

void cvolcm_RenameObject(const qcom_sGet* get) {
  const auto& notice = *static_cast<const net_sRenameObject*>(get->data);
  db::require_no_lock(kModule);
  const db::Locked lock;

  gdb_sObject* copy = cached_copy(notice.notify.oid);
  if (copy == nullptr) return;

  // Another parent, or another holder of the name, shows that a notice was missed: neither copy can be trusted.
  const cdh_sFamily family = received_family(notice.f);
  const gdb_sObject* holder = db::object_by_family(nullptr, family);
  const orv_tOid rival = holder != nullptr && holder != copy ? holder->g.oid : orv_cNOid;
  if (family.poid != copy->g.f.poid || rival != orv_cNOid) {
    free_subtree(*copy);
    drop(rival);
    return;
  }

  gdb_sVolume* volume = db::volume_of(*copy);
  vol_UnlinkObject(nullptr, volume, copy, vol_mLink_loFamilyTab);
  copy->g.f = family;
  vol_LinkObject(nullptr, volume, copy, vol_mLink_loFamilyTab);
}
