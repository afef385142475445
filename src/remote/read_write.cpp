// Reading and writing attribute data on the node that owns them.
#include <algorithm>
#include <limits>
#include <vector>

#include "base/bugcheck.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "protocol/subtypes.h"
#include "remote/cvolc.h"
#include "remote/ndc.h"
#include "remote/request.h"

using namespace orv;
using namespace orv::remote;

namespace {

// Reads and writes attribute data of an object on another node by one request and one reply. If
// `ccp` is null, both nodes use the same class version and at most the byte order is changed;
// otherwise the data are also converted between the two layouts. Reading changes the byte order
// first and the layout second, and writing does the reverse. Both calls run without the database
// lock, so the caller has to pin the class version.
constexpr Module kModule{"rt_cvolc"};

/// A write takes a buffer of the size that the owner gives for its version of the data, in a pool that never shrinks.
/// That data have grown by more than this is not believed.
constexpr std::uint64_t kLargestGrowth = 16 << 20;

/// The data of one read or write, in both nodes' terms.
struct Subject {
  const gdb_sNode& owner;
  const orv_sAttrRef& native;
  // The same reference as `native` if the nodes share the class version.
  const orv_sAttrRef& remote;
  orv_tUInt32 remote_index;
  // The caller's own record: conversion between versions can set its `op` to null, so
  // `reference_for_owner`, which reads it, has to run before.
  mvol_sAttribute& attribute;
};

void require_unlocked_and_pinned(const gdb_sCclass* version) {
  db::require_no_lock(kModule);
  kModule.require(version == nullptr || (version->flags & gdb_mCclass_cacheLock), "ccp->flags.b.cacheLock");
}

orv_tStatus read_same_version(const Subject& subject, const net_sGetObjectInfoR& reply, void* to, orv_tUInt32 size) {
  // Checked before anything is converted: a reply of 4 bytes for 8 wanted ones leaves `to`
  // untouched.
  if (reply.size < size) return GDH__SIZE;
  if (subject.attribute.cp == nullptr) return HASH__NOTFOUND;

  orv_tStatus sts = reply.sts;
  ndc_ConvertData(&sts, &subject.owner, subject.attribute.cp, &subject.native, to, reply.info, &size, ndc_eOp_decode,
                  subject.native.Offset, 0);
  return sts;
}

/// A table pays for itself when whole objects are read, and serves every read once it is there. False if there is none.
bool convert_by_table(orv_tStatus& sts, const Subject& subject, gdb_sCclass& version, const void* from, void* to,
                      orv_tUInt32 size) {
  const db::Locked lock;
  if (!(version.flags & gdb_mCclass_rnConv) && subject.attribute.aop != nullptr) return false;
  if (subject.attribute.cp == nullptr) kModule.bugcheck(GDH__WEIRD, "can't get class");

  const ndc_sRemoteToNative* table = table_of(&sts, *subject.attribute.cp, version);
  if (table == nullptr) return false;

  orv_tBoolean first = true;
  ndc_ConvertRemoteToNativeTable(&sts, &version, table, &subject.remote, &subject.native, to, from, &size,
                                 subject.native.Offset, 0, 0, &first, subject.owner.nid);
  return true;
}

orv_tStatus read_other_version(const Subject& subject, gdb_sCclass& version, net_sGetObjectInfoR& reply, void* to,
                               orv_tUInt32 size) {
  orv_tUInt32 received = subject.remote.Size;
  // The owner's whole layout is needed, however little the caller wants: with a remote size of 12
  // and a `size` of 8, a reply of 8 bytes fails.
  if (reply.size < received) return GDH__SIZE;

  orv_tStatus sts = reply.sts;
  // The byte order is changed in place, still in the owner's layout, before either conversion
  // below reads the values.
  if (!ndc_ConvertRemoteData(&sts, &subject.owner, &version, &subject.remote, reply.info, reply.info, &received,
                             ndc_eOp_decode, subject.remote.Offset, 0))
    return sts;
  if (convert_by_table(sts, subject, version, reply.info, to, size)) return sts;

  subject.attribute.op = nullptr;
  ndc_ConvertRemoteToNativeData(&sts, &version, subject.remote_index, &subject.attribute, &subject.remote,
                                &subject.native, to, reply.info, &size, subject.native.Offset, 0, 0, subject.owner.nid);
  return sts;
}

orv_tStatus fill_same_version(const Subject& subject, const void* from, orv_tUInt32 size, net_sSetObjectInfo& request) {
  if (subject.attribute.cp == nullptr) return HASH__NOTFOUND;
  request.size = size;

  orv_tStatus sts = NDC__SUCCESS;
  // Goes in as the full size and comes back as what was not converted. It counts only for an owner
  // of another byte order: with 12 bytes given and 4 left over, the write fails with `GDH__SIZE`.
  orv_tUInt32 left_out = size;
  ndc_ConvertData(&sts, &subject.owner, subject.attribute.cp, &subject.native, request.info, from, &left_out,
                  ndc_eOp_encode, subject.native.Offset, 0);
  return ok(sts) && has_other_byte_order(subject.owner) && left_out > 0 ? GDH__SIZE : sts;
}

/// How many bytes a conversion to another version needs: what it is not given, it would write as zeros.
orv_tUInt32 bytes_needed(const Subject& subject) {
  const mvol_sAttribute& attribute = subject.attribute;
  const bool is_whole_object = attribute.aop == nullptr && attribute.cp != nullptr;
  // A reference to 4 bytes of an 80-byte attribute needs 80.
  return std::max(subject.native.Size, is_whole_object ? attribute.cp->size : attribute.size);
}

bool is_single_text(const mvol_sAttribute& attribute) {
  return attribute.elem == 1 && (attribute.tid == orv_eType_String || attribute.tid == orv_eType_Text);
}

orv_tStatus fill_other_version(const Subject& subject, const gdb_sCclass& version, const void* from, orv_tUInt32 size,
                               net_sSetObjectInfo& request) {
  orv_sAttrRef native = subject.native;
  native.Size = bytes_needed(subject);

  std::vector<char> padded_text;
  // Only a single text may be short: 5 bytes for a text of 80 are followed by 75 zeros from
  // `resize`. Other short data are refused.
  if (size < native.Size) {
    if (!is_single_text(subject.attribute)) return GDH__SIZE;
    padded_text.resize(native.Size);
    std::copy_n(static_cast<const char*>(from), size, padded_text.begin());
    from = padded_text.data();
  }

  const orv_sAttrRef& remote = subject.remote;
  orv_tStatus sts = NDC__SUCCESS;
  orv_tUInt32 room = request.size = remote.Size;
  subject.attribute.op = nullptr;
  if (!ndc_ConvertNativeToRemoteData(&sts, &version, subject.remote_index, &subject.attribute, &remote, &native,
                                     request.info, from, &room, remote.Offset, 0, 0, subject.owner.nid))
    return sts;

  // The conversion may have changed `room`, so it is set again for the byte order pass over the
  // same buffer.
  room = remote.Size;
  ndc_ConvertRemoteData(&sts, &subject.owner, &version, &remote, request.info, request.info, &room, ndc_eOp_encode,
                        remote.Offset, 0);
  return sts;
}

}  // namespace

// The object identity is taken from `attribute.op`, which must not be null. A given size other
// than 0 keeps the rest of the reference; with 0 it is worked out from the attribute, and marked
// as an object if `aop` is null.
orv_sAttrRef orv::remote::reference_for_owner(const orv_sAttrRef& given, const mvol_sAttribute& attribute) {
  orv_sAttrRef aref = given;
  aref.Objid = attribute.op->g.oid;
  if (given.Size != 0) return aref;

  mvol_AttributeToAref(nullptr, &attribute, &aref);
  if (attribute.aop == nullptr) aref.Flags |= orv_mAttrRef_Object;
  return aref;
}

// Null means that no reply was had. A non-null result can still come with a failure in `*sts`, so
// the caller has to test that before using the data.
void* cvolc_GetObjectInfo(orv_tStatus* sts, const gdb_sNode* np, const orv_sAttrRef* arp, gdb_sCclass* ccp,
                          const orv_sAttrRef* rarp, orv_tUInt32 ridx, mvol_sAttribute* ap, void* p, orv_tUInt32 size) {
  require_unlocked_and_pinned(ccp);
  kModule.require(sts != nullptr, "sts != NULL");
  // `rarp` is read only with a `ccp`, so it may be null without one.
  const Subject subject{*np, *arp, ccp != nullptr ? *rarp : *arp, ridx, *ap};

  Request<net_sGetObjectInfo> request(*sts, net_eMsg_getObjectInfo);
  if (!request) return nullptr;
  request->aref = subject.remote;

  const auto reply = request.send<net_sGetObjectInfoR>(*sts, np->handler, net_eMsg_getObjectInfoR);
  if (reply == nullptr) return nullptr;
  // A failure reply may end after its `sts`, so `size` and `info` are not looked at.
  if (failed(*sts)) return p;

  size = std::min(size, arp->Size);
  *sts =
      ccp != nullptr ? read_other_version(subject, *ccp, *reply, p, size) : read_same_version(subject, *reply, p, size);
  return p;
}

orv_tBoolean cvolc_SetObjectInfo(orv_tStatus* sts, const gdb_sNode* np, const orv_sAttrRef* arp, const gdb_sCclass* ccp,
                                 const orv_sAttrRef* rarp, orv_tUInt32 ridx, mvol_sAttribute* ap, const void* p,
                                 orv_tUInt32 size) {
  require_unlocked_and_pinned(ccp);
  const Subject subject{*np, *arp, ccp != nullptr ? *rarp : *arp, ridx, *ap};

  const std::uint64_t length = offsetof(net_sSetObjectInfo, info) + protocol::padded(subject.remote.Size);
  // For a native size of 100, a remote size of up to 16777316 is accepted, which is 16 << 20 more.
  if (length > std::numeric_limits<orv_tInt32>::max() || subject.remote.Size > arp->Size + kLargestGrowth)
    return report(sts, GDH__SIZE, false);

  orv_tStatus status;
  Request<net_sSetObjectInfo> request(status, net_eMsg_setObjectInfo, length);
  if (!request) return report(sts, status, false);
  request->aref = subject.remote;

  size = std::min(size, arp->Size);
  // A short text is padded on the heap before anything is sent.
  const auto fill = [&] {
    return ccp != nullptr ? fill_other_version(subject, *ccp, p, size, *request)
                          : fill_same_version(subject, p, size, *request);
  };
  status = unless_out_of_memory(fill, GDH__INSVIRMEM);
  if (failed(status)) return report(sts, status, false);

  const auto reply = request.send<net_sSetObjectInfoR>(status, np->handler, net_eMsg_setObjectInfoR);
  // True says that a reply came; how the write went is in `status`.
  return report(sts, status, reply != nullptr);
}
