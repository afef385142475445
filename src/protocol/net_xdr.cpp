/*
 * Converts net messages, and the records they are built from, between native form and XDR, with
 * one function for both directions. The helpers at the top code words, byte runs and counted
 * arrays; the record coders chain them with `&&`, so the order of the calls is the order on the
 * wire and the first failure ends the work. Encoding may write over the very record it reads, so a
 * status or count that is needed later is kept in a local by `word_into`. After a failure, the
 * fields before it have already been coded.
 */
#include "protocol/net_xdr.h"

#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "base/out_of_memory.h"
#include "base/status.h"
#include "messaging/qcom_xdr.h"

namespace {

// This is 16, while `sizeof(net_sSubData)` is 20, because that also counts `data[1]` and its
// padding.
constexpr std::size_t kSubDataHead = offsetof(net_sSubData, data);

// Any operation other than `XDR_ENCODE` takes the decoding path in the helpers below.
bool is_encoding(const XDR* xdrs) { return xdrs->x_op == XDR_ENCODE; }

bool has_room(const XDR* xdrs, std::uint64_t bytes) {
  // Read as signed, a remainder below zero has room for nothing, not even for 0 bytes. `bytes` has
  // 64 bits, so a huge length is compared whole instead of being cut first.
  return std::cmp_less_equal(bytes, static_cast<int>(xdrs->x_handy));
}

/// Codes a 32-bit field and gives its native value, which after encoding in place the field itself no longer holds.
template <class Word>
bool word_into(XDR* xdrs, Word* field, Word* value) {
  // This check covers the one word coded below, which is why the result of that call is not looked
  // at.
  if (!has_room(xdrs, sizeof(orv_tUInt32))) return false;

  // The value must be taken before the stream is written. In place on a little-endian host, a
  // count of 2 would read back as 33554432 once encoded.
  auto bits = is_encoding(xdrs) ? std::bit_cast<orv_tUInt32>(*field) : 0;
  xdr_orv_tUInt32(xdrs, &bits);
  *value = std::bit_cast<Word>(bits);
  // Only decoding stores the value. Doing so after encoding in place would put the native order
  // back over the wire form.
  if (!is_encoding(xdrs)) *field = *value;
  return true;
}

// `std::bit_cast` demands equal sizes, so integers, masks and enums of 32 bits can be passed, and
// a field of another width does not compile.
template <class Word>
bool word(XDR* xdrs, Word* field) {
  Word value;
  return word_into(xdrs, field, &value);
}

// The fold runs from left to right and stops at the first failure, so the arguments must be listed
// in wire order.
template <class... Word>
bool words(XDR* xdrs, Word*... fields) {
  return (word(xdrs, fields) && ...);
}

/// What takes the place of the rest of a reply that has nothing to say.
bool closing_word(XDR* xdrs) {
  // Decoding reads the word into this local and drops it, so the record's fields from here on are
  // not set.
  orv_tUInt32 zero = 0;
  return word(xdrs, &zero);
}

bool bytes(XDR* xdrs, char* data, std::uint64_t count) {
  // The room test must come before the cast, which could otherwise cut a 64-bit count to a small
  // one. `xdr_opaque` pads to a multiple of four: 5 bytes take 8 on the wire.
  return has_room(xdrs, count) && xdr_opaque(xdrs, data, static_cast<u_int>(count));
}

// `first` must have space for `count` elements. When decoding, that count usually comes from the
// message itself, and the loop ends early only if an element fails.
template <class Element>
bool elements(XDR* xdrs, Element* first, orv_tUInt32 count, bool_t (*code)(XDR*, Element*)) {
  for (orv_tUInt32 i = 0; i < count; ++i) {
    if (!code(xdrs, first + i)) return false;
  }
  return true;
}

/// A count, directly followed by that many bytes.
bool counted_bytes(XDR* xdrs, orv_tUInt32* count_field, char* data) {
  orv_tUInt32 count;
  // The bytes keep their order as they lie; nothing inside them is converted to the other node's
  // byte order.
  return word_into(xdrs, count_field, &count) && bytes(xdrs, data, count);
}

/// A count, directly followed by that many elements.
template <class Element>
bool counted(XDR* xdrs, orv_tUInt32* count_field, Element* first, bool_t (*code)(XDR*, Element*)) {
  orv_tUInt32 count;
  // The loop runs on the local count, as the field may already be in wire order. A count of 0
  // succeeds without touching `first`.
  return word_into(xdrs, count_field, &count) && elements(xdrs, first, count, code);
}

/// Codes the `net_sSubData` at `record`, which may lie at any alignment. Gives the place of the next one, or null.
char* sub_data(XDR* xdrs, char* record) {
  // The head is four words, so this one test covers all of them, and the result of `words` below
  // can be ignored.
  if (!has_room(xdrs, kSubDataHead)) return nullptr;

  // The fields are coded in an aligned copy, because `record` may lie at an odd address. The copy
  // also keeps `size` in native form for the step to the next value.
  net_sSubData head{};
  if (is_encoding(xdrs)) std::memcpy(&head, record, kSubDataHead);
  words(xdrs, &head.sid.rix, &head.sid.nid, &head.sts, &head.size);
  if (!is_encoding(xdrs)) std::memcpy(record, &head, kSubDataHead);

  // The step leaves out the wire's padding: a value of 5 bytes moves `record` on by 21, while the
  // stream moves on by 24.
  return bytes(xdrs, record + kSubDataHead, head.size) ? record + kSubDataHead + head.size : nullptr;
}

}  // namespace

// The enums have a 32-bit underlying type and travel as one word. Numbers outside the list pass
// unchanged, so the range is the caller's to check.
bool_t xdr_net_eMsg(XDR* xdrs, net_eMsg* objp) { return word(xdrs, objp); }
bool_t xdr_net_eEvent(XDR* xdrs, net_eEvent* objp) { return word(xdrs, objp); }
bool_t xdr_net_eState(XDR* xdrs, net_eState* objp) { return word(xdrs, objp); }
bool_t xdr_net_mGo(XDR* xdrs, net_mGo* objp) { return word(xdrs, objp); }
bool_t xdr_net_mLog(XDR* xdrs, net_mLog* objp) { return word(xdrs, objp); }

// After encoding in place, `msn` and `nid` are in wire order too, so a caller that still needs
// them must read them beforehand.
bool_t xdr_net_sMessage(XDR* xdrs, net_sMessage* objp) { return words(xdrs, &objp->xdr, &objp->msn, &objp->nid); }

bool_t xdr_net_sTime(XDR* xdrs, net_sTime* objp) { return words(xdrs, &objp->tv_sec, &objp->tv_nsec); }

bool_t xdr_net_sOixLink(XDR* xdrs, net_sOixLink* objp) { return words(xdrs, &objp->flink, &objp->blink); }

bool_t xdr_net_sSiblings(XDR* xdrs, net_sSiblings* objp) {
  return words(xdrs, &objp->flink, &objp->newblink, &objp->blink, &objp->newflink);
}

bool_t xdr_net_sParent(XDR* xdrs, net_sParent* objp) {
  return xdr_orv_tObjid(xdrs, &objp->oid) && xdr_orv_tObjid(xdrs, &objp->soid);
}

bool_t xdr_net_sNode(XDR* xdrs, net_sNode* objp) {
  return xdr_qcom_sQid(xdrs, &objp->handler) && word(xdrs, &objp->netver) && xdr_orv_tObjid(xdrs, &objp->nod_oid) &&
         xdr_orv_tObjid(xdrs, &objp->vol_oid);
}

// `size` tells the length of the object's body, which is not part of the header and does not
// follow here.
bool_t xdr_net_sGobject(XDR* xdrs, net_sGobject* objp) {
  return xdr_orv_tObjid(xdrs, &objp->oid) && word(xdrs, &objp->cid) && xdr_cdh_sFamily(xdrs, &objp->f) &&
         xdr_net_sOixLink(xdrs, &objp->sib) && xdr_orv_tObjid(xdrs, &objp->soid) &&
         words(xdrs, &objp->size, &objp->flags);
}

bool_t xdr_net_sGvolume(XDR* xdrs, net_sGvolume* objp) {
  return word(xdrs, &objp->vid) && xdr_orv_tObjid(xdrs, &objp->oid) && xdr_cdh_sObjName(xdrs, &objp->name) &&
         words(xdrs, &objp->cid, &objp->nid) && xdr_net_sTime(xdrs, &objp->time);
}

// Without `time`, each volume is 8 bytes shorter than in `xdr_net_sGvolume`. Using the wrong one
// of the two would misread everything from the second volume on.
bool_t xdr_net_sGvolume7(XDR* xdrs, net_sGvolume7* objp) {
  return word(xdrs, &objp->vid) && xdr_orv_tObjid(xdrs, &objp->oid) && xdr_cdh_sObjName(xdrs, &objp->name) &&
         words(xdrs, &objp->cid, &objp->nid);
}

bool_t xdr_net_sMount(XDR* xdrs, net_sMount* objp) { return word(xdrs, &objp->vid); }

bool_t xdr_net_sSubSpec(XDR* xdrs, net_sSubSpec* objp) {
  return xdr_orv_tSubid(xdrs, &objp->sid) && words(xdrs, &objp->dt, &objp->sub_by_name) &&
         xdr_orv_sAttrRef(xdrs, &objp->aref);
}

// Only success or failure is passed on. A caller that walks several values needs `sub_data`
// itself, which also gives the place of the next one.
bool_t xdr_net_sSubData(XDR* xdrs, net_sSubData* objp) {
  return sub_data(xdrs, reinterpret_cast<char*>(objp)) != nullptr;
}

bool_t xdr_net_sSanEntry(XDR* xdrs, net_sSanEntry* objp) {
  return xdr_orv_tObjid(xdrs, &objp->oid) && xdr_orv_tSubid(xdrs, &objp->sid);
}

bool_t xdr_net_sAlarm(XDR* xdrs, net_sAlarm* objp) {
  return words(xdrs, &objp->a, &objp->b, &objp->maxa, &objp->maxb, &objp->idx);
}

bool_t xdr_net_sSanData(XDR* xdrs, net_sSanData* objp) {
  return xdr_net_sSanEntry(xdrs, &objp->sane) && xdr_net_sAlarm(xdrs, &objp->al);
}

bool_t xdr_net_sClassDef(XDR* xdrs, net_sClassDef* objp) {
  return words(xdrs, &objp->Editor, &objp->Method, &objp->Flags, &objp->NumOfObjBodies, &objp->PopEditor);
}

// The type is an alias of `orv_sObjBodyDef`, so its coder is simply forwarded to, as with
// `net_sParInfo` below.
bool_t xdr_net_sObjBodyDef(XDR* xdrs, net_sObjBodyDef* objp) { return xdr_orv_sObjBodyDef(xdrs, objp); }

bool_t xdr_net_sParInfo(XDR* xdrs, net_sParInfo* objp) { return xdr_orv_sParInfo(xdrs, objp); }

bool_t xdr_net_sParam(XDR* xdrs, net_sParam* objp) {
  return xdr_net_sParInfo(xdrs, &objp->Info) && word(xdrs, &objp->TypeRef);
}

bool_t xdr_net_sGattribute(XDR* xdrs, net_sGattribute* objp) {
  return xdr_net_sGobject(xdrs, &objp->ao) && xdr_net_sParam(xdrs, &objp->ab);
}

// `acount` is coded as plain data. How many attributes follow in a reply is set by its `acntmsg`,
// since a page may hold fewer than the class has.
bool_t xdr_net_sGclass(XDR* xdrs, net_sGclass* objp) {
  return xdr_net_sTime(xdrs, &objp->time) && word(xdrs, &objp->dbsFlags) && xdr_net_sGobject(xdrs, &objp->co) &&
         xdr_net_sClassDef(xdrs, &objp->cb) && xdr_net_sGobject(xdrs, &objp->bo) &&
         xdr_net_sObjBodyDef(xdrs, &objp->bb) && words(xdrs, &objp->size, &objp->acount);
}

bool_t xdr_net_sCclass(XDR* xdrs, net_sCclass* objp) {
  return word(xdrs, &objp->cid) && xdr_net_sTime(xdrs, &objp->time) && words(xdrs, &objp->size, &objp->acount);
}

// `type` may hold a class identity instead of a listed type; as a bare word it passes unchanged.
bool_t xdr_net_sCattribute(XDR* xdrs, net_sCattribute* objp) {
  return words(xdrs, &objp->aix, &objp->flags, &objp->type, &objp->offs, &objp->size, &objp->elem, &objp->moffset);
}

bool_t xdr_net_sError(XDR* xdrs, net_sError* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_qcom_sQid(xdrs, &objp->remqid) && word(xdrs, &objp->sts);
}

bool_t xdr_net_sId(XDR* xdrs, net_sId* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_net_sNode(xdrs, &objp->node);
}

bool_t xdr_net_sIdAck2(XDR* xdrs, net_sIdAck2* objp) { return xdr_net_sMessage(xdrs, &objp->hdr); }

bool_t xdr_net_sNodeUp(XDR* xdrs, net_sNodeUp* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->nid);
}

// `count` has to be the last field before the array, because `counted` codes the two back to back.
bool_t xdr_net_sVolumes(XDR* xdrs, net_sVolumes* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->ctx) &&
         counted(xdrs, &objp->count, objp->g, xdr_net_sGvolume);
}

bool_t xdr_net_sVolumes7(XDR* xdrs, net_sVolumes7* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->ctx) &&
         counted(xdrs, &objp->count, objp->g, xdr_net_sGvolume7);
}

bool_t xdr_net_sVolumesR(XDR* xdrs, net_sVolumesR* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->ctx) &&
         counted(xdrs, &objp->count, objp->mount, xdr_net_sMount);
}

bool_t xdr_net_sSubAdd(XDR* xdrs, net_sSubAdd* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && counted(xdrs, &objp->count, objp->spec, xdr_net_sSubSpec);
}

bool_t xdr_net_sSubRemove(XDR* xdrs, net_sSubRemove* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && counted(xdrs, &objp->count, objp->sid, xdr_orv_tSubid);
}

bool_t xdr_net_sSubMessage(XDR* xdrs, net_sSubMessage* objp) {
  // Values are padded on the wire but not in the record, so encoding in place would overtake what it has yet to read.
  // The copy comes first, so that a heap too short for it leaves the buffer as it was.
  char* record = reinterpret_cast<char*>(objp->subdata);
  // `x_private` is the stream's next byte, so the two are equal when the message is encoded onto
  // itself. A first value of 5 bytes ends at 21 in the record but at 24 on the wire, and its
  // padding would fall on the next `sid`.
  const bool in_place = is_encoding(xdrs) && reinterpret_cast<char*>(objp) == xdrs->x_private &&
                        xdrs->x_handy >= offsetof(net_sSubMessage, subdata);
  std::vector<char> copy;
  if (in_place) {
    const auto copy_values = [&] {
      // The values' total length is not known yet, so all up to the end of the stream is copied.
      // The test for 16 bytes above keeps this range from running backwards.
      copy.assign(record, reinterpret_cast<char*>(objp) + xdrs->x_handy);
      return true;
    };
    if (!orv::unless_out_of_memory(copy_values, false)) return FALSE;
    record = copy.data();
  }

  orv_tUInt32 count;
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word_into(xdrs, &objp->count, &count)) return FALSE;

  // `record` walks the unpadded values, in the copy or in the message, while the stream advances
  // by padded lengths. A count of 0 ends the message here.
  for (; count > 0; --count) {
    record = sub_data(xdrs, record);
    if (record == nullptr) return FALSE;
  }
  return TRUE;
}

bool_t xdr_net_sSanAdd(XDR* xdrs, net_sSanAdd* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->vid) &&
         counted(xdrs, &objp->count, objp->sane, xdr_net_sSanEntry);
}

bool_t xdr_net_sSanRemove(XDR* xdrs, net_sSanRemove* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->vid) &&
         counted(xdrs, &objp->count, objp->sid, xdr_orv_tSubid);
}

bool_t xdr_net_sSanUpdate(XDR* xdrs, net_sSanUpdate* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && counted(xdrs, &objp->count, objp->data, xdr_net_sSanData);
}

// `len` is already a multiple of four, so the name gets no padding: "ab" with its terminator is 3
// bytes, sent as 4.
bool_t xdr_net_sNameToObject(XDR* xdrs, net_sNameToObject* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_orv_tObjid(xdrs, &objp->poid) &&
         words(xdrs, &objp->trans, &objp->lcount, &objp->rcount) && counted_bytes(xdrs, &objp->len, objp->name);
}

bool_t xdr_net_sOidToObject(XDR* xdrs, net_sOidToObject* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_orv_tObjid(xdrs, &objp->oid) &&
         words(xdrs, &objp->trans, &objp->lcount, &objp->rcount);
}

bool_t xdr_net_sObjectR(XDR* xdrs, net_sObjectR* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->sts) && xdr_orv_tObjid(xdrs, &objp->oid) &&
         counted(xdrs, &objp->count, objp->g, xdr_net_sGobject);
}

bool_t xdr_net_sGetObjectInfo(XDR* xdrs, net_sGetObjectInfo* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_orv_sAttrRef(xdrs, &objp->aref);
}

// The reply is not cut short after a failed `sts`, so `size` must be valid even then, and 0 if no
// bytes follow.
bool_t xdr_net_sGetObjectInfoR(XDR* xdrs, net_sGetObjectInfoR* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->sts) && xdr_orv_sAttrRef(xdrs, &objp->aref) &&
         counted_bytes(xdrs, &objp->size, objp->info);
}

bool_t xdr_net_sSetObjectInfo(XDR* xdrs, net_sSetObjectInfo* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_orv_sAttrRef(xdrs, &objp->aref) &&
         counted_bytes(xdrs, &objp->size, objp->info);
}

bool_t xdr_net_sSetObjectInfoR(XDR* xdrs, net_sSetObjectInfoR* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && word(xdrs, &objp->sts) && xdr_orv_sAttrRef(xdrs, &objp->aref);
}

bool_t xdr_net_sNotify(XDR* xdrs, net_sNotify* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_orv_tObjid(xdrs, &objp->oid);
}

bool_t xdr_net_sCreateObject(XDR* xdrs, net_sCreateObject* objp) {
  return xdr_net_sNotify(xdrs, &objp->notify) && xdr_net_sParent(xdrs, &objp->par) &&
         xdr_net_sSiblings(xdrs, &objp->sib);
}

bool_t xdr_net_sDeleteObject(XDR* xdrs, net_sDeleteObject* objp) {
  return xdr_net_sNotify(xdrs, &objp->notify) && xdr_net_sParent(xdrs, &objp->par) &&
         xdr_net_sSiblings(xdrs, &objp->sib);
}

// `sib` comes before both places, unlike in the create and delete notices, where the parent
// follows the head directly.
bool_t xdr_net_sMoveObject(XDR* xdrs, net_sMoveObject* objp) {
  return xdr_net_sNotify(xdrs, &objp->notify) && xdr_net_sOixLink(xdrs, &objp->sib) &&
         xdr_net_sParent(xdrs, &objp->opar) && xdr_net_sSiblings(xdrs, &objp->osib) &&
         xdr_net_sParent(xdrs, &objp->npar) && xdr_net_sSiblings(xdrs, &objp->nsib);
}

bool_t xdr_net_sRenameObject(XDR* xdrs, net_sRenameObject* objp) {
  return xdr_net_sNotify(xdrs, &objp->notify) && xdr_cdh_sFamily(xdrs, &objp->f);
}

bool_t xdr_net_sGetCclass(XDR* xdrs, net_sGetCclass* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && words(xdrs, &objp->ver, &objp->cid) &&
         xdr_net_sTime(xdrs, &objp->time) && word(xdrs, &objp->aidx);
}

bool_t xdr_net_sGetCclassR(XDR* xdrs, net_sGetCclassR* objp) {
  orv_tStatus sts;
  orv_tBoolean equal;
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word(xdrs, &objp->ver) || !word_into(xdrs, &objp->sts, &sts) ||
      !word_into(xdrs, &objp->equal, &equal))
    return FALSE;
  // The closing word stands where `acntmsg` would be, so such a reply takes 28 bytes: the header
  // and four words. The receiver must look at `sts` and `equal` before any later field.
  if (orv::failed(sts) || equal) return closing_word(xdrs);

  // The count travels ahead of the class but is used only after it, so it has to be kept in native
  // form meanwhile.
  orv_tUInt32 count;
  return word_into(xdrs, &objp->acntmsg, &count) && words(xdrs, &objp->saidx, &objp->naidx) &&
         xdr_net_sCclass(xdrs, &objp->cclass) && elements(xdrs, objp->attr, count, xdr_net_sCattribute);
}

bool_t xdr_net_sGetGclass(XDR* xdrs, net_sGetGclass* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && words(xdrs, &objp->ver, &objp->cid, &objp->aidx);
}

bool_t xdr_net_sGetGclassR(XDR* xdrs, net_sGetGclassR* objp) {
  orv_tStatus sts;
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word(xdrs, &objp->ver) || !word_into(xdrs, &objp->sts, &sts))
    return FALSE;
  // There is no `equal` here, so the status alone decides whether the class follows.
  if (orv::failed(sts)) return closing_word(xdrs);

  orv_tUInt32 count;
  return xdr_orv_tObjName(xdrs, objp->vname) && word_into(xdrs, &objp->acntmsg, &count) &&
         words(xdrs, &objp->saidx, &objp->naidx) && xdr_net_sGclass(xdrs, &objp->gclass) &&
         elements(xdrs, objp->attr, count, xdr_net_sGattribute);
}

// Both fields are coded over their full length of 256 and 40 characters, so no terminator is
// needed and what lies behind one travels as well.
bool_t xdr_net_sFileList(XDR* xdrs, net_sFileList* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && elements(xdrs, objp->dir, sizeof objp->dir, xdr_orv_tChar) &&
         elements(xdrs, objp->pattern, sizeof objp->pattern, xdr_orv_tChar);
}

bool_t xdr_net_sFileListR(XDR* xdrs, net_sFileListR* objp) {
  orv_tStatus sts;
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word_into(xdrs, &objp->sts, &sts)) return FALSE;
  if (orv::failed(sts)) return closing_word(xdrs);

  orv_tUInt32 count;
  // The names go as one run of bytes. `sizeof` makes the product a `std::size_t`, so with 64 bits
  // a large `filecnt` cannot wrap to a small length before the room test.
  return word_into(xdrs, &objp->filecnt, &count) && bytes(xdrs, objp->files, count * sizeof(orv_tString40));
}

bool_t xdr_net_sGetCircBuffer(XDR* xdrs, net_sGetCircBuffer* objp) {
  return xdr_net_sMessage(xdrs, &objp->hdr) && xdr_orv_sAttrRef(xdrs, &objp->circ_aref) &&
         words(xdrs, &objp->resolution, &objp->samples, &objp->bufsize);
}

bool_t xdr_net_sGetCircBufferR(XDR* xdrs, net_sGetCircBufferR* objp) {
  orv_tStatus sts;
  // `size` goes ahead of the indexes, though it lies behind them in the record. Both ends must
  // keep this order.
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word_into(xdrs, &objp->sts, &sts) ||
      !xdr_orv_sAttrRef(xdrs, &objp->circ_aref) || !word(xdrs, &objp->size))
    return FALSE;
  // `size` has travelled in either case, so a failed reply gets no closing word.
  if (orv::failed(sts)) return TRUE;

  // `bufsize` does not travel: whoever decodes must have put it in the record.
  return words(xdrs, &objp->last_idx, &objp->first_idx, &objp->offset) && bytes(xdrs, objp->buf, objp->bufsize);
}

// All ten entries travel whatever `info_size` says, so the message has a fixed length and unused
// entries are sent along.
bool_t xdr_net_sUpdateCircBuffer(XDR* xdrs, net_sUpdateCircBuffer* objp) {
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word(xdrs, &objp->info_size) ||
      !elements(xdrs, objp->circ_aref, net_cCircBuffers, xdr_orv_sAttrRef))
    return FALSE;

  // Each array goes over whole before the next, whereas the reply below sends its fields entry by
  // entry.
  for (orv_tUInt32* array : {objp->resolution, objp->samples, objp->last_idx, objp->offset, objp->bufsize}) {
    if (!elements(xdrs, array, net_cCircBuffers, xdr_orv_tUInt32)) return FALSE;
  }
  return TRUE;
}

bool_t xdr_net_sUpdateCircBufferR(XDR* xdrs, net_sUpdateCircBufferR* objp) {
  orv_tStatus sts;
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word_into(xdrs, &objp->sts, &sts)) return FALSE;
  // A failed reply ends with `info_size` itself instead of a zero, and without `bsize`.
  if (orv::failed(sts)) return word(xdrs, &objp->info_size);

  orv_tUInt32 size;
  orv_tUInt32 count;
  if (!word_into(xdrs, &objp->bsize, &size) || !word_into(xdrs, &objp->info_size, &count)) return FALSE;
  // The arrays have ten places, so a count of 11 is refused before the loop could index past them.
  if (count > net_cCircBuffers) return FALSE;

  for (orv_tUInt32 i = 0; i < count; ++i) {
    if (!xdr_orv_sAttrRef(xdrs, &objp->circ_aref[i]) ||
        !words(xdrs, &objp->last_idx[i], &objp->first_idx[i], &objp->offset[i], &objp->size[i], &objp->bufsize[i]))
      return FALSE;
  }
  // `size` was taken from `bsize` before the entries and covers the data of all buffers together.
  return bytes(xdrs, objp->buf, size);
}

bool_t xdr_net_sClassList(XDR* xdrs, net_sClassList* objp) {
  orv_tUInt32 count;
  // `attrobjects` lies between the count and the array, so `counted` does not fit and the count is
  // carried over in a local.
  return xdr_net_sMessage(xdrs, &objp->hdr) && word_into(xdrs, &objp->cidcnt, &count) &&
         word(xdrs, &objp->attrobjects) && elements(xdrs, objp->cid, count, xdr_orv_tClassId);
}

bool_t xdr_net_sClassListR(XDR* xdrs, net_sClassListR* objp) {
  orv_tStatus sts;
  if (!xdr_net_sMessage(xdrs, &objp->hdr) || !word_into(xdrs, &objp->sts, &sts)) return FALSE;
  // The zero takes the place of `listcnt`, which decoding then leaves unset; `sts` must be read
  // first.
  if (orv::failed(sts)) return closing_word(xdrs);

  return counted(xdrs, &objp->listcnt, objp->classlist, xdr_orv_sAttrRef);
}
