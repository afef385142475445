/*
 * Answers, from a description, the requests that a network handler gets from other nodes. `answer`
 * picks a method by the message's subtype: names and identities go to `tree`, classes to
 * `classes`, and data, files and object lists are served here. `read` and `write` both reach the
 * bytes through `data`, which finds them either in an object's body or, for an indirect reference,
 * in a cell of its own. These bytes stay in this machine's order, so `swap_numbers` turns them
 * only on their way in or out, when the peer is set to the other byte order.
 */
#include "standin/peer.h"

#include <fnmatch.h>

#include <algorithm>
#include <functional>

#include "base/codes.h"
#include "base/text.h"
#include "protocol/subtypes.h"

namespace standin {
namespace {

/// The room behind each pointer.
constexpr std::size_t kCellSize = 1024;

/// The bytes that change places as one.
std::size_t number_size(orv_tTid type) {
  // Texts and buffers count as single bytes, so reversing leaves them as they are. Whatever is not
  // listed is taken as made of four-byte numbers. The result is never 0, which would keep
  // `reverse_each` from ending.
  switch (type) {
    case orv_eType_Char:
    case orv_eType_Int8:
    case orv_eType_UInt8:
    case orv_eType_String:
    case orv_eType_Text:
    case orv_eType_Buffer: return 1;
    case orv_eType_Int16:
    case orv_eType_UInt16: return 2;
    case orv_eType_Float64:
    case orv_eType_Int64:
    case orv_eType_UInt64:
    case orv_eType_Time:
    case orv_eType_DeltaTime: return 8;
    default: return 4;
  }
}

using Visitor = std::function<void(const Attribute& attribute, std::size_t offset)>;

/// Visits each attribute that is no object, however deep, with its offset in the outermost body.
void for_each_value(const ClassDefinition& definition, std::size_t start, const Visitor& visit) {
  // The class of an attribute that is itself an object has to be in the same set of classes, since
  // the result of `find` is used unchecked.
  for (const Attribute& attribute : definition.attributes) {
    if (!(attribute.flags & orv_mAdef_isclass)) {
      visit(attribute, start + attribute.offset);
      continue;
    }
    // An array of objects is entered once per element. With a size of 48 and 3 elements, the steps
    // are at 0, 16 and 32.
    for (std::size_t at = 0; at < attribute.size; at += attribute.size / attribute.elements)
      for_each_value(*definition.classes->find(attribute.type), start + attribute.offset + at, visit);
  }
}

// Reverses in place, number by number. A tail shorter than `size` stays as it is: of 10 bytes with
// a size of 4, the last 2 are not touched.
void reverse_each(orv::ByteSpan numbers, std::size_t size) {
  for (; numbers.size() >= size; numbers = numbers.subspan(size)) std::ranges::reverse(numbers.first(size));
}

}  // namespace

// The description needs at least one volume, and its first is the one served. `tree` and `classes`
// are declared before `description_`, so they are made from the parameter and not from the member.
Peer::Peer(Description& description, const Description& own, PeerOptions options)
    : tree(description.volumes().front()), classes(description, own), description_(description), options_(options) {}

// The first call for a pointer makes its cell, filled with zeros, and later ones find the same. A
// map does not move its elements, so a reference from `value_behind` stays good while further
// cells are added.
orv::ByteSpan Peer::cell(const orv_sAttrRef& pointer) {
  return cells_.try_emplace({pointer.Objid.oix, pointer.Offset}, kCellSize).first->second;
}

// A reference that reaches past the end gives nothing rather than a part: in a body of 96 bytes,
// offset 92 with size 8 ends at 100. A size of 0 also gives an empty span, which `read` and
// `write` report as a missing object.
orv::ByteSpan Peer::data(const orv_sAttrRef& aref) {
  ObjectRow* row = tree.find(aref.Objid);
  if (row == nullptr) return {};

  const bool is_indirect = aref.Flags & orv_mAttrRef_Indirect;
  const orv::ByteSpan room = is_indirect ? cell(aref) : orv::ByteSpan(row->initial_body);
  // The offset of an indirect reference tells where the pointer lies in the body. It has already
  // chosen the cell, whose data start at 0.
  const std::size_t offset = is_indirect ? 0 : aref.Offset;
  return offset + aref.Size <= room.size() ? room.subspan(offset, aref.Size) : orv::ByteSpan{};
}

// `window` holds the bytes that `aref` names, from its first on. The object must exist, which
// callers know from a span of `data` that is not empty.
void Peer::swap_numbers(const orv_sAttrRef& aref, orv::ByteSpan window) const {
  if (options_.byte_order == std::endian::native) return;

  const std::size_t begin = aref.Offset;
  const ClassDefinition& definition = *description_.classes.find(tree.find(aref.Objid)->cid);
  for_each_value(definition, 0, [&](const Attribute& attribute, std::size_t offset) {
    if (aref.Flags & orv_mAttrRef_Indirect) {
      // Any element of an array of pointers may be meant, so the pointer's whole room in the body
      // is compared. Its type then holds for the entire window.
      if (offset <= begin && begin < offset + attribute.elements * sizeof(orv_tRtdbRef) &&
          (attribute.flags & orv_mAdef_pointer))
        reverse_each(window, number_size(attribute.type));
    } else if (!(attribute.flags & orv_mAdef_pointer)) {
      // Only the overlap of attribute and window is turned. For a window of bytes 8 to 24 and
      // four-byte numbers from 16 to 32, that is 16 to 24, or two numbers at 8 in the window.
      const std::size_t from = std::max(offset, begin);
      const std::size_t to = std::min(offset + attribute.size, begin + window.size());
      if (from < to) reverse_each(window.subspan(from - begin, to - from), number_size(attribute.type));
    }
  });
}

NetMessage Peer::read(const net_sGetObjectInfo& request) {
  constexpr std::size_t kFixedPart = offsetof(net_sGetObjectInfoR, info);
  const orv::ByteView value = data(request.aref);
  const net_sGetObjectInfoR head{.sts = value.empty() ? GDH__NOSUCHOBJ : GDH__SUCCESS,
                                 .aref = request.aref,
                                 .size = static_cast<orv_tUInt32>(value.size())};

  NetMessage reply = NetMessage::of(net_eMsg_getObjectInfoR, head, kFixedPart);
  reply.append(value);
  // The copy in the reply is turned, never the object's own data. The padding has to wait until
  // after this, since the window runs to the end of the message and must hold the value alone.
  if (!value.empty()) swap_numbers(request.aref, orv::ByteSpan(reply.bytes).subspan(kFixedPart));
  reply.bytes.resize(orv::protocol::padded(reply.bytes.size()));
  return reply;
}

// A request may set fewer bytes than its reference names, and the rest keep their values. One with
// more changes nothing and is refused.
NetMessage Peer::write(const net_sSetObjectInfo& request) {
  const orv::ByteSpan value = data(request.aref);
  const bool fits = !value.empty() && request.size <= value.size();
  if (fits) {
    std::memcpy(value.data(), request.info, request.size);
    // The value came in the peer's byte order, and is turned where it now lies, as far as it was
    // written.
    swap_numbers(request.aref, value.first(request.size));
  }
  return NetMessage::of(net_eMsg_setObjectInfoR,
                        net_sSetObjectInfoR{.sts = fits ? GDH__SUCCESS : GDH__NOSUCHOBJ, .aref = request.aref});
}

// The directory asked for plays no part. If no name matches, the reply is still a success, with a
// count of 0.
NetMessage Peer::list_files(const net_sFileList& request) const {
  NetMessage reply =
      NetMessage::of(net_eMsg_fileListR, net_sFileListR{.sts = GDH__SUCCESS}, offsetof(net_sFileListR, files));
  const std::string pattern(orv::text_of(request.pattern));
  for (const std::string& file : files) {
    if (fnmatch(pattern.c_str(), file.c_str(), 0) != 0) continue;

    orv_tString40 name{};
    orv::copy_text(name, file);
    reply.append(orv::bytes_of(name));
    // The head is looked up again each time, because appending can move the message's bytes.
    ++reply.as<net_sFileListR>()->filecnt;
  }
  return reply;
}

// Objects are matched by their exact class and come in the order of their indices.
NetMessage Peer::list_objects(const net_sClassList& request) const {
  NetMessage reply =
      NetMessage::of(net_eMsg_classListR, net_sClassListR{.sts = GDH__SUCCESS}, offsetof(net_sClassListR, classlist));
  for (const ObjectRow* row : tree.objects()) {
    if (std::ranges::count(std::span(request.cid, request.cidcnt), row->cid) == 0) continue;

    reply.append(orv::bytes_of(cdh_ObjidToAref(row->oid)));
    ++reply.as<net_sClassListR>()->listcnt;
  }
  return reply;
}

// A request for something unknown still gets a reply, with a status that says so. Only a subtype
// not listed here gets none.
std::optional<NetMessage> Peer::answer(const NetMessage& request) {
  switch (request.subtype) {
    case net_eMsg_nameToObject: return tree.answer(*request.as<net_sNameToObject>());
    case net_eMsg_oidToObject: return tree.answer(*request.as<net_sOidToObject>());
    case net_eMsg_getObjectInfo: return read(*request.as<net_sGetObjectInfo>());
    case net_eMsg_setObjectInfo: return write(*request.as<net_sSetObjectInfo>());
    case net_eMsg_getCclass: return classes.answer(*request.as<net_sGetCclass>());
    case net_eMsg_getGclass: return classes.answer(*request.as<net_sGetGclass>());
    case net_eMsg_fileList: return list_files(*request.as<net_sFileList>());
    case net_eMsg_classList: return list_objects(*request.as<net_sClassList>());
    default: return std::nullopt;
  }
}

}  // namespace standin
