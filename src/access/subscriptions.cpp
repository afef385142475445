// Subscriptions to data that other nodes own.
#include <algorithm>
#include <cstring>

#include "access/lookup.h"
#include "access/references.h"
#include "access/results.h"
#include "base/bugcheck.h"
#include "base/bytes.h"
#include "base/status.h"
#include "base/time.h"
#include "remote/ndc.h"
#include "remote/subc.h"

using namespace orv;
using namespace orv::access;

namespace {

constexpr Module kModule{"rt_gdh"};

/// The head of a list of clients, which must lie in the pool as they do. Lives inside the lock.
class ClientList {
 public:
  ClientList() = default;
  ClientList(const ClientList&) = delete;
  ClientList& operator=(const ClientList&) = delete;
  ~ClientList() { pool_Free(nullptr, gdbroot->pool, head_); }

  pool_sQlink* head() const { return head_; }

  void take(sub_sClient& client) {
    pool_Qremove(nullptr, gdbroot->pool, &client.subc_ll);
    pool_QinsertPred(nullptr, gdbroot->pool, &client.subc_ll, head_);
  }

 private:
  pool_sQlink* head_ = pool_Qalloc(nullptr, gdbroot->pool);
};

sub_sClient* find_client(orv_tStatus* sts, orv_tSubid sid) {
  // The table also holds direct links, whose records are of another kind.
  if (kind_of(sid) != cdh_eVid3_subid) return report(sts, GDH__NOSUBCLI, nullptr);
  return shm::search<sub_sClient>(gdbroot->subc_ht, sid, sts);
}

orv_tStatus subscribe_one(const void* target, orv_tBoolean is_aref, orv_tSubid* sid) {
  if (target == nullptr || sid == nullptr) return GDH__BADARG;
  return gdh_SubRefObjectInfoList(1, &target, &is_aref, sid);
}

orv_tStatus read_own_data(const orv_sAttrRef aref, void* buffer, orv_tUInt32 size) {
  mvol_sAttribute attribute;
  orv_tStatus sts = find_attribute(attribute, aref);
  if (failed(sts)) return sts;

  if (const void* data = vol_AttributeToAddress(&sts, &attribute))
    std::memmove(buffer, data, std::min(size, attribute.size));
  return sts;
}

orv_tStatus convert_from_owners_version(const sub_sClient& client, const void* data, void* buffer, orv_tUInt32 size) {
  orv_tStatus sts = GDH__SUCCESS;
  const auto* version = shm::address<gdb_sCclass>(gdbroot->pool, client.cclass, &sts);
  if (version == nullptr) kModule.bugcheck(GDH__WEIRD, "gdh_SubData, get cached class address");

  const auto* table = (version->flags & gdb_mCclass_rnConv)
                          ? shm::address<ndc_sRemoteToNative>(gdbroot->pool, version->rnConv, &sts)
                          : nullptr;
  if (table == nullptr) kModule.bugcheck(GDH__WEIRD, "gdh_SubData, no conversion table");

  orv_tBoolean first = true;
  ndc_ConvertRemoteToNativeTable(&sts, version, table, &client.raref, &client.aref, buffer, data, &size,
                                 client.aref.Offset, 0, 0, &first, client.nid);
  return sts;
}

orv_tStatus read_received_data(const sub_sClient& client, void* buffer, orv_tUInt32 size) {
  // The record may lie at any alignment in its message.
  const auto* record = db::record_at<char>(client.subdata);
  if (record == nullptr) kModule.bugcheck(GDH__WEIRD, "gdh_SubData");

  const bool other_version = client.cclass != pool_cNRef;
  const char* data = record + offsetof(net_sSubData, data);
  const auto received = load<orv_tUInt32>(record + offsetof(net_sSubData, size));
  if (received < (other_version ? client.raref.Size : size)) return GDH__SIZE;
  if (other_version) return convert_from_owners_version(client, data, buffer, size);

  std::memcpy(buffer, data, size);
  return GDH__SUCCESS;
}

}  // namespace

orv_tStatus gdh_SetSubscriptionDefaults(orv_tInt32 dt, orv_tInt32 tmo) {
  subc_SetDefaults(dt, tmo);
  return GDH__SUCCESS;
}

orv_tStatus gdh_SubRefObjectInfoList(unsigned nentries, const void* const* object, const orv_tBoolean* is_aref,
                                     orv_tSubid* subid) {
  const db::ScopeLock lock;
  const ClientList clients;
  for (unsigned i = 0; i < nentries; ++i) {
    const sub_sClient* client = is_aref[i]
                                    ? subc_Create(nullptr, static_cast<const orv_sAttrRef*>(object[i]), clients.head())
                                    : subc_Create(static_cast<const char*>(object[i]), nullptr, clients.head());
    if (subid != nullptr) subid[i] = client->sid;
  }

  subc_ActivateList(clients.head(), orv_cNOid);
  return GDH__SUCCESS;
}

orv_tStatus gdh_SubRefObjectInfoAttrref(const orv_sAttrRef* aref, orv_tSubid* sid) {
  return subscribe_one(aref, true, sid);
}

orv_tStatus gdh_SubRefObjectInfoName(const char* name, orv_tSubid* sid) { return subscribe_one(name, false, sid); }

orv_tStatus gdh_SubUnrefObjectInfoList(unsigned nentries, orv_tSubid* sid) {
  if (sid == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  ClientList cancelled;
  orv_tStatus sts = GDH__SUCCESS;
  for (unsigned i = 0; i < nentries; ++i) {
    orv_tStatus entry_sts = GDH__SUCCESS;
    if (sub_sClient* client = find_client(&entry_sts, sid[i])) {
      cancelled.take(*client);
      sid[i] = orv_cNRefId;
    } else {
      sts = with_severity(entry_sts, Severity::kInfo);
    }
  }

  subc_CancelList(cancelled.head());
  return sts;
}

orv_tStatus gdh_SubUnrefObjectInfo(orv_tSubid sid) {
  const orv_tStatus sts = gdh_SubUnrefObjectInfoList(1, &sid);
  return sts == GDH__SUCCESS ? sts : with_severity(sts, Severity::kError);
}

void gdh_SubUnrefObjectInfoAll() {
  const db::ScopeLock lock;
  subc_CancelUser(gdbroot->my_pid);
}

orv_tStatus gdh_SubData(orv_tSubid sid, void* bp, unsigned bsize) {
  if (bp == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const sub_sClient* client = find_client(&sts, sid);
  if (client == nullptr) return sts;
  if (failed(client->sts)) return client->sts;

  const orv_tUInt32 size = std::min(client->aref.Size, bsize);
  if (client->nid == gdbroot->db->nid && client->userdata == pool_cNRef) return read_own_data(client->aref, bp, size);
  return client->old ? GDH__SUBOLD : read_received_data(*client, bp, size);
}

orv_tStatus gdh_SubSize(orv_tSubid sid, unsigned* size) {
  if (size == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const sub_sClient* client = find_client(&sts, sid);
  if (client == nullptr) return sts;
  if (failed(client->sts)) return client->sts;

  *size = client->aref.Size;
  return sts;
}

orv_tStatus gdh_SubAssociateBuffer(orv_tSubid sid, void** buffer, unsigned buffersize) {
  if (buffer == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  sub_sClient* client = find_client(&sts, sid);
  if (client == nullptr) return sts;

  if (client->userdata == pool_cNRef) {
    client->userdata = pool_RefAlloc(nullptr, gdbroot->rtdb, buffersize);
    client->usersize = buffersize;
  }
  if (buffersize > client->usersize) return GDH__SUBALRBUF;

  *buffer = db::body_at<void>(client->userdata);
  return sts;
}

orv_tStatus gdh_GetSubscriptionOldness(orv_tSubid sid, orv_tBoolean* old, orv_tTime* lastupdate, orv_tStatus* status) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const void* record = hash_Search(&sts, gdbroot->subc_ht, &sid);
  if (record == nullptr) return sts;

  switch (kind_of(sid)) {
    case cdh_eVid3_subid: {
      const auto& client = *static_cast<const sub_sClient*>(record);
      give(old, client.old);
      give(lastupdate, client.lastupdate);
      give(status, client.sts);
      return sts;
    }
    case cdh_eVid3_dlid:
      give(old, false);
      if (lastupdate != nullptr) time_GetTime(lastupdate);
      give(status, GDH__SUCCESS);
      return sts;
    default: return GDH__WEIRD;
  }
}
