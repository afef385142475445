// The attributes of a class, which another node sends a page at a time.
#pragma once

#include <vector>

#include "protocol/net.h"

namespace orv::remote {

template <class Attribute>
class AttributePages {
 public:
  /// The index to ask for next.
  orv_tUInt32 next() const { return attributes_.size(); }

  bool is_complete() const { return complete_; }
  const std::vector<Attribute>& attributes() const { return attributes_; }

  /// Takes a reply that says the class has `total` attributes. False unless it goes on where the last one ended.
  template <class Page>
  bool add(const Page& page, orv_tUInt32 total) {
    if (attributes_.empty()) total_ = total;
    if (total != total_ || total > kMostAttributes || page.saidx != next()) return false;

    complete_ = page.naidx == net_cLastPage;
    const orv_tUInt32 end = complete_ ? total : page.naidx;
    if (end > total || (end <= page.saidx && !complete_) || end - page.saidx > page.acntmsg) return false;

    attributes_.insert(attributes_.end(), page.attr, page.attr + (end - page.saidx));
    return true;
  }

 private:
  /// An attribute index has twelve bits.
  static constexpr orv_tUInt32 kMostAttributes = 4096;

  std::vector<Attribute> attributes_;
  orv_tUInt32 total_ = 0;
  bool complete_ = false;
};

}  // namespace orv::remote
