// Another node: the least that answers as its network handler would.
#pragma once

#include <bit>
#include <map>
#include <optional>
#include <string>

#include "standin/peer_classes.h"
#include "standin/peer_tree.h"

namespace standin {

struct PeerOptions {
  std::endian byte_order = std::endian::native;
  bool serves_classes = true;
};

/// Serves the root volume of a description. The bodies stay in the description, in this machine's byte order whatever
/// the node's, so its `Object`s go on showing and setting them. Change nothing while a request is being answered.
class Peer {
 public:
  /// `own` describes the node that asks. Both must outlive the peer.
  Peer(Description& description, const Description& own, PeerOptions options);

  orv_tNid nid() const { return description_.nid(); }
  const std::string& name() const { return description_.name(); }
  const PeerOptions& options() const { return options_; }

  /// The value of a pointer attribute: `peer.value_behind<float>(level.part(level->ActualValue)) = 2.5F`.
  template <class Value>
  Value& value_behind(const Object<orv_tRtdbRef>& pointer) {
    return *reinterpret_cast<Value*>(cell(pointer.aref()).data());
  }

  /// The data that a reference names, in this machine's byte order; empty if there are none.
  orv::ByteSpan data(const orv_sAttrRef& aref);

  /// The reply, still to be coded; none to a one-way message.
  std::optional<NetMessage> answer(const NetMessage& request);

  PeerTree tree;
  PeerClasses classes;
  std::vector<std::string> files;  ///< What it has in any directory.

 private:
  orv::ByteSpan cell(const orv_sAttrRef& pointer);
  void swap_numbers(const orv_sAttrRef& aref, orv::ByteSpan window) const;

  NetMessage read(const net_sGetObjectInfo& request);
  NetMessage write(const net_sSetObjectInfo& request);
  NetMessage list_files(const net_sFileList& request) const;
  NetMessage list_objects(const net_sClassList& request) const;

  Description& description_;
  PeerOptions options_;
  std::map<std::pair<orv_tOix, orv_tUInt32>, std::vector<std::uint8_t>> cells_;  ///< By object and offset.
};

}  // namespace standin
