// The curves by which an input channel turns a raw value into an actual one.
#pragma once

#include <algorithm>
#include <cmath>

#include "io/driver.h"

namespace orv::io {

/// A channel's `SensorPolyType`.
enum SensorType : orv_tUInt32 {
  kSignalValue = 0,
  kLinear = 1,
  kQuadratic = 2,
  kSquareRoot = 3,
  kSignedSquareRoot = 4,
};

/// The actual value of `raw`, or `unknown` for a sensor type that is none of the above. A square root is scaled in the
/// precision of `Root`; that and `unknown` are what the users differ in.
template <class Root, class Channel>
float sensor_value(const Channel& channel, float raw, float unknown) {
  const float signal = signal_value(channel, raw);
  const auto linear = [&](float x) { return channel.SensorPolyCoef1 * x + channel.SensorPolyCoef0; };
  const auto root = [&](float x) { return static_cast<float>(channel.SensorPolyCoef2 * std::sqrt(Root{x})); };

  if (channel.SensorPolyType == kLinear) [[likely]]
    return linear(raw);
  switch (channel.SensorPolyType) {
    case kSignalValue: return signal;
    case kQuadratic:
      return (channel.SensorPolyCoef2 * signal + channel.SensorPolyCoef1) * signal + channel.SensorPolyCoef0;
    case kSquareRoot: return linear(signal) < 0 ? 0 : root(linear(signal));  // A NaN from the device stays one.
    case kSignedSquareRoot: return linear(signal) >= 0 ? root(linear(signal)) : -root(-linear(signal));
    default: return unknown;
  }
}

/// The actual value of `raw` by the channel's table of line segments. The first and last segments have no end.
inline float table_value(const orv_sClass_ChanAit& channel, float raw) {
  const float signal = signal_value(channel, raw);

  int first = 0;
  int last = std::min<int>(channel.NoOfCoordinates, orv_cAitCoordinates);
  while (last - first > 1) {
    const int middle = (first + last) / 2;
    (signal < channel.InValue[middle] ? last : first) = middle;
  }
  return signal * channel.Slope[first] + channel.Intercept[first];
}

}  // namespace orv::io
