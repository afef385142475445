// What nearly every driver needs: the bodies and cells behind the framework's records, under their types, and the rules
// for analog inputs and for outputs that all drivers share.
#pragma once

#include <algorithm>
#include <cmath>

#include "classes/channels.h"
#include "classes/identities.h"
#include "classes/signals.h"
#include "io/io.h"

namespace orv::io {

/// The topmost superclass of the object's class, by which a driver knows the subclasses of its own classes. Takes the
/// database lock, so it belongs in Init.
orv_tCid root_class(orv_tCid cid, orv_tOid oid);
inline orv_tCid root_class(const Unit& unit) { return root_class(unit.Class, unit.Objid); }

/// The body of an agent, rack or card.
template <class Body>
Body& body_of(const Unit& unit) {
  return *static_cast<Body*>(unit.op);
}

template <class Body>
Body& channel_of(const io_sChannel& entry) {
  return *static_cast<Body*>(entry.cop);
}

template <class Body>
Body& signal_of(const io_sChannel& entry) {
  return *static_cast<Body*>(entry.sop);
}

template <class Value>
Value& cell_of(const io_sChannel& entry) {
  return *static_cast<Value*>(entry.vbp);
}

inline bool is_connected(const io_sChannel& entry) { return entry.cop != nullptr && entry.sop != nullptr; }

/// Entry `index` if the card has it and it is connected, else null.
inline io_sChannel* connected_channel(const io_sCard& card, int index) {
  const bool present = index >= 0 && index < card.ChanListSize;
  return present && is_connected(card.chanlist[index]) ? &card.chanlist[index] : nullptr;
}

/// Makes the entry one without a signal, which nothing converts. `io_close` still drops its links.
inline void leave_out(io_sChannel& entry) { entry.sop = entry.vbp = entry.abs_vbp = nullptr; }

/// `value` after the signal's first-order filter, if it has one that is slower than the scan. A previous value that is
/// not finite is not filtered from, or a single NaN or infinity from a channel would stay in the signal for good. The
/// previous value is read only for a filter, so that an input pass without one only writes its cells.
inline float filtered(const orv_sClass_Ai& signal, float scan_time, const float& previous, float value) {
  constexpr orv_tUInt16 kFirstOrder = 1;
  if (signal.FilterType != kFirstOrder) [[likely]]
    return value;

  const float time_constant = signal.FilterAttribute[0];
  if (!(time_constant > 0 && time_constant > scan_time) || !std::isfinite(previous)) return value;
  return previous + (value - previous) * scan_time / time_constant;
}

/// The electrical value that a channel's coefficients give: of an input's raw value, or of an output's actual value.
template <class Channel>
float signal_value(const Channel& channel, float value) {
  return channel.SigValPolyCoef0 + channel.SigValPolyCoef1 * value;
}

/// One reading of an analog input, in its three forms.
struct Reading {
  orv_tUInt16 raw;
  float signal;
  float actual;
};

/// Filters a reading and stores it in the Ai signal of a connected entry.
inline void store_analog_input(const io_sChannel& entry, float scan_time, Reading reading) {
  auto& signal = signal_of<orv_sClass_Ai>(entry);
  auto& cell = cell_of<orv_tFloat32>(entry);
  signal.RawValue = reading.raw;
  signal.SigValue = reading.signal;
  cell = filtered(signal, scan_time, cell, reading.actual);
}

/// Converts `raw` by the `ChanAi` or `ChanAit` of a connected entry, with the coefficients as they are, and stores it
/// likewise. An unknown sensor type keeps the signal's value.
void convert_analog_input(const io_sChannel& entry, float scan_time, orv_tInt32 raw);

/// Whether outputs must send their fixed values. As `io_write` calls no method during an emergency break, this holds
/// only in the pass during which the break is raised.
inline bool outputs_are_fixed(const io_sCtx& ctx) {
  return ctx.Node->EmergBreakTrue != 0 && ctx.Node->EmergBreakSelect == orv_eEmergBreakSelect_FixedOutput;
}

/// What a connected output channel sends: its fixed value, else its test value, else its signal.
template <class Channel>
auto output_value(const io_sChannel& entry, bool fixed) {
  const auto& channel = channel_of<Channel>(entry);
  if (fixed) return channel.FixedOutValue;
  return channel.TestOn ? channel.TestValue : cell_of<decltype(channel.TestValue)>(entry);
}

/// `value` held between the ends of an output channel's `ActValRange`, which may run down, as for a valve that closes
/// as its signal rises. A NaN passes.
template <class Channel>
float within_range(const Channel& channel, float value) {
  const auto [low, high] = std::minmax(channel.ActValRangeLow, channel.ActValRangeHigh);
  if (value > high) return high;
  return value < low ? low : value;
}

/// The raw value, not yet rounded, that an output channel's coefficients give for an actual value.
template <class Channel>
float raw_output(const Channel& channel, float value) {
  return channel.OutPolyCoef0 + channel.OutPolyCoef1 * value;
}

}  // namespace orv::io
