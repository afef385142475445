// Finding, in another node's version of a class, the data that a native reference names.
#include <algorithm>
#include <vector>

#include "base/bugcheck.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "remote/cmvolc.h"
#include "remote/cvolc.h"
#include "remote/field.h"
#include "remote/ndc.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_ndc"};

/// Both versions of one class.
struct Versions {
  gdb_sClass* native;
  gdb_sCclass* remote;
};

/// The data in the remote version.
struct Location {
  orv_tUInt32 index = ndc_cNoPartner;
  orv_tUInt32 offset = 0;
  orv_tUInt32 size = 0;
  orv_mAdef flags = 0;
};

/// Follows an attribute down through both versions. It needs only class records, which stay where they are when a fetch
/// releases the lock: native ones always, remote ones because it pins them.
class Translator {
 public:
  Translator(const gdb_sNode& owner, gdb_sCclass& outermost) : owner_(owner) { pins_.emplace_back(&outermost); }

  bool has_released_lock() const { return released_lock_; }

  orv_tStatus locate(const mvol_sAttribute& wanted, Versions versions, Location& location) {
    orv_tUInt32 rest = wanted.offs;
    for (std::uint64_t room = versions.remote->size;;) {
      const auto attributes = attributes_of(*versions.native);
      const auto found = std::ranges::find_if(attributes, [&](const gdb_sAttribute& a) { return a.moffset >= rest; });
      if (found == attributes.end() || found->offs > rest) return GDH__ATTRIBUTE;

      const Field own = field_of(*found);
      const std::optional<orv_tUInt32> index = partner_index(own, *versions.remote);
      if (!index) return NDC__NRATTRIBUTE;
      const Field other = field_of(attributes_of(*versions.remote)[*index]);
      if (!other.lies_within(room)) return NDC__NRATTRIBUTE;

      const orv_tUInt32 element = (rest - own.offs) / own.stride();
      if (element >= other.elem) return NDC__NRELEM_IDX;
      rest -= own.offs + element * own.stride();
      location = {*index, location.offset + other.offs + element * other.stride(),
                  wanted.idx == mvol_cNoIndex ? other.size : other.value_size(), other.flags};

      const bool arrived = db::record_at<gdb_sObject>(found->aor) == wanted.aop;
      if (!own.is_object()) return arrived ? GDH__SUCCESS : GDH__ATTRIBUTE;
      if (!find_versions(own.cid, versions)) return GDH__NOSUCHCLASS;
      if (arrived) return cache_embedded(versions);
      room = other.stride();
    }
  }

  /// Caches the remote version of each class that converting a whole body will meet.
  orv_tStatus cache_embedded(const Versions& host) {
    for (const gdb_sAttribute& attribute : attributes_of(*host.native)) {
      const Field field = field_of(attribute);
      if (!field.is_object() || is_pinned(field.cid) || !partner_index(field, *host.remote)) continue;

      Versions embedded;
      if (!find_versions(field.cid, embedded) || failed(cache_embedded(embedded))) return GDH__NOSUCHCLASS;
    }
    return GDH__SUCCESS;
  }

 private:
  bool is_pinned(orv_tCid cid) const {
    return std::ranges::any_of(pins_, [&](const ClassPin& pin) { return pin.get()->key.cid == cid; });
  }

  bool find_versions(orv_tCid cid, Versions& versions) {
    versions.native = db::class_by_id(nullptr, cid);
    if (versions.native == nullptr) return false;

    orv_tBoolean equal;
    orv_tBoolean fetched;
    versions.remote = cmvolc_GetCachedClass(nullptr, &owner_, nullptr, nullptr, &equal, &fetched, versions.native);
    released_lock_ |= fetched != 0;
    if (versions.remote != nullptr) pins_.emplace_back(versions.remote);
    return versions.remote != nullptr;
  }

  const gdb_sNode& owner_;
  std::vector<ClassPin> pins_;
  bool released_lock_ = false;
};

/// Renews `attribute` after the lock was released, and makes sure that the translation still holds for it.
orv_tStatus resolve_again(mvol_sAttribute& attribute, orv_sAttrRef& aref, cdh_sParseName* name, const gdb_sNode& owner,
                          const gdb_sCclass& version) {
  const orv_tUInt32 offset = attribute.offs;
  attribute = {};

  orv_tStatus sts;
  const bool found = name != nullptr ? vol_NameToAttribute(&sts, &attribute, name, gdb_mLo_allKinds, vol_mTrans_all)
                                     : vol_ArefToAttribute(&sts, &attribute, &aref, gdb_mLo_allKinds, vol_mTrans_all);
  if (!found || attribute.offs != offset) return GDH__NOSUCHCLASS;
  if (name != nullptr) mvol_AttributeToAref(&sts, &attribute, &aref);
  cvolc_TouchObject(attribute.op);

  if (db::volume_of(*attribute.op)->g.nid != owner.nid) return GDH__NOSUCHNODE;
  return find_cached_class(nullptr, owner.nid, attribute.op->g.cid) == &version ? GDH__SUCCESS : GDH__NOSUCHCLASS;
}

orv_mAttrRef remote_flags(orv_mAttrRef native, orv_mAdef attribute) {
  return (native & ~(orv_mAttrRef_Indirect | orv_mAttrRef_Array)) |
         (db::is_indirect(attribute) ? orv_mAttrRef_Indirect : 0) |
         ((attribute & orv_mAdef_array) ? orv_mAttrRef_Array : 0);
}

}  // namespace

orv_sAttrRef* ndc_NarefToRaref(orv_tStatus* sts, mvol_sAttribute* ap, orv_sAttrRef* narp, gdb_sCclass* ccp,
                               orv_tUInt32* ridx, orv_sAttrRef* rarp, orv_tBoolean* equal, cdh_sParseName* pn,
                               gdb_sCclass*, gdb_sVolume*, gdb_sNode* np) {
  db::require_lock(kModule);
  const bool is_whole_object = ap->aop == nullptr;
  kModule.require(is_whole_object || ap->aix != mvol_cNoIndex, "ap->aix != UINT_MAX");

  *equal = false;
  *ridx = ndc_cNoPartner;
  if (ap->cp == nullptr) return report(sts, GDH__NOSUCHCLASS, nullptr);

  // The pins are kept on the heap; those taken before it ran out are released with the translator.
  Location location{.size = ccp->size};
  const auto translate = [&] {
    Translator translator(*np, *ccp);
    const orv_tStatus found =
        is_whole_object ? translator.cache_embedded({ap->cp, ccp}) : translator.locate(*ap, {ap->cp, ccp}, location);
    return ok(found) && translator.has_released_lock() ? resolve_again(*ap, *narp, pn, *np, *ccp) : found;
  };
  const orv_tStatus status = unless_out_of_memory(translate, GDH__INSVIRMEM);
  if (failed(status)) return report(sts, status, nullptr);

  // The remote reference names the resolved attribute exactly. If the native one did not, a conversion would fill the
  // difference with zeros.
  narp->Offset = ap->offs;
  narp->Size = std::min(narp->Size, ap->size);

  *ridx = location.index;
  *rarp = {narp->Objid, narp->Body, location.offset, location.size,
           is_whole_object ? narp->Flags | orv_mAttrRef_Object : remote_flags(narp->Flags, location.flags)};
  return report(sts, GDH__SUCCESS, rarp);
}
