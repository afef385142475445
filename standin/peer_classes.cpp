/*
 * Tells another node about classes in two forms: the compact one, with a row per attribute, and
 * the full one, with the objects that define the class. Both look the class up in `other_`, gather
 * all its attributes and let `page_of` cut out the part asked for. What is sent depends on a
 * comparison with `own_`: `is_unchanged` decides which time a class bears, and `index_of` keeps
 * the indices of attributes that the asking node knows. The class volumes are built once, in the
 * constructor, and serve the full form and the report of volumes.
 */
#include "standin/peer_classes.h"

#include <algorithm>
#include <tuple>

#include "base/codes.h"
#include "base/text.h"
#include "remote/net_layer.h"
#include "standin/class_volumes.h"
#include "standin/peer_tree.h"

namespace standin {
namespace {

// The tuple refers to the attribute's members, so it must not outlive the attribute.
auto layout_of(const Attribute& a) { return std::tie(a.name, a.offset, a.size, a.elements, a.flags, a.type); }

// Counts the last byte in: an attribute at offset 16 with size 4 ends at 19. A pointer that is not
// private takes one reference per element in the body, whatever its `size` says.
orv_tUInt32 last_byte_of(const Attribute& attribute) {
  const bool is_indirect = (attribute.flags & (orv_mAdef_pointer | orv_mAdef_privatepointer)) == orv_mAdef_pointer;
  return attribute.offset + (is_indirect ? attribute.elements * sizeof(orv_tRtdbRef) : attribute.size) - 1;
}

template <class Body>
Body body_of(const ObjectRow& row) {
  return orv::ByteReader(row.initial_body, std::endian::native).record<Body>();
}

// Direct children only, in the order of the volume's rows, which becomes the order of the
// attributes in a reply. The pointers lead into `volume`.
std::vector<const ObjectRow*> children_of(const Volume& volume, orv_tOid parent, orv_tCid cid) {
  std::vector<const ObjectRow*> children;
  for (const ObjectRow& row : volume.objects) {
    if (row.parent == parent && row.cid == cid) children.push_back(&row);
  }
  return children;
}

}  // namespace

PeerClasses::PeerClasses(const Description& other, const Description& own)
    : other_(other), own_(own), volumes_(class_volumes(other.classes)) {
  // Nodes of one version take each other's classes for their own, and would read and write at each other's offsets.
  if (other.class_version != own.class_version) return;
  // Classes that only the other node has are no conflict, whatever the versions.
  for (const auto& [cid, definition] : other.classes.all()) {
    if (own.classes.find(cid) != nullptr && !is_unchanged(definition))
      throw DescriptionError(other.name(), "class " + definition.name + " is laid out otherwise than " + own.name() +
                                               "'s, and needs another class_version");
  }
}

std::vector<net_sGvolume> PeerClasses::volumes() const {
  std::vector<net_sGvolume> reports;
  for (const Volume& volume : volumes_)
    reports.push_back({.vid = volume.vid, .nid = other_.nid(), .time = net_TimeToNetTime(&other_.class_version)});
  return reports;
}

// True only if both nodes have the class with the same attributes in the same order, and the same
// holds for every class nested in it.
bool PeerClasses::is_unchanged(const ClassDefinition& definition) const {
  const ClassDefinition* known = own_.classes.find(definition.cid);
  if (known == nullptr || !std::ranges::equal(definition.attributes, known->attributes, {}, layout_of, layout_of))
    return false;

  // The outer rows do not show a change inside a nested class that keeps its size, such as two
  // numbers that changed places. Hence the descent.
  return std::ranges::all_of(definition.attributes, [&](const Attribute& attribute) {
    return !(attribute.flags & orv_mAdef_isclass) || is_unchanged(*other_.classes.find(attribute.type));
  });
}

// An unchanged class bears the asking node's own version, so that a comparison of times finds it
// equal. A changed or new one bears the other node's.
net_sTime PeerClasses::time_of(const ClassDefinition& definition) const {
  return net_TimeToNetTime(is_unchanged(definition) ? &own_.class_version : &other_.class_version);
}

// Indices count from 1. A known name gets its index in `own_`; a new one gets an index past all of
// those, made unique by its place. If `own_` has A, B, C and the other node B, X, A, the indices
// are 2, 5 and 1.
orv_tAix PeerClasses::index_of(const ClassDefinition& definition, orv_tUInt32 place) const {
  const ClassDefinition* known = own_.classes.find(definition.cid);
  if (known == nullptr) return place + 1;

  const auto same = std::ranges::find(known->attributes, definition.attributes[place].name, &Attribute::name);
  return (same - known->attributes.begin()) + (same == known->attributes.end() ? place : 0) + 1;
}

// `first` is a place in `entries` counted from 0, not an index from `index_of`. Of 120 entries
// with a page size of 50, a request for 50 gets 50 entries and 100 as the next place; one for 100
// gets the last 20 and `net_cLastPage`. A place past the end gives an empty last page. `page_size`
// must be at least 1, or the next place would be the same one again.
template <class Reply, class Entry>
NetMessage PeerClasses::page_of(net_eMsg subtype, Reply head, const std::vector<Entry>& entries,
                                orv_tUInt32 first) const {
  const std::span rest = std::span(entries).subspan(std::min<std::size_t>(first, entries.size()));
  head.saidx = first;
  head.acntmsg = std::min<std::size_t>(rest.size(), page_size);
  head.naidx = head.acntmsg < rest.size() ? first + head.acntmsg : net_cLastPage;

  NetMessage reply = NetMessage::of(subtype, head, offsetof(Reply, attr));
  for (const Entry& entry : rest.first(head.acntmsg)) reply.append(orv::bytes_of(entry));
  return reply;
}

NetMessage PeerClasses::answer(const net_sGetCclass& request) const {
  net_sGetCclassR head{.ver = net_cVersion, .sts = GDH__NOSUCHCLASS};
  const ClassDefinition* definition = other_.classes.find(request.cid);
  if (definition != nullptr) {
    head.sts = GDH__SUCCESS;
    head.equal = request.time == time_of(*definition);
  }
  // Without a class to tell of, or when the asker's copy has the right time, the reply ends before
  // the fields about attributes.
  if (definition == nullptr || head.equal)
    return NetMessage::of(net_eMsg_getCclassR, head, offsetof(net_sGetCclassR, saidx));

  std::vector<net_sCattribute> entries;
  for (const Attribute& attribute : definition->attributes) {
    // `entries` has not grown yet when its size is read, so that size is the place of this
    // attribute.
    entries.push_back({index_of(*definition, entries.size()), attribute.flags, static_cast<orv_eType>(attribute.type),
                       attribute.offset, attribute.size, attribute.elements, last_byte_of(attribute)});
  }
  // The count is that of the whole class, not of this page.
  head.cclass = {request.cid, time_of(*definition), static_cast<orv_tUInt32>(definition->initial_body.size()),
                 static_cast<orv_tUInt32>(entries.size())};
  return page_of(net_eMsg_getCclassR, head, entries, request.aidx);
}

// No time is compared here, so each request for a known class gets its attributes.
NetMessage PeerClasses::answer(const net_sGetGclass& request) const {
  net_sGetGclassR head{.ver = net_cVersion, .sts = GDH__NOSUCHCLASS};
  const ClassDefinition* definition = other_.classes.find(request.cid);
  if (definition == nullptr) return NetMessage::of(net_eMsg_getGclassR, head, offsetof(net_sGetGclassR, acntmsg));

  // These lookups are not checked. They rely on `class_volumes` having made a volume, a class
  // object and a body for each class of `other_`.
  const Volume& volume = *std::ranges::find(volumes_, orv::class_volume(request.cid), &Volume::vid);
  const ObjectRow& class_object = *std::ranges::find(volume.objects, cdh_ClassIdToObjid(request.cid), &ObjectRow::oid);
  // Only the first body is told of, and below it only the children of class `orv_eClass_Param`.
  const ObjectRow& body = *children_of(volume, class_object.oid, orv_eClass_ObjBodyDef).front();

  std::vector<net_sGattribute> entries;
  for (const ObjectRow* row : children_of(volume, body.oid, orv_eClass_Param))
    entries.push_back({header_of(*row), body_of<net_sParam>(*row)});

  head.sts = GDH__SUCCESS;
  orv::copy_text(head.vname, volume.name);
  head.gclass = {.time = time_of(*definition),
                 .co = header_of(class_object),
                 .cb = body_of<net_sClassDef>(class_object),
                 .bo = header_of(body),
                 .bb = body_of<net_sObjBodyDef>(body),
                 .size = static_cast<orv_tUInt32>(definition->initial_body.size()),
                 .acount = static_cast<orv_tUInt32>(entries.size())};
  return page_of(net_eMsg_getGclassR, head, entries, request.aidx);
}

}  // namespace standin
