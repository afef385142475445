// From floating point to integers, with a defined result for every input.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace orv::io {

/// `value` cut towards zero; 0 for NaN and for what 64 bits cannot hold. Cast the result to keep its low bytes.
inline std::int64_t truncated(double value) {
  return value >= -0x1p63 && value < 0x1p63 ? static_cast<std::int64_t>(value) : 0;
}

/// As `truncated`, to the nearest integer; halves go away from zero.
inline std::int64_t rounded(double value) { return truncated(value > 0 ? value + 0.5 : value - 0.5); }

/// As `rounded`, held within `low` to `high`.
inline std::int64_t rounded_within(double value, std::int64_t low, std::int64_t high) {
  return rounded(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

/// `value` cut towards zero and held within the range of `Integer`; 0 for NaN.
template <std::integral Integer>
Integer saturated(double value) {
  using Limits = std::numeric_limits<Integer>;
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Integer>(value);
}

/// Whether a range of this width is too narrow to divide by.
inline bool is_empty_range(float width) { return std::fabs(width) < std::numeric_limits<float>::epsilon(); }

}  // namespace orv::io
