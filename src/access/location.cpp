/*
 * Carries a single read or write to its data, wherever they lie. find resolves the name or
 * reference and leaves either a local address or what a request to the owner needs: the node, the
 * reference and, where the classes differ, the owner's version with a translated reference. read
 * and write then act on that state, so they depend on an earlier successful find. A null address_
 * is what sends them to the other node.
 */
#include "access/location.h"

#include <algorithm>
#include <cstring>

#include "access/lookup.h"
#include "base/status.h"
#include "remote/cvolc.h"
#include "remote/ndc.h"

namespace orv::access {
namespace {

// A whole object has no attribute definition, so then only the object's own state decides.
bool refuses_writes(const mvol_sAttribute& attribute) {
  return is_read_only(*attribute.op) ||
         (attribute.adef != nullptr && (attribute.adef->Info.Flags & orv_mAdef_constant) != 0);
}

}  // namespace

orv_tStatus Location::find(const Wanted& wanted, Intent intent) {
  // Fetching the owner's version of the class releases the lock, after which the data must be found anew.
  for (orv_tBoolean fetched = true; fetched;) {
    orv_tStatus sts = resolve(wanted, intent);
    if (failed(sts)) return sts;

    if (!is_cached(*attribute_.op)) {
      address_ = vol_AttributeToAddress(&sts, &attribute_);
      return sts;
    }

    sts = find_owner(wanted);
    // If the owner's class had to be fetched, fetched comes back true and the loop resolves
    // everything again. It is false when the classes are equal or the version was already at hand.
    if (ok(sts)) sts = pin_owners_version(&fetched);
    if (failed(sts)) return sts;
  }
  return version_.get() != nullptr ? translate_reference(wanted) : GDH__SUCCESS;
}

orv_tStatus Location::resolve(const Wanted& wanted, Intent intent) {
  const orv_tStatus sts =
      wanted.name != nullptr ? find_attribute(attribute_, *wanted.name) : find_attribute(attribute_, *wanted.aref);
  // The lookup's status is tested first, because refuses_writes follows attribute_.op, which is
  // set only by a successful lookup.
  return ok(sts) && intent == Intent::kWrite && refuses_writes(attribute_) ? GDH__READONLY : sts;
}

orv_tStatus Location::find_owner(const Wanted& wanted) {
  orv_tStatus sts = GDH__SUCCESS;
  // A request made by name has no reference of its own, so the null one is passed and attribute_
  // has to supply the rest.
  aref_ = remote::reference_for_owner(wanted.aref != nullptr ? *wanted.aref : orv_cNAttrRef, attribute_);
  owner_ = db::node_by_id(&sts, db::volume_of(*attribute_.op)->g.nid);
  return sts;
}

orv_tStatus Location::pin_owners_version(orv_tBoolean* fetched) {
  orv_tStatus sts = GDH__SUCCESS;
  orv_tBoolean equal = remote::has_equal_class(*attribute_.op);
  gdb_sCclass* version = nullptr;
  *fetched = false;
  if (!equal)
    version = cmvolc_GetCachedClass(&sts, owner_, db::volume_of(*attribute_.op), &attribute_, &equal, fetched, nullptr);

  // An empty pin means that the classes match, and find then skips the translation.
  version_ = remote::ClassPin(equal ? nullptr : version);
  return sts;
}

orv_tStatus Location::translate_reference(const Wanted& wanted) {
  orv_tStatus sts = GDH__SUCCESS;
  orv_tBoolean equal = false;
  ndc_NarefToRaref(&sts, &attribute_, &aref_, version_.get(), &owners_index_, &owners_aref_, &equal, wanted.name,
                   version_.get(), db::volume_of(*attribute_.op), owner_);
  // The classes differ but this attribute does not, so the version is dropped. owners_aref then
  // gives null and the request goes out untranslated.
  if (equal) {
    version_ = {};
    owners_index_ = mvol_cNoIndex;
  }
  return sts;
}

orv_tStatus Location::read(void* buffer, orv_tUInt32 size) {
  orv_tStatus sts = GDH__SUCCESS;
  if (address_ != nullptr) {
    // Copies the smaller of the two sizes: a 4-byte attribute read into an 80-byte buffer fills 4
    // bytes and leaves the other 76 untouched.
    std::memmove(buffer, address_, std::min(attribute_.size, size));
  } else {
    const db::Unlocked unlocked;
    cvolc_GetObjectInfo(&sts, owner_, &aref_, version_.get(), owners_aref(), owners_index_, &attribute_, buffer, size);
  }
  return sts;
}

orv_tStatus Location::write(const void* buffer, orv_tUInt32 size) {
  orv_tStatus sts = GDH__SUCCESS;
  if (address_ != nullptr) {
    std::memmove(address_, buffer, std::min(attribute_.size, size));
  } else {
    // The node-wide lock is released while the owner is asked, and taken again when this block
    // ends.
    const db::Unlocked unlocked;
    cvolc_SetObjectInfo(&sts, owner_, &aref_, version_.get(), owners_aref(), owners_index_, &attribute_, buffer, size);
  }
  return sts;
}

}  // namespace orv::access
