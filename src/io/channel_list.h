// Building a card's channel entries from its channel objects, or else from the channels in its body.
#pragma once

#include <string>
#include <vector>

#include "io/io.h"

namespace orv::io {

/// A channel attribute of a card's body, or of an object embedded in that body.
struct BodyChannels {
  std::string name;  ///< Within the card.
  orv_tCid cid;
  orv_tUInt32 offset;
  orv_tUInt32 elements;
};

/// Where a card has its channels, and how many entries they need.
struct ChannelPlan {
  int entries = 0;
  bool fixed_numbering = false;  ///< A channel object's `Number` is its entry, and one without a signal gets none.
  bool has_channel_objects = false;
  std::vector<BodyChannels> body_channels;
};

orv_tStatus plan_channels(orv_tOid card, orv_tCid cid, const std::string& card_name, ChannelPlan* plan);

/// Fills the card's entries, which are empty, and puts the signals of channel objects under supervision. After a
/// failure the card keeps the entries made so far.
orv_tStatus link_channels(io_sCtx& ctx, io_sCard& card, const std::string& card_name, const ChannelPlan& plan);

/// Drops the entry's links and empties it.
void unlink_channel(io_sChannel& entry);

}  // namespace orv::io
