/*
 * Keeps the family relations of one volume's objects, and tells of them as replies to lookups and
 * as notices of changes. `entries_` maps an object's index to its row and to the list of its
 * children, whose order is that of the siblings. The links that go out in messages are not stored
 * but worked out from these lists by `ring_of` and `first_child_of`. A change therefore has to
 * read them at the right moment, before or after it alters a list. Both kinds of lookup end in
 * `reply_with`.
 */
#include "standin/peer_tree.h"

#include <algorithm>

#include "base/codes.h"
#include "base/text.h"

namespace standin {

// The server stands in `soid` only for now: the tree's own `header_of` puts the first child there
// if the object has any.
net_sGobject header_of(const ObjectRow& row) {
  net_sGobject header{.oid = row.oid, .cid = row.cid, .soid = row.server};
  cdh_Family(&header.f, row.name.c_str(), row.parent);
  header.size = row.initial_body.size();
  if (row.role == ObjectRow::Role::kAliasClient) header.flags = net_mGo_isAliasClient;
  if (row.role == ObjectRow::Role::kMountClient) header.flags = net_mGo_isMountClient;
  return header;
}

// Rows may come in any order, since a child makes its parent's entry if there is none yet. Each
// parent must be in the volume, or its entry would keep a null row. The entries point to the rows,
// which therefore must not move.
PeerTree::PeerTree(Volume& volume) : volume_(volume) {
  for (ObjectRow& row : volume.objects) {
    entries_[row.oid.oix].row = &row;
    if (row.parent != orv_cNOid) entries_[row.parent.oix].children.push_back(row.oid.oix);
  }
}

// The entries are keyed by index alone, so the volume is compared as well.
ObjectRow* PeerTree::find(orv_tOid oid) const {
  const auto found = entries_.find(oid.oix);
  return oid.vid == volume_.vid && found != entries_.end() ? found->second.row : nullptr;
}

std::vector<const ObjectRow*> PeerTree::objects() const {
  std::vector<const ObjectRow*> rows;
  for (const auto& [oix, entry] : entries_) rows.push_back(entry.row);
  return rows;
}

// Gives the next sibling, then the previous one, with the ends joined. Among 5, 7, 9, the object 9
// has 5 as next and 7 as previous; an only child has itself as both. The object must be in its
// parent's list.
net_sOixLink PeerTree::ring_of(const ObjectRow& row) const {
  const std::vector<orv_tOix>& ring = children(row.parent);
  const std::size_t place = std::ranges::find(ring, row.oid.oix) - ring.begin();
  // The size is added before 1 is taken away, since place 0 would otherwise fall below zero in an
  // unsigned number.
  return {ring[(place + 1) % ring.size()], ring[(place + ring.size() - 1) % ring.size()]};
}

net_sParent PeerTree::first_child_of(orv_tOid parent) const {
  const std::vector<orv_tOix>& ring = children(parent);
  return {parent, ring.empty() ? orv_cNOid : orv_tOid{ring.front(), parent.vid}};
}

// The flags are added to those that the row gave, so an alias or mount client keeps its mark.
net_sGobject PeerTree::header_of(orv_tOix oix) const {
  const auto& [row, children] = entries_.at(oix);
  net_sGobject header = standin::header_of(*row);
  if (row->parent != orv_cNOid) {
    header.sib = ring_of(*row);
    header.flags |= net_mGo_inSibList;
  }
  if (!children.empty()) {
    header.soid = first_child_of(row->oid).soid;
    header.flags |= net_mGo_isParent;
  }
  return header;
}

// `name` is compared with the normalized form of each child's name, and so has to come in that
// form.
const ObjectRow* PeerTree::find_child(const ObjectRow& parent, std::string_view name) const {
  for (const orv_tOix oix : children(parent.oid)) {
    const ObjectRow* child = entries_.at(oix).row;
    cdh_sObjName forms;
    if (cdh_ObjName(&forms, child->name.c_str())->norm == name) return child;
  }
  return nullptr;
}

// Sends the ancestors from the root down, then the object among its siblings. Unlike the links,
// the choice of siblings does not wrap round: for object 4 of 1 to 5, with 2 before and 3 after,
// it is 2, 3, 4, 5.
NetMessage PeerTree::reply_with(const ObjectRow* row, orv_tUInt32 before, orv_tUInt32 after) const {
  constexpr std::size_t kFixedPart = offsetof(net_sObjectR, g);
  if (row == nullptr) return NetMessage::of(net_eMsg_objectR, net_sObjectR{.sts = GDH__NOSUCHOBJ}, kFixedPart);

  std::vector<orv_tOix> sent{row->oid.oix};
  if (row->parent != orv_cNOid) {
    const std::vector<orv_tOix>& ring = children(row->parent);
    const auto place = std::ranges::find(ring, row->oid.oix);
    sent.assign(place - std::min<std::ptrdiff_t>(before, place - ring.begin()),
                place + std::min<std::ptrdiff_t>(after + 1LL, ring.end() - place));
  }
  // Each ancestor goes in front of those already there, so a parent always precedes its child. The
  // climb ends above the root, where `find` gives null.
  for (const ObjectRow* above = find(row->parent); above != nullptr; above = find(above->parent))
    sent.insert(sent.begin(), above->oid.oix);

  const net_sObjectR head{.sts = GDH__SUCCESS, .oid = row->oid, .count = static_cast<orv_tUInt32>(sent.size())};
  NetMessage reply = NetMessage::of(net_eMsg_objectR, head, kFixedPart);
  for (const orv_tOix oix : sent) reply.append(orv::bytes_of(header_of(oix)));
  return reply;
}

// Walks down from the given parent, one segment at a time. With "A-B", the first step leaves "B"
// and the second nothing. An empty name means the parent itself, and a segment that is not found
// ends the walk with a null row.
NetMessage PeerTree::answer(const net_sNameToObject& request) const {
  const ObjectRow* row = find(request.poid);
  for (std::string_view path = orv::text_of({request.name, request.len}); row != nullptr && !path.empty();) {
    const std::string_view segment = path.substr(0, path.find('-'));
    path.remove_prefix(std::min(segment.size() + 1, path.size()));
    row = find_child(*row, segment);
  }
  return reply_with(row, request.lcount, request.rcount);
}

NetMessage PeerTree::answer(const net_sOidToObject& request) const {
  return reply_with(find(request.oid), request.lcount, request.rcount);
}

// The new child goes last, so its next sibling is the first child and its previous one the former
// last. Both get a link to it. The list must grow first, as `ring_of` looks for the object in it.
net_sSiblings PeerTree::join_parent(ObjectRow& row) {
  entries_.at(row.parent.oix).children.push_back(row.oid.oix);
  const auto [next, previous] = ring_of(row);
  return {.flink = next, .newblink = row.oid.oix, .blink = previous, .newflink = row.oid.oix};
}

// The neighbours are read while the object is still in the list, and are then linked to each
// other. When 7 leaves 5, 7, 9, the next is 9 with 5 behind it.
net_sSiblings PeerTree::leave_parent(const ObjectRow& row) {
  const auto [next, previous] = ring_of(row);
  std::erase(entries_.at(row.parent.oix).children, row.oid.oix);
  return {.flink = next, .newblink = previous, .blink = previous, .newflink = next};
}

// The row must already be in the volume, and its parent in the tree.
NetMessage PeerTree::create(orv_tOid oid) {
  ObjectRow& row = *std::ranges::find(volume_.objects, oid, &ObjectRow::oid);
  entries_[oid.oix].row = &row;

  net_sCreateObject notice{.notify = {.oid = oid}, .sib = join_parent(row)};
  // Read after the joining, so that an only child is named as the first.
  notice.par = first_child_of(row.parent);
  return NetMessage::of(net_eMsg_createObject, notice);
}

// The row stays in the volume; only the tree forgets it. Its children should go first, since their
// parent's list goes with the entry.
NetMessage PeerTree::remove(orv_tOid oid) {
  const ObjectRow& row = *entries_.at(oid.oix).row;
  net_sDeleteObject notice{.notify = {.oid = oid}, .sib = leave_parent(row)};
  notice.par = first_child_of(row.parent);

  entries_.erase(oid.oix);
  return NetMessage::of(net_eMsg_deleteObject, notice);
}

// The object becomes the last child of `parent`, even if that was its parent before. `parent` must
// not be the object or lie below it, or a climb to the root would never end.
NetMessage PeerTree::move(orv_tOid oid, orv_tOid parent) {
  ObjectRow& row = *entries_.at(oid.oix).row;
  net_sMoveObject notice{.notify = {.oid = oid}, .osib = leave_parent(row)};
  notice.opar = first_child_of(row.parent);

  // `leave_parent` and `opar` need the old parent, `join_parent` the new one, so the row changes
  // between them.
  row.parent = parent;
  notice.nsib = join_parent(row);
  notice.npar = first_child_of(parent);
  notice.sib = ring_of(row);
  return NetMessage::of(net_eMsg_moveObject, notice);
}

// The entries hold no names, so nothing else needs to change, and the object keeps its place among
// its siblings.
NetMessage PeerTree::rename(orv_tOid oid, const std::string& name) {
  ObjectRow& row = *entries_.at(oid.oix).row;
  row.name = name;
  return NetMessage::of(net_eMsg_renameObject,
                        net_sRenameObject{.notify = {.oid = oid}, .f = standin::header_of(row).f});
}

}  // namespace standin
