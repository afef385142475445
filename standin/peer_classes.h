// Another node's classes, as its network handler tells of them.
#pragma once

#include <deque>

#include "standin/description.h"
#include "standin/net_message.h"

namespace standin {

/// It plays a node whose classes were edited from those of `own`: an attribute with a known name has kept its index,
/// and a class that is laid out as before has kept its time.
class PeerClasses {
 public:
  /// Both descriptions must outlive it. Throws a `DescriptionError` for a class that both have, laid out otherwise,
  /// while they have the same `class_version`.
  PeerClasses(const Description& other, const Description& own);

  /// What the node reports of its class volumes when it connects.
  std::vector<net_sGvolume> volumes() const;

  NetMessage answer(const net_sGetCclass& request) const;
  NetMessage answer(const net_sGetGclass& request) const;

  /// The most attributes that one reply carries.
  orv_tUInt32 page_size = 50;

 private:
  bool is_unchanged(const ClassDefinition& definition) const;
  net_sTime time_of(const ClassDefinition& definition) const;
  orv_tAix index_of(const ClassDefinition& definition, orv_tUInt32 place) const;

  template <class Reply, class Entry>
  NetMessage page_of(net_eMsg subtype, Reply head, const std::vector<Entry>& entries, orv_tUInt32 first) const;

  const Description& other_;
  const Description& own_;
  std::deque<Volume> volumes_;
};

}  // namespace standin
