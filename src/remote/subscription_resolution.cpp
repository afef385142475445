/*
 * Settles where a subscription client gets its data. The constructor of a short-lived object does
 * all the lookups on copies of the client's fields: it finds the object and its node, pins the
 * owner's version of the class if that differs, and translates the native reference into that
 * version. Any of these steps may release the database lock, so the client is looked up again by
 * its id before the results are written into it. A pinned class version passes from the temporary
 * object to the client, which then holds it until it is replaced.
 */
#include "remote/subscription_resolution.h"

#include "base/bugcheck.h"
#include "base/errh.h"
#include "base/status.h"
#include "remote/cvolc.h"
#include "remote/ndc.h"

namespace orv::remote {
namespace {

constexpr Module kModule{"rt_subc"};

/// Works on copies, since the client may be deleted whenever a step releases the lock.
class Resolution {
 public:
  // The steps run in order and the first failure ends them, with its reason left in `sts_`. An
  // empty `version_` after `find_version` means that the native reference suits the owner as it
  // is, so there is nothing to translate.
  explicit Resolution(const sub_sClient& client) : by_name_(client.sub_by_name), aref_(client.aref) {
    found_ = (!by_name_ || cdh_ParseName(&sts_, &name_, orv_cNOid, client.name, 0) != nullptr) && find_version() &&
             (version_.get() == nullptr || translate());
  }

  // On failure the status and references are still stored, so the reason can be read from the
  // client, but the class version is emptied and the pin goes with this object.
  gdb_sNode* apply_to(sub_sClient& client) {
    client.sts = sts_;
    client.aref = aref_;
    client.raref = raref_;
    set_class_version(client, found_ ? std::move(version_) : ClassPin());
    if (!found_) return gdbroot->no_node;

    if (gdbroot->db->log & net_mLog_sub) errh_Info("Test client %s", attribute_.op->g.f.name.orig);
    return server_;
  }

 private:
  bool find_object() {
    attribute_ = {};
    if (by_name_) {
      if (vol_NameToAttribute(&sts_, &attribute_, &name_, gdb_mLo_allKinds, vol_mTrans_all) == nullptr) return false;
      mvol_AttributeToAref(&sts_, &attribute_, &aref_);
    } else {
      attribute_.op = vol_OidToObject(&sts_, aref_.Objid, gdb_mLo_allKinds, vol_mTrans_all, cvol_eHint_none);
      if (attribute_.op == nullptr) return report(&sts_, GDH__NOSUCHOBJ, false);
      aref_.Objid = attribute_.op->g.oid;
      // Only a reference without a size is completed from its attribute. The null status keeps a
      // failed lookup out of `sts_`, and the reference then stays as it was.
      if (aref_.Size == 0 && mvol_ArefToAttribute(nullptr, &attribute_, &aref_, attribute_.op->g.cid) != nullptr)
        aref_ = reference_for_owner(aref_, attribute_);
    }

    server_ = db::node_by_id(&sts_, db::volume_of(*attribute_.op)->g.nid);
    return server_ != nullptr;
  }

  /// Finds the object and, if its owner has another version of its class, pins that.
  bool find_version() {
    // A fetch may release the lock, which leaves `attribute_` and `server_` open to change. So
    // each fetch is followed by another pass from the start, and the loop ends with a pass that
    // needed none.
    for (orv_tBoolean fetched = true; fetched;) {
      if (!find_object()) return false;
      if (!(attribute_.op->l.flags & gdb_mLo_isCached) || has_equal_class(*attribute_.op)) {
        version_ = {};
        return true;
      }
      // A lookup by name has already filled in the whole attribute. One by reference may have set
      // only the object, so the rest is added here before the class is asked for.
      if (!by_name_ && mvol_ArefToAttribute(&sts_, &attribute_, &aref_, attribute_.op->g.cid) == nullptr) return false;

      orv_tBoolean equal;
      version_ = ClassPin(
          cmvolc_GetCachedClass(&sts_, server_, db::volume_of(*attribute_.op), &attribute_, &equal, &fetched, nullptr));
      if (failed(sts_)) return false;
    }
    return true;
  }

  bool translate() {
    orv_tUInt32 index;
    orv_tBoolean equal;
    if (ndc_NarefToRaref(&sts_, &attribute_, &aref_, version_.get(), &index, &raref_, &equal,
                         by_name_ ? &name_ : nullptr, version_.get(), db::volume_of(*attribute_.op),
                         server_) == nullptr)
      return false;

    // The translation may have resolved `attribute_` anew after a release of the lock, so its
    // class is read only now.
    if (attribute_.cp == nullptr) kModule.bugcheck(GDH__WEIRD, "can't get class");
    return table_of(&sts_, *attribute_.cp, *version_.get()) != nullptr;
  }

  const bool by_name_;
  cdh_sParseName name_;
  orv_sAttrRef aref_;
  orv_sAttrRef raref_{};
  mvol_sAttribute attribute_{};
  gdb_sNode* server_ = nullptr;
  ClassPin version_;
  orv_tStatus sts_ = GDH__SUCCESS;
  bool found_;
};

}  // namespace

gdb_sNode* resolve_client(sub_sClient& client) {
  // Read before the resolution, because afterwards `client` may refer to freed memory. The search
  // compares addresses without touching the client.
  const orv_tSubid sid = client.sid;
  Resolution resolution(client);

  if (shm::search<sub_sClient>(gdbroot->subc_ht, sid) != &client) return nullptr;
  return resolution.apply_to(client);
}

void set_class_version(sub_sClient& client, ClassPin pin) {
  if (client.cclass != pool_cNRef) {
    orv_tStatus sts;
    auto* previous = shm::address<gdb_sCclass>(gdbroot->pool, client.cclass, &sts);
    if (previous == nullptr) kModule.bugcheck(GDH__WEIRD, "cached class address");
    cmvolc_UnlockClass(nullptr, previous);
    client.cclass = pool_cNRef;
  }
  if (pin.get() == nullptr) return;

  // The client takes over the pin here, so whoever deletes it must first call this function with
  // an empty pin.
  client.cclass = db::reference_of(pin.release());
  if (client.cclass == pool_cNRef) kModule.bugcheck(GDH__WEIRD, "cache class address to reference");
}

}  // namespace orv::remote
