/*
 * Converts whole net messages to and from XDR form with a routine looked up by subtype, and judges
 * from a second table whether a message is as long as it claims to be. encode and decode both go
 * through code, which lays a memory stream over the wire bytes and runs the routine on the record.
 * is_complete reads counts and status in the own byte order, while close_older_gaps works on a
 * reply still in the sender's order. For a foreign reply, the gaps are therefore closed first,
 * then it is decoded, and then its length is checked.
 */
#include "protocol/subtypes.h"

#include <array>

#include "base/status.h"
#include "protocol/net_xdr.h"

namespace orv::protocol {
namespace {

constexpr std::size_t kWord = sizeof(orv_tUInt32);

using Routine = bool_t (*)(XDR* xdrs, void* record);

// Record is deduced from the routine's signature, so the cast restores the type that the routine
// expects. Nothing checks at run time that the caller's record really has that type.
template <class Record>
bool_t call(bool_t (*code)(XDR*, Record*), XDR* xdrs, void* record) {
  return code(xdrs, static_cast<Record*>(record));
}

// Calling a routine through a pointer of another function type is undefined behaviour. This
// wrapper has the signature of Routine itself, so the table needs no cast of function pointers.
template <auto Code>
bool_t untyped(XDR* xdrs, void* record) {
  return call(Code, xdrs, record);
}

/// The subtypes without a routine do not travel between byte orders.
constexpr std::array<Routine, net_eMsg_> func_xdr = [] {
  // Rows start out null, and code refuses a subtype whose row stays that way.
  std::array<Routine, net_eMsg_> rows{};
  rows[net_eMsg_error] = untyped<xdr_net_sError>;
  rows[net_eMsg_id] = untyped<xdr_net_sId>;
  rows[net_eMsg_idAck] = untyped<xdr_net_sId>;
  rows[net_eMsg_idAck2] = untyped<xdr_net_sIdAck2>;
  rows[net_eMsg_volumes] = untyped<xdr_net_sVolumes>;
  rows[net_eMsg_volumesR] = untyped<xdr_net_sVolumesR>;
  rows[net_eMsg_subAdd] = untyped<xdr_net_sSubAdd>;
  rows[net_eMsg_subRemove] = untyped<xdr_net_sSubRemove>;
  rows[net_eMsg_subData] = untyped<xdr_net_sSubMessage>;
  rows[net_eMsg_sanAdd] = untyped<xdr_net_sSanAdd>;
  rows[net_eMsg_sanRemove] = untyped<xdr_net_sSanRemove>;
  rows[net_eMsg_sanUpdate] = untyped<xdr_net_sSanUpdate>;
  rows[net_eMsg_nameToObject] = untyped<xdr_net_sNameToObject>;
  rows[net_eMsg_oidToObject] = untyped<xdr_net_sOidToObject>;
  rows[net_eMsg_objectR] = untyped<xdr_net_sObjectR>;
  rows[net_eMsg_getObjectInfo] = untyped<xdr_net_sGetObjectInfo>;
  rows[net_eMsg_getObjectInfoR] = untyped<xdr_net_sGetObjectInfoR>;
  rows[net_eMsg_setObjectInfo] = untyped<xdr_net_sSetObjectInfo>;
  rows[net_eMsg_setObjectInfoR] = untyped<xdr_net_sSetObjectInfoR>;
  rows[net_eMsg_createObject] = untyped<xdr_net_sCreateObject>;
  rows[net_eMsg_deleteObject] = untyped<xdr_net_sDeleteObject>;
  rows[net_eMsg_moveObject] = untyped<xdr_net_sMoveObject>;
  rows[net_eMsg_renameObject] = untyped<xdr_net_sRenameObject>;
  rows[net_eMsg_nodeUp] = untyped<xdr_net_sNodeUp>;
  rows[net_eMsg_getCclass] = untyped<xdr_net_sGetCclass>;
  rows[net_eMsg_getCclassR] = untyped<xdr_net_sGetCclassR>;
  rows[net_eMsg_getGclass] = untyped<xdr_net_sGetGclass>;
  rows[net_eMsg_getGclassR] = untyped<xdr_net_sGetGclassR>;
  rows[net_eMsg_serverConnect] = untyped<xdr_net_sId>;
  return rows;
}();

// The record and the stream's buffer are separate arguments, but they may be the same memory. The
// result is false both for a subtype without a routine and for a stream that ran out.
bool code(net_eMsg subtype, void* record, ByteSpan wire, xdr_op op) {
  // The range test also guards the index, since func_xdr ends just before net_eMsg_.
  Routine routine = travels(subtype) ? func_xdr[subtype] : nullptr;
  // This subtype lies outside the range that travels accepts, so the table has no row for it and
  // it is chosen by hand.
  if (subtype == net_eMsg_volumes7) routine = untyped<xdr_net_sVolumes7>;
  if (routine == nullptr) return false;

  XDR stream;
  xdrmem_create(&stream, reinterpret_cast<char*>(wire.data()), wire.size(), op);
  return routine(&stream, record);
}

/// What decides the length of a message. An offset of 0 says that there is no such field.
struct Layout {
  // For a message with an array this is the offset of the first element, not the size of the
  // record, so that a count of 0 needs no element bytes.
  std::size_t fixed = sizeof(net_sMessage);
  std::size_t count_at = 0;
  std::size_t element = 0;
  std::size_t status_at = 0;
};

// Reaches to net_eMsg_end, further than func_xdr, so that net_eMsg_volumes7 has a row too. A
// subtype without an entry keeps the defaults and needs no more than the bare net_sMessage.
constexpr std::array<Layout, net_eMsg_end> kLayouts = [] {
  std::array<Layout, net_eMsg_end> rows{};
  rows[net_eMsg_error] = {sizeof(net_sError)};
  rows[net_eMsg_id] = rows[net_eMsg_idAck] = rows[net_eMsg_serverConnect] = {sizeof(net_sId)};
  rows[net_eMsg_volumes] = {offsetof(net_sVolumes, g), offsetof(net_sVolumes, count), sizeof(net_sGvolume)};
  rows[net_eMsg_volumes7] = {offsetof(net_sVolumes7, g), offsetof(net_sVolumes7, count), sizeof(net_sGvolume7)};
  rows[net_eMsg_volumesR] = {offsetof(net_sVolumesR, mount), offsetof(net_sVolumesR, count), sizeof(net_sMount)};
  rows[net_eMsg_subAdd] = {offsetof(net_sSubAdd, spec), offsetof(net_sSubAdd, count), sizeof(net_sSubSpec)};
  rows[net_eMsg_subRemove] = {offsetof(net_sSubRemove, sid), offsetof(net_sSubRemove, count), sizeof(orv_tSubid)};
  rows[net_eMsg_sanAdd] = {offsetof(net_sSanAdd, sane), offsetof(net_sSanAdd, count), sizeof(net_sSanEntry)};
  rows[net_eMsg_sanRemove] = {offsetof(net_sSanRemove, sid), offsetof(net_sSanRemove, count), sizeof(orv_tSubid)};
  rows[net_eMsg_sanUpdate] = {offsetof(net_sSanUpdate, data), offsetof(net_sSanUpdate, count), sizeof(net_sSanData)};
  rows[net_eMsg_nameToObject] = {offsetof(net_sNameToObject, name), offsetof(net_sNameToObject, len), 1};
  rows[net_eMsg_oidToObject] = {sizeof(net_sOidToObject)};
  rows[net_eMsg_objectR] = {offsetof(net_sObjectR, g), offsetof(net_sObjectR, count), sizeof(net_sGobject),
                            offsetof(net_sObjectR, sts)};
  rows[net_eMsg_getObjectInfo] = {sizeof(net_sGetObjectInfo)};
  rows[net_eMsg_getObjectInfoR] = {offsetof(net_sGetObjectInfoR, info), offsetof(net_sGetObjectInfoR, size), 1,
                                   offsetof(net_sGetObjectInfoR, sts)};
  rows[net_eMsg_setObjectInfo] = {offsetof(net_sSetObjectInfo, info), offsetof(net_sSetObjectInfo, size), 1};
  // Named members leave count_at at 0, so this reply has a status but no array.
  rows[net_eMsg_setObjectInfoR] = {.fixed = sizeof(net_sSetObjectInfoR),
                                   .status_at = offsetof(net_sSetObjectInfoR, sts)};
  rows[net_eMsg_createObject] = {sizeof(net_sCreateObject)};
  rows[net_eMsg_deleteObject] = {sizeof(net_sDeleteObject)};
  rows[net_eMsg_moveObject] = {sizeof(net_sMoveObject)};
  rows[net_eMsg_renameObject] = {sizeof(net_sRenameObject)};
  rows[net_eMsg_nodeUp] = {sizeof(net_sNodeUp)};
  rows[net_eMsg_getCclass] = {sizeof(net_sGetCclass)};
  rows[net_eMsg_getCclassR] = {offsetof(net_sGetCclassR, attr), offsetof(net_sGetCclassR, acntmsg),
                               sizeof(net_sCattribute), offsetof(net_sGetCclassR, sts)};
  rows[net_eMsg_getGclass] = {sizeof(net_sGetGclass)};
  rows[net_eMsg_getGclassR] = {offsetof(net_sGetGclassR, attr), offsetof(net_sGetGclassR, acntmsg),
                               sizeof(net_sGattribute), offsetof(net_sGetGclassR, sts)};
  rows[net_eMsg_fileList] = {sizeof(net_sFileList)};
  rows[net_eMsg_fileListR] = {offsetof(net_sFileListR, files), offsetof(net_sFileListR, filecnt), sizeof(orv_tString40),
                              offsetof(net_sFileListR, sts)};
  rows[net_eMsg_getCircBuffer] = {sizeof(net_sGetCircBuffer)};
  rows[net_eMsg_getCircBufferR] = {offsetof(net_sGetCircBufferR, buf), offsetof(net_sGetCircBufferR, bufsize), 1,
                                   offsetof(net_sGetCircBufferR, sts)};
  rows[net_eMsg_updateCircBuffer] = {sizeof(net_sUpdateCircBuffer)};
  rows[net_eMsg_updateCircBufferR] = {offsetof(net_sUpdateCircBufferR, buf), offsetof(net_sUpdateCircBufferR, bsize), 1,
                                      offsetof(net_sUpdateCircBufferR, sts)};
  rows[net_eMsg_classList] = {offsetof(net_sClassList, cid), offsetof(net_sClassList, cidcnt), sizeof(orv_tCid)};
  rows[net_eMsg_classListR] = {offsetof(net_sClassListR, classlist), offsetof(net_sClassListR, listcnt),
                               sizeof(orv_sAttrRef), offsetof(net_sClassListR, sts)};
  return rows;
}();

bool holds_word(ByteView message, std::size_t offset) { return offset + kWord <= message.size(); }

// Does no bounds check of its own: the caller must know that the word lies inside the message.
orv_tUInt32 word_at(ByteView message, std::size_t offset, std::endian order = std::endian::native) {
  return load<orv_tUInt32>(&message[offset], order);
}

// Tells whether a message may stop before its fixed part is full. One too short to hold its status
// gets false, and then fails the size test in is_complete.
bool may_end_early(net_eMsg subtype, ByteView message) {
  const std::size_t status_at = kLayouts[subtype].status_at;
  if (status_at == 0 || !holds_word(message, status_at)) return false;
  if (failed(load<orv_tStatus>(&message[status_at]))) return true;

  // The other reason to end early: a nonzero equal in a reply whose status is good.
  constexpr std::size_t kEqualAt = offsetof(net_sGetCclassR, equal);
  return subtype == net_eMsg_getCclassR && holds_word(message, kEqualAt) && word_at(message, kEqualAt) != 0;
}

// The values of a subData message differ in length, so no count times element size can give the
// total. This walks them instead, stepping over as many bytes as each size announces. Bytes left
// over after the last value are accepted.
bool holds_all_values(ByteView sub_message) {
  ByteReader reader(sub_message, std::endian::native);
  reader.skip(offsetof(net_sSubMessage, count));
  // Testing ok() as well ends the walk at the first value that is not there, however large the
  // announced count is.
  for (orv_tUInt32 count = reader.u32(); count > 0 && reader.ok(); --count) {
    reader.skip(offsetof(net_sSubData, size));
    reader.skip(reader.u32());
  }
  return reader.ok();
}

// Closes up four bytes by moving the tail forward within the same buffer. With 20 bytes and offset
// 8, bytes 12 to 19 move to 8 to 15 and the result is 16 bytes long. The offset must leave a whole
// word in the message, or the length of the move would wrap around.
ByteSpan without_word(ByteSpan message, std::size_t offset) {
  std::memmove(&message[offset], &message[offset + kWord], message.size() - offset - kWord);
  return message.first(message.size() - kWord);
}

}  // namespace

bool encode(net_eMsg subtype, void* record, ByteSpan wire) { return code(subtype, record, wire, XDR_ENCODE); }

// The same bytes serve as stream and as record. After a false result the front of the message may
// already be converted, so its contents are of no further use.
bool decode(net_eMsg subtype, ByteSpan message) { return code(subtype, message.data(), message, XDR_DECODE); }

// Expects a subtype below net_eMsg_end, as that indexes kLayouts. subData is handled first because
// its default row would ask for no more than the header.
bool is_complete(net_eMsg subtype, ByteView message) {
  if (subtype == net_eMsg_subData) return holds_all_values(message);
  // Must come before the size test, which a shortened failure reply would not pass.
  if (may_end_early(subtype, message)) return true;

  const Layout& layout = kLayouts[subtype];
  // Comes before word_at, which reads the count unchecked, and keeps the subtraction below from
  // going under zero.
  if (message.size() < layout.fixed) return false;
  return layout.count_at == 0 || word_at(message, layout.count_at) * layout.element <= message.size() - layout.fixed;
}

ByteSpan close_older_gaps(ByteSpan reply, std::endian order) {
  constexpr std::size_t kBodyAt = offsetof(net_sGetGclassR, gclass.bo);
  constexpr std::size_t kAttributesAt = offsetof(net_sGetGclassR, attr);
  // In an older reply the gap before the body pushes the attributes back by one word, so the first
  // attribute's own gap is here and not at kAttributesAt.
  constexpr std::size_t kSecondGapAt = kAttributesAt + kWord;

  if (!holds_word(reply, kSecondGapAt)) return reply;
  if (failed(load<orv_tStatus>(&reply[offsetof(net_sGetGclassR, sts)], order))) return reply;
  // Zero reads the same in either byte order, so these two tests need no order. Both words must be
  // zero for the reply to count as an older one.
  if (word_at(reply, kBodyAt) != 0 || word_at(reply, kSecondGapAt) != 0) return reply;

  reply = without_word(reply, kBodyAt);
  // With the first gap closed, everything before the attributes is at its offset in the record.
  // The count is still in the sender's order.
  orv_tUInt32 count = word_at(reply, offsetof(net_sGetGclassR, gclass.acount), order);
  // Once a gap is closed, its attribute fills its proper place and the next gap starts one
  // sizeof(net_sGattribute) further on. The size test ends the loop when the reply holds fewer
  // attributes than acount says.
  for (std::size_t gap = kAttributesAt; count > 0 && gap + kWord < reply.size(); gap += sizeof(net_sGattribute)) {
    reply = without_word(reply, gap);
    --count;
  }
  return reply;
}

}  // namespace orv::protocol
