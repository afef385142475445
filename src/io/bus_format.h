// How numbers and bits lie in the bytes of a bus area.
#pragma once

#include <limits>
#include <optional>

#include "base/bytes.h"
#include "classes/channels.h"
#include "io/numbers.h"

namespace orv::io {

/// A raw analog value, and the 16 bits of it that its signal shows.
struct RawValue {
  float value;
  orv_tUInt16 shown;
};

/// Reads nothing and writes nothing for a representation that does not suit the kind of value.
class BusFormat {
 public:
  BusFormat(orv_eByteOrderingEnum byte_order, orv_eFloatRepEnum float_rep)
      : integers_(byte_order == orv_eByteOrderingEnum_BigEndian ? std::endian::big : std::endian::little),
        floats_(float_rep == orv_eFloatRepEnum_FloatIEEE ? std::endian::big : integers_) {}

  [[gnu::always_inline]] std::optional<std::int64_t> read_integer(const std::uint8_t* place,
                                                                  orv_eDataRepEnum rep) const {
    switch (rep) {
      case orv_eDataRepEnum_Int32: return load<std::int32_t>(place, integers_);
      case orv_eDataRepEnum_UInt32: return load<std::uint32_t>(place, integers_);
      case orv_eDataRepEnum_Int24: return static_cast<std::int32_t>(load24(place) << 8) >> 8;
      case orv_eDataRepEnum_UInt24: return load24(place);
      case orv_eDataRepEnum_Int16: return load<std::int16_t>(place, integers_);
      case orv_eDataRepEnum_UInt16: return load<std::uint16_t>(place, integers_);
      case orv_eDataRepEnum_Int8: return load<std::int8_t>(place);
      case orv_eDataRepEnum_UInt8: return *place;
      default: return std::nullopt;
    }
  }

  /// Stores as many of the low bytes of `value` as the representation has.
  void write_integer(std::uint8_t* place, orv_eDataRepEnum rep, std::int64_t value) const {
    switch (rep) {
      case orv_eDataRepEnum_Int32:
      case orv_eDataRepEnum_UInt32: return store<std::uint32_t>(place, value, integers_);
      case orv_eDataRepEnum_Int24:
      case orv_eDataRepEnum_UInt24: return store24(place, value);
      case orv_eDataRepEnum_Int16:
      case orv_eDataRepEnum_UInt16: return store<std::uint16_t>(place, value, integers_);
      case orv_eDataRepEnum_Int8:
      case orv_eDataRepEnum_UInt8: return store<std::uint8_t>(place, value);
      default: return;
    }
  }

  [[gnu::always_inline]] std::optional<RawValue> read_analog(const std::uint8_t* place, orv_eDataRepEnum rep) const {
    if (rep == orv_eDataRepEnum_Int16) [[likely]] {  // What nearly all analog modules deliver.
      const auto value = load<std::int16_t>(place, integers_);
      return RawValue{static_cast<float>(value), static_cast<orv_tUInt16>(value)};
    }
    if (rep == orv_eDataRepEnum_Float32) {
      const float value = load<float>(place, floats_);
      return RawValue{value, static_cast<orv_tUInt16>(rounded(value))};
    }

    const std::optional<std::int64_t> value = read_integer(place, rep);
    if (!value) return std::nullopt;
    return RawValue{static_cast<float>(*value), static_cast<orv_tUInt16>(*value)};
  }

  /// Stores the integer nearest to `value` that the representation holds, and returns it; a float is stored as it is,
  /// and the nearest of all integers returned.
  std::int64_t write_analog(std::uint8_t* place, orv_eDataRepEnum rep, float value) const {
    if (rep == orv_eDataRepEnum_Float32) {
      store<float>(place, value, floats_);
      return rounded(value);
    }

    const std::int64_t whole = held_integer(rep, value);
    write_integer(place, rep, whole);
    return whole;
  }

  /// The integer nearest to `value` that an integer representation holds: one beyond it stops at the nearer end, so
  /// that an output never wraps round to the other end of its scale. 0 for NaN.
  static std::int64_t held_integer(orv_eDataRepEnum rep, double value) {
    const Limits limits = limits_of(rep);
    return rounded_within(value, limits.low, limits.high);
  }

  // A word of bits is taken as it lies in memory: a channel's mask is in the area's byte order.

  static std::optional<std::uint32_t> read_word(const std::uint8_t* place, orv_eDataRepEnum rep) {
    switch (rep) {
      case orv_eDataRepEnum_Bit8: return *place;
      case orv_eDataRepEnum_Bit16: return load<std::uint16_t>(place);
      case orv_eDataRepEnum_Bit32: return load<std::uint32_t>(place);
      default: return std::nullopt;
    }
  }

  static void write_word(std::uint8_t* place, orv_eDataRepEnum rep, std::uint32_t word) {
    switch (rep) {
      case orv_eDataRepEnum_Bit8: return store<std::uint8_t>(place, word);
      case orv_eDataRepEnum_Bit16: return store<std::uint16_t>(place, word);
      case orv_eDataRepEnum_Bit32: return store<std::uint32_t>(place, word);
      default: return;
    }
  }

 private:
  struct Limits {
    std::int64_t low;
    std::int64_t high;
  };

  template <class Integer>
  static constexpr Limits limits_of() {
    return {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()};
  }

  static constexpr std::int64_t kInt24Max = (1 << 23) - 1;
  static constexpr std::int64_t kUInt24Max = (1 << 24) - 1;

  static constexpr Limits limits_of(orv_eDataRepEnum rep) {
    switch (rep) {
      case orv_eDataRepEnum_Int32: return limits_of<std::int32_t>();
      case orv_eDataRepEnum_UInt32: return limits_of<std::uint32_t>();
      case orv_eDataRepEnum_Int24: return {-kInt24Max - 1, kInt24Max};
      case orv_eDataRepEnum_UInt24: return {0, kUInt24Max};
      case orv_eDataRepEnum_Int16: return limits_of<std::int16_t>();
      case orv_eDataRepEnum_UInt16: return limits_of<std::uint16_t>();
      case orv_eDataRepEnum_Int8: return limits_of<std::int8_t>();
      case orv_eDataRepEnum_UInt8: return limits_of<std::uint8_t>();
      default: return limits_of<std::int64_t>();
    }
  }

  int low_byte_of_24() const { return integers_ == std::endian::big ? 2 : 0; }

  std::uint32_t load24(const std::uint8_t* place) const {
    const int low = low_byte_of_24();
    return place[2 - low] << 16 | place[1] << 8 | place[low];
  }

  void store24(std::uint8_t* place, std::uint32_t value) const {
    const int low = low_byte_of_24();
    place[low] = value;
    place[1] = value >> 8;
    place[2 - low] = value >> 16;
  }

  std::endian integers_;
  std::endian floats_;
};

}  // namespace orv::io
