// Conversion of object data between this node's byte order and class versions, and another node's.
//
// A buffer is a window on a body: it begins with the byte at a reference's `Offset`, and nothing outside it is read or
// written. That of an `Indirect` reference holds the values themselves, not the body's references to them.
//
// `*size` is the room in the target, and afterwards what is left of it. `sts` may be null unless it says otherwise.
#pragma once

#include "base/name_parser.h"
#include "db/gdb.h"
#include "db/mvol.h"
#include "remote/conv.h"

enum ndc_eOp : orv_tInt32 {
  ndc_eOp_encode = 1,  ///< To the other node's byte order.
  ndc_eOp_decode = 2,  ///< From it.
};

/// `raidx` of an attribute that the other node's version lacks.
inline constexpr orv_tUInt32 ndc_cNoPartner = 0xffffffff;

/// How one native attribute is got from another node's version of its class. A table has a row for each.
struct ndc_sRemoteToNative {
  conv_eIdx cidx;
  orv_tUInt32 raidx;  ///< The partner's place in `gdb_sCclass::attr`.
};
static_assert(sizeof(ndc_sRemoteToNative) == 8);

// Byte order. These two convert `*size` bytes, from the body offset `offset` on, from `sp` + `offs` to `tp` + `offs`,
// which may be the same place. With or without the database lock; `arp` may be null. If the nodes have the same byte
// order the bytes are copied, and `*sts` and `*size` stay as they are. A number that the window cuts is left out.
// They fail with `NDC__OFFSET`, with `NDC__CONVERT` for a type that has no rule, or for want of an embedded class.

/// For a body in this node's version of the class.
orv_tBoolean ndc_ConvertData(orv_tStatus* sts, const gdb_sNode* np, const gdb_sClass* cp, const orv_sAttrRef* arp,
                             void* tp, const void* sp, orv_tUInt32* size, ndc_eOp op, orv_tUInt32 offset,
                             orv_tUInt32 offs);

/// For a body in the other node's version.
orv_tBoolean ndc_ConvertRemoteData(orv_tStatus* sts, const gdb_sNode* np, const gdb_sCclass* ccp,
                                   const orv_sAttrRef* arp, void* tp, const void* sp, orv_tUInt32* size, ndc_eOp op,
                                   orv_tUInt32 offset, orv_tUInt32 offs);

// Class versions, in this node's byte order. `narp` is the native reference and `rarp` what `ndc_NarefToRaref` made of
// it; the source holds all of its reference's `Size`, and `offset` is the `Offset` of the target's reference. `toffs`
// and `soffs` are added to `tp` and `sp`. An attribute without a partner, or without a conversion, becomes zero; the
// latter gives `NDC__NOCONV` if it is converted on its own. They also fail with `NDC__OFFSET`, and with
// `GDH__NOSUCHCLASS` if the version of an embedded class is no longer cached.

/// Without the database lock, which it takes while it reads class records.
orv_tBoolean ndc_ConvertRemoteToNativeData(orv_tStatus* sts, const gdb_sCclass* ccp, orv_tUInt32 ridx,
                                           const mvol_sAttribute* nap, const orv_sAttrRef* rarp,
                                           const orv_sAttrRef* narp, void* tp, const void* sp, orv_tUInt32* size,
                                           orv_tUInt32 offset, orv_tUInt32 toffs, orv_tUInt32 soffs, orv_tNid nid);

/// Without the database lock, which it takes while it reads class records.
orv_tBoolean ndc_ConvertNativeToRemoteData(orv_tStatus* sts, const gdb_sCclass* ccp, orv_tUInt32 ridx,
                                           const mvol_sAttribute* nap, const orv_sAttrRef* rarp,
                                           const orv_sAttrRef* narp, void* tp, const void* sp, orv_tUInt32* size,
                                           orv_tUInt32 offset, orv_tUInt32 toffs, orv_tUInt32 soffs, orv_tNid nid);

/// With the database lock. Pairs attributes by the table `tbl` of `ccp`, and clears `*first`.
orv_tBoolean ndc_ConvertRemoteToNativeTable(orv_tStatus* sts, const gdb_sCclass* ccp, const ndc_sRemoteToNative* tbl,
                                            const orv_sAttrRef* rarp, const orv_sAttrRef* narp, void* tp,
                                            const void* sp, orv_tUInt32* size, orv_tUInt32 offset, orv_tUInt32 toffs,
                                            orv_tUInt32 soffs, orv_tBoolean* first, orv_tNid nid);

/// The same in short, for the owner of `narp`'s volume.
orv_tBoolean ndc_ConvertRemoteToNativeTableOld(orv_tStatus* sts, const gdb_sCclass* ccp, const ndc_sRemoteToNative* tbl,
                                               const orv_sAttrRef* rarp, const orv_sAttrRef* narp, void* tp,
                                               const void* sp, orv_tUInt32 size);

/// Fills and returns `tbl`, or gives null with `NDC__BUFOVRUN` if `tcnt` rows are too few for `cp`.
ndc_sRemoteToNative* ndc_UpdateRemoteToNativeTable(orv_tStatus* sts, ndc_sRemoteToNative* tbl, orv_tUInt32 tcnt,
                                                   const gdb_sClass* cp, const gdb_sCclass* ccp, orv_tNid nid);

/// Makes `*rarp` the reference, in the version `ccp` of the object's class, of the data that `ap` and `narp` name, and
/// caches the versions of all embedded classes that converting the data needs. Returns `rarp`. A `*narp` that begins
/// inside the attribute, or reaches beyond it, is brought to the attribute's own bytes.
///
/// With the database lock. If a fetch releases it, `*ap` is resolved again: by `pn`, which then also renews `*narp`, or
/// by `narp` if `pn` is null. Fails with `NDC__NRATTRIBUTE` or `NDC__NRELEM_IDX` if the other version lacks the data,
/// and with `GDH__ATTRIBUTE`, `GDH__NOSUCHCLASS` or `GDH__NOSUCHNODE`.
orv_sAttrRef* ndc_NarefToRaref(orv_tStatus* sts, mvol_sAttribute* ap, orv_sAttrRef* narp, gdb_sCclass* ccp,
                               orv_tUInt32* ridx, orv_sAttrRef* rarp, orv_tBoolean* equal, cdh_sParseName* pn,
                               gdb_sCclass* ccpLocked, gdb_sVolume* vp, gdb_sNode* np);

namespace orv::remote {

/// Whether the values in a node's bodies must be swapped. No other difference in format changes their bytes.
inline bool has_other_byte_order(const gdb_sNode& node) {
  return (node.fm & co_mFormat_bo) != (gdbroot->my_node->fm & co_mFormat_bo);
}

/// The table of `version`, the other node's version of `native`; built now if there is none, and freed with `version`.
/// With the database lock. Null with the pool's status.
const ndc_sRemoteToNative* table_of(orv_tStatus* sts, const gdb_sClass& native, gdb_sCclass& version);

}  // namespace orv::remote
