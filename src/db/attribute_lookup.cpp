// Finding an attribute together with its object, and the place of its value.
#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "classes/identities.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_vol"};

/// Lines of a body that a read may bring in before it knows where in the body its value lies.
constexpr std::size_t kBodyLinesAhead = 4;
constexpr std::size_t kLine = 64;

/// Starts to bring in the first lines of a native object's body, if this process has its segment attached. Inlined
/// early, since the compiler counts a prefetch as no effect and would drop the call of a function that only prefetches.
[[gnu::always_inline]] inline void prefetch_body(const gdb_sObject& object) {
  if (!is_native(object) || object.u.n.body == pool_cNRef) return;

  const auto* body = static_cast<const char*>(shm::attached_address(gdbroot->rtdb, object.u.n.body));
  if (body == nullptr) return;
  const std::size_t size = std::min<std::size_t>(object.g.size, kBodyLinesAhead * kLine);
  for (std::size_t offset = 0; offset < size; offset += kLine) __builtin_prefetch(body + offset);
}

mvol_sAttribute* resolve_in(orv_tStatus* sts, mvol_sAttribute& attribute, cdh_sParseName& name, gdb_sObject* object) {
  const orv_tOid oid = object->g.oid;
  const bool may_fetch = !is_local(*object);
  if (mvol_AnameToAttribute(sts, &attribute, object->g.cid, &name, object) == nullptr) return nullptr;

  // While a class was being fetched, the cache may have given the record to another object.
  if (may_fetch) object = vol_OidToObject(sts, oid, gdb_mLo_allKinds, vol_mTrans_none, cvol_eHint_none);
  if (object == nullptr) return nullptr;

  attribute.op = object;
  return report(sts, GDH__SUCCESS, &attribute);
}

/// Vol:X-Y.A.B[2] becomes Vol:X-Y-A-B.Value[2]. A text that is cut is still too long for the parser.
void write_block_name(orv_tAName& text, const cdh_sParseName& name) {
  const auto add = [&text](const cdh_sFamily& segment, const char* separator) {
    append_text(text, text_of(segment.name.orig));
    append_text(text, separator);
  };

  text[0] = '\0';
  if (name.flags & cdh_mName_volume) add(name.volume, ":");
  for (orv_tUInt32 i = 0; i < name.nObject; ++i) add(name.object[i], "-");

  const orv_tUInt32 last = name.nAttribute - 1;
  for (orv_tUInt32 i = 0; i < last; ++i) add(name.attribute[i], "-");
  add(name.attribute[last], ".Value");
  if (name.hasIndex[last]) append_index(text, name.index[last]);
}

/// The reference of an attribute's value, or null with the reason.
pool_tRef locate(orv_tStatus* sts, const mvol_sAttribute* attribute, const char* caller) {
  if (attribute == nullptr || attribute->op == nullptr) kModule.bugcheck(GDH__WEIRD, caller);

  const gdb_sObject& object = *attribute->op;
  if (object.g.size == 0 || !is_local(object)) return report(sts, GDH__BADOBJTYPE, pool_cNRef);

  const bool indirect = attribute->flags & orv_mAttrRef_Indirect;
  const orv_tUInt64 stored_size = indirect ? sizeof(pool_tRef) : attribute->size;
  if (attribute->offs + stored_size > object.g.size) return report(sts, GDH__SIZE, pool_cNRef);
  if (object.u.n.body == pool_cNRef) return report(sts, GDH__RTDBNULL, pool_cNRef);

  pool_tRef value = object.u.n.body + attribute->offs;
  if (indirect) std::memcpy(&value, body_at<char>(value), sizeof value);
  return report(sts, value != pool_cNRef ? GDH__SUCCESS : GDH__RTDBNULL, value);
}

}  // namespace

mvol_sAttribute* vol_NameToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, cdh_sParseName* pn, gdb_mLo lo_flags,
                                     vol_mTrans trans) {
  require_lock(kModule);

  gdb_sObject* object = vol_NameToObject(sts, pn, lo_flags, trans);
  if (object == nullptr) return nullptr;

  // The search of the class for the attribute has the time to bring in the part of the record that locates the value,
  // and the body in which the value lies.
  __builtin_prefetch(&object->u.n.body);
  __builtin_prefetch(&object->u.n.lflags);
  prefetch_body(*object);

  if (object->g.cid == orv_eClass_Block && pn->nAttribute > 0)
    return vol_BlockNameToAttribute(sts, ap, pn, object, lo_flags, trans);
  return resolve_in(sts, *ap, *pn, object);
}

mvol_sAttribute* vol_BlockNameToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, cdh_sParseName* pn,
                                          gdb_sObject* /*op*/, gdb_mLo lo_flags, vol_mTrans trans) {
  require_lock(kModule);
  if (pn->nAttribute == 0) return report(sts, GDH__ATTRIBUTE, nullptr);

  orv_tAName text;
  write_block_name(text, *pn);
  if (cdh_ParseName(sts, pn, pn->poid, text, pn->parseFlags) == nullptr) return nullptr;

  // The lookup may release the lock, so a missing class is fetched for the member, whose record is fresh.
  gdb_sObject* member = vol_NameToObject(sts, pn, lo_flags, trans);
  return member == nullptr ? nullptr : resolve_in(sts, *ap, *pn, member);
}

mvol_sAttribute* vol_ArefToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, const orv_sAttrRef* arp, gdb_mLo lo_flags,
                                     vol_mTrans trans) {
  ap->op = vol_OidToObject(sts, arp->Objid, lo_flags, trans, cvol_eHint_none);
  return ap->op == nullptr ? nullptr : mvol_ArefToAttribute(sts, ap, arp, ap->op->g.cid);
}

void* vol_AttributeToAddress(orv_tStatus* sts, const mvol_sAttribute* ap) {
  const pool_tRef value = locate(sts, ap, "vol_AttributeToAddress");
  if (value == pool_cNRef) return nullptr;

  // A stored reference may be anything, and without a status the pool would end the process.
  orv_tStatus ignored = GDH__SUCCESS;
  void* address = pool_Address(&ignored, gdbroot->rtdb, value);
  if (address == nullptr) report(sts, GDH__RTDBNULL);
  return address;
}

pool_tRef vol_AttributeToReference(orv_tStatus* sts, const mvol_sAttribute* ap) {
  return locate(sts, ap, "vol_AttributeToReference");
}

void* vol_ObjectToAddress(orv_tStatus* sts, const gdb_sObject* op) {
  if (op == nullptr) return report(sts, GDH__NOSUCHOBJ, nullptr);
  if (!is_native(*op)) return report(sts, GDH__REMOTE, nullptr);
  return pool_Address(sts, gdbroot->rtdb, op->u.n.body);
}

orv_tDisableAttr vol_ArefDisabled(orv_tStatus* sts, const orv_sAttrRef* arp) {
  require_lock(kModule);

  const orv_sAttrRef word = cdh_ArefToDisableAref(arp);
  mvol_sAttribute attribute{};
  if (vol_ArefToAttribute(sts, &attribute, &word, gdb_mLo_localKinds, vol_mTrans_none) == nullptr) return 0;

  // A class that declares no such word may have something smaller in its place.
  orv_tDisableAttr disabled = 0;
  if (const void* address = vol_AttributeToAddress(sts, &attribute))
    std::memcpy(&disabled, address, std::min<std::size_t>(sizeof disabled, attribute.size));
  return disabled;
}
