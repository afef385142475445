// The channel entries of cards on which every place has a fixed meaning, and their analog values.
#pragma once

#include "io/convert.h"
#include "io/driver.h"

namespace orv::devices {

/// Entry `index` if the card has it, it is connected and its channel is of class `cid`; else null.
inline io_sChannel* connected_channel(const io_sCard& card, int index, orv_tCid cid) {
  io_sChannel* entry = io::connected_channel(card, index);
  return entry != nullptr && entry->ChanClass == cid ? entry : nullptr;
}

// These give the channel's body, with new coefficients if a user has asked for them.

inline const orv_sClass_ChanAi& current_input_channel(io_sChannel& entry) {
  const auto& channel = io::channel_of<orv_sClass_ChanAi>(entry);
  if (channel.CalculateNewCoef) io_AiRangeToCoef(&entry);
  return channel;
}

inline const orv_sClass_ChanAo& current_output_channel(io_sChannel& entry) {
  const auto& channel = io::channel_of<orv_sClass_ChanAo>(entry);
  if (channel.CalculateNewCoef) io_AoRangeToCoef(&entry);
  return channel;
}

/// Converts and filters `raw` into the signal of a connected `ChanAi` or `ChanAit`.
inline void take_analog_input(io_sChannel& entry, float scan_time, orv_tInt32 raw) {
  current_input_channel(entry);
  io::convert_analog_input(entry, scan_time, raw);
}

/// Shows in the signal of a connected `ChanAo` that `raw` has been sent.
inline void show_analog_output(const io_sChannel& entry, orv_tUInt16 raw) {
  auto& signal = io::signal_of<orv_sClass_Ao>(entry);
  signal.RawValue = raw;
  signal.SigValue = io::signal_value(io::channel_of<orv_sClass_ChanAo>(entry), io::cell_of<orv_tFloat32>(entry));
}

}  // namespace orv::devices
