// The objects of another node's root volume, as its network handler tells of them.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "standin/description.h"
#include "standin/net_message.h"

namespace standin {

/// Follows neither aliases nor mounts.
class PeerTree {
 public:
  /// `volume` must outlive the tree, and the tree changes its rows.
  explicit PeerTree(Volume& volume);

  /// Null if there is no such object.
  ObjectRow* find(orv_tOid oid) const;
  const std::vector<orv_tOix>& children(orv_tOid parent) const { return entries_.at(parent.oix).children; }
  std::vector<const ObjectRow*> objects() const;

  NetMessage answer(const net_sNameToObject& request) const;
  NetMessage answer(const net_sOidToObject& request) const;

  // Each change gives the notice that announces it.

  /// Enters an object that was described after the tree was made.
  NetMessage create(orv_tOid oid);
  NetMessage remove(orv_tOid oid);
  NetMessage move(orv_tOid oid, orv_tOid parent);
  NetMessage rename(orv_tOid oid, const std::string& name);

 private:
  struct Entry {
    ObjectRow* row;
    std::vector<orv_tOix> children;
  };

  net_sOixLink ring_of(const ObjectRow& row) const;
  net_sParent first_child_of(orv_tOid parent) const;
  net_sGobject header_of(orv_tOix oix) const;
  const ObjectRow* find_child(const ObjectRow& parent, std::string_view name) const;
  NetMessage reply_with(const ObjectRow* row, orv_tUInt32 before, orv_tUInt32 after) const;
  net_sSiblings join_parent(ObjectRow& row);
  net_sSiblings leave_parent(const ObjectRow& row);

  Volume& volume_;
  std::map<orv_tOix, Entry> entries_;
};

/// All of a header that a row tells by itself: not its place among its siblings, nor its children.
net_sGobject header_of(const ObjectRow& row);

}  // namespace standin
