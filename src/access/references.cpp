// Direct links, and references by name that become a link or a subscription as the data's place requires.
#include "access/references.h"

#include <new>
#include <span>
#include <vector>

#include "access/gdh.h"
#include "access/lookup.h"
#include "access/results.h"
#include "base/text.h"
#include "db/dl.h"

using namespace orv;
using namespace orv::access;

namespace {

bool lies_here(orv_tOid oid) {
  orv_tBoolean local = false;
  return ok(gdh_GetObjectLocation(oid, &local)) && local;
}

bool names_local_object(std::string_view attribute_name) {
  const std::size_t dot = attribute_name.find('.');
  if (dot == std::string_view::npos) return false;

  orv_tAName object_name;
  copy_text(object_name, attribute_name.substr(0, dot));
  orv_tOid oid;
  return ok(gdh_NameToObjid(object_name, &oid)) && lies_here(oid);
}

/// One call of gdh_RefObjectInfoList. All its memory is taken at the start, before anything is referenced.
class ReferenceList {
 public:
  ReferenceList(std::span<gdh_sObjRef> entries, orv_tRefId* ids)
      : entries_(entries), ids_(ids), by_reference_(entries.size(), false), subscriptions_(entries.size()) {
    remote_positions_.reserve(entries.size());
    remote_names_.reserve(entries.size());
  }

  orv_tStatus reference_all() {
    for (std::size_t position = 0; position < entries_.size(); ++position) {
      entries_[position].adrs = nullptr;
      give(id_at(position), orv_cNRefId);
      note(link_or_set_aside(position));
    }
    if (!remote_positions_.empty()) subscribe();
    return sts_;
  }

 private:
  orv_tRefId* id_at(std::size_t position) const { return ids_ == nullptr ? nullptr : &ids_[position]; }

  void note(orv_tStatus sts) {
    if (failed(sts)) sts_ = sts;
  }

  orv_tStatus link_or_set_aside(std::size_t position) {
    gdh_sObjRef& entry = entries_[position];
    if (text_of(entry.fullname).size() == sizeof entry.fullname) return GDH__NAMELEN;

    orv_sAttrRef aref;
    const orv_tStatus sts = gdh_NameToAttrref(orv_cNOid, entry.fullname, &aref);
    if (ok(sts) && lies_here(aref.Objid))
      return ok(gdh_DLRefObjectInfoAttrref(&aref, &entry.adrs, id_at(position))) ? GDH__SUCCESS : GDH__RTDBNULL;
    if (sts == GDH__NODYNLOCOBJ || (failed(sts) && names_local_object(entry.fullname))) return sts;

    // A name that is unknown now may belong to a node that has not come up yet.
    remote_positions_.push_back(position);
    remote_names_.push_back(entry.fullname);
    return GDH__SUCCESS;
  }

  void subscribe() {
    for (const std::size_t position : remote_positions_)
      if (entries_[position].bufsize == 0) return note(GDH__BADARG);

    gdh_SubRefObjectInfoList(remote_names_.size(), remote_names_.data(), by_reference_.data(), subscriptions_.data());
    for (std::size_t i = 0; i < remote_positions_.size(); ++i) {
      gdh_sObjRef& entry = entries_[remote_positions_[i]];
      note(gdh_SubAssociateBuffer(subscriptions_[i], &entry.adrs, entry.bufsize));
      give(id_at(remote_positions_[i]), subscriptions_[i]);
    }
  }

  std::span<gdh_sObjRef> entries_;
  orv_tRefId* ids_;
  std::vector<std::size_t> remote_positions_;
  std::vector<const void*> remote_names_;
  std::vector<orv_tBoolean> by_reference_;
  std::vector<orv_tSubid> subscriptions_;
  orv_tStatus sts_ = GDH__SUCCESS;
};

}  // namespace

orv_tStatus gdh_DLRefObjectInfoAttrref(const orv_sAttrRef* arp, void** infop, orv_tDlid* dlid) {
  if (arp == nullptr) return GDH__BADARG;

  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  mvol_sAttribute attribute{};
  if (!vol_ArefToAttribute(&sts, &attribute, arp, gdb_mLo_localKinds, vol_mTrans_all)) return sts;
  if (is_read_only(*attribute.op)) return GDH__READONLY;

  void* address = vol_AttributeToAddress(&sts, &attribute);
  if (address == nullptr) return sts;

  const dl_sLink* link = dl_Create(&sts, &attribute, arp);
  give(infop, address);
  give(dlid, link->dlid);
  return sts;
}

orv_tStatus gdh_DLUnrefObjectInfo(orv_tDlid dlid) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  dl_Cancel(&sts, dlid);
  return sts;
}

void gdh_DLUnrefObjectInfoAll() {
  const db::ScopeLock lock;
  dl_CancelUser(gdbroot->my_pid);
}

orv_tStatus gdh_RefObjectInfoList(unsigned n, gdh_sObjRef* objref, orv_tRefId* sid) try {
  return ReferenceList({objref, n}, sid).reference_all();
} catch (const std::bad_alloc&) {
  return GDH__INSVIRMEM;
}

orv_tStatus gdh_RefObjectInfo(const char* name, void** infop, orv_tRefId* sid, unsigned size) {
  if (infop == nullptr || name == nullptr) return GDH__BADARG;

  gdh_sObjRef entry{.bufsize = size};
  if (!copy_text(entry.fullname, name)) return GDH__NAMELEN;

  const orv_tStatus sts = gdh_RefObjectInfoList(1, &entry, sid);
  if (ok(sts)) *infop = entry.adrs;
  return sts;
}

orv_tStatus gdh_UnrefObjectInfo(orv_tRefId sid) {
  switch (kind_of(sid)) {
    case cdh_eVid3_dlid: return gdh_DLUnrefObjectInfo(sid);
    case cdh_eVid3_subid: return gdh_SubUnrefObjectInfo(sid);
    default: return GDH__NOSUBCLI;
  }
}

orv_tStatus gdh_UnrefObjectInfoAll() {
  gdh_DLUnrefObjectInfoAll();
  gdh_SubUnrefObjectInfoAll();
  return GDH__SUCCESS;
}
