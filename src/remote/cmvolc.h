// The cache of other nodes' versions of classes. The caller holds the database lock; `sts` may be null. The fetch of a
// class that this node lacks altogether is declared in db/remote.h.
#pragma once

#include <utility>

#include "db/gdb.h"
#include "db/mvol.h"
#include "db/remote.h"

/// The version that `np` has of a class.
///
/// With `cp` null the class is that of `ap->op`. If both nodes have the same version, the result is null with `*equal`
/// true. With `cp`, success gives a record with all attributes and `*equal` false, unless `np` serves no classes.
///
/// `*fetched` says that the lock was released: pin the result, and look everything else up again. Fails with
/// `GDH__NOSUCHCLASS` if `np` has not reported the class's volume, `NET__XDRFAILED` for a malformed answer, or the
/// status of the request.
gdb_sCclass* cmvolc_GetCachedClass(orv_tStatus* sts, const gdb_sNode* np, const gdb_sVolume* vp, mvol_sAttribute* ap,
                                   orv_tBoolean* equal, orv_tBoolean* fetched, gdb_sClass* cp);

/// A pinned record stays in place and can be used without the lock. Pins are counted.
void cmvolc_LockClass(orv_tStatus* sts, gdb_sCclass* ccp);
void cmvolc_UnlockClass(orv_tStatus* sts, gdb_sCclass* ccp);

/// Marks a record as just used.
void cmvolc_TouchClass(gdb_sCclass* ccp);

namespace orv::remote {

/// The version that the node `nid` has of the class `cid`, if it is cached; else null with `HASH__NOTFOUND`.
gdb_sCclass* find_cached_class(orv_tStatus* sts, orv_tNid nid, orv_tCid cid);

/// Whether the owner of a cached copy is known to have this node's version of its class.
inline bool has_equal_class(const gdb_sObject& copy) {
  constexpr gdb_mCo kKnownEqual = gdb_mCo_classChecked | gdb_mCo_classEqual;
  return (copy.u.c.flags & kKnownEqual) == kKnownEqual;
}

/// One pin of a cached class, or none. The database lock must be held when it is made, assigned and destroyed.
class ClassPin {
 public:
  ClassPin() = default;
  explicit ClassPin(gdb_sCclass* version) : version_(version) {
    if (version_ != nullptr) cmvolc_LockClass(nullptr, version_);
  }
  ClassPin(ClassPin&& other) noexcept : version_(other.release()) {}
  ClassPin& operator=(ClassPin other) noexcept {
    std::swap(version_, other.version_);
    return *this;
  }
  ~ClassPin() {
    if (version_ != nullptr) cmvolc_UnlockClass(nullptr, version_);
  }

  gdb_sCclass* get() const { return version_; }

  /// Leaves the pin to the caller.
  gdb_sCclass* release() { return std::exchange(version_, nullptr); }

 private:
  gdb_sCclass* version_ = nullptr;
};

}  // namespace orv::remote
