// A card whose channels, signals and cells are ordinary memory, for tests that need no database.
#pragma once

#include <memory>
#include <vector>

#include "io/bus_area.h"
#include "io/driver.h"

namespace test {

// Channel, signal and value share one allocation, so the three pointers of an entry stay valid
// equally long.
template <class Channel, class Signal, class Value>
struct LoosePoint {
  Channel channel;
  Signal signal;
  Value value;
};

// The card and ctx point into this object and its vectors, so a copy would still point into its
// source.
class LooseCard {
 public:
  LooseCard() { entries_.reserve(kRoom); }

  /// Adds a connected channel that converts, and whose ranges, if it has any, scale one to one.
  template <class Channel, class Signal, class Value>
  LoosePoint<Channel, Signal, Value>& add(orv_tCid cid, orv_eDataRepEnum rep, orv_tUInt16 number = 0) {
    const auto point = std::make_shared<LoosePoint<Channel, Signal, Value>>();
    Channel& channel = point->channel;
    // The requires checks skip fields that a channel class lacks, so one function serves analog,
    // integer and digital channels.
    if constexpr (requires { channel.Representation; }) channel.Representation = rep;
    if constexpr (requires { channel.Number; }) channel.Number = number;
    if constexpr (requires { channel.ConversionOn; }) channel.ConversionOn = 1;
    if constexpr (requires { channel.ActValRangeHigh; }) {
      // With all ranges from -2^40 to 2^40 each slope is 1 and each offset 0. The coefficients
      // themselves are not computed here.
      channel.RawValRangeLow = channel.ChannelSigValRangeLow = channel.SensorSigValRangeLow = -0x1p40F;
      channel.RawValRangeHigh = channel.ChannelSigValRangeHigh = channel.SensorSigValRangeHigh = 0x1p40F;
      channel.ActValRangeLow = -0x1p40F;
      channel.ActValRangeHigh = 0x1p40F;
    }

    points_.push_back(point);
    entries_.push_back({.cop = &channel, .sop = &point->signal, .vbp = &point->value, .ChanClass = cid});
    // Each add announces the list anew, which also undoes a ChanListSize that a test has lowered.
    card.chanlist = entries_.data();
    card.ChanListSize = static_cast<int>(entries_.size());
    return *point;
  }

  auto& add_ai(orv_eDataRepEnum rep) { return add<orv_sClass_ChanAi, orv_sClass_Ai, float>(orv_eClass_ChanAi, rep); }
  auto& add_ao(orv_eDataRepEnum rep) { return add<orv_sClass_ChanAo, orv_sClass_Ao, float>(orv_eClass_ChanAo, rep); }
  auto& add_ii(orv_eDataRepEnum rep) { return add<orv_sClass_ChanIi, orv_sClass_Ii, int>(orv_eClass_ChanIi, rep); }
  auto& add_io(orv_eDataRepEnum rep) { return add<orv_sClass_ChanIo, orv_sClass_Io, int>(orv_eClass_ChanIo, rep); }
  auto& add_di(orv_eDataRepEnum rep, orv_tUInt16 number) {
    return add<orv_sClass_ChanDi, orv_sClass_Di, orv_tBoolean>(orv_eClass_ChanDi, rep, number);
  }
  auto& add_do(orv_eDataRepEnum rep, orv_tUInt16 number) {
    return add<orv_sClass_ChanDo, orv_sClass_Do, orv_tBoolean>(orv_eClass_ChanDo, rep, number);
  }

  // Checked against the entries added and not against ChanListSize, so a test can look beyond a
  // lowered size. An index past the last entry throws std::out_of_range.
  io_sChannel& entry(std::size_t index) { return entries_.at(index); }
  io_sChannel& last() { return entries_.back(); }

  orv_sNode node{};
  orv_sClass_IOHandler handler{};
  io_sCtx ctx{.Node = &node, .IOHandler = &handler, .ScanTime = 0.1F};
  io_sCard card{};

 private:
  static constexpr std::size_t kRoom = 40;  // So that entries do not move.

  std::vector<io_sChannel> entries_;
  // A shared pointer to void keeps the deleter of the real type, so points of different types fit
  // in one vector.
  std::vector<std::shared_ptr<void>> points_;
};

}  // namespace test
