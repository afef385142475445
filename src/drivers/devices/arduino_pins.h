// The channels of an Arduino card by pin number, and how their values lie in the messages.
#pragma once

#include <array>

#include "base/bytes.h"
#include "drivers/devices/classes.h"
#include "io/io.h"

namespace orv::devices::arduino {

/// The pins of one kind that are in use.
template <std::size_t kPins>
struct PinSet {
  std::array<io_sChannel*, kPins> channels{};  ///< By `Number`.
  std::array<std::uint8_t, kPins / 8> mask{};  ///< Bit `Number` % 8 of byte `Number` / 8.
  std::size_t size = 0;                        ///< The bytes of `mask` up to the last one with a bit.
  std::size_t count = 0;
};

class Pins {
 public:
  /// Takes the card's connected channels. The first with a bad `Number` is logged, and gives the error of its kind.
  orv_eArduino_StatusEnum assign(const io_sCard& card);

  bool has_digital_inputs() const { return di_.count > 0; }
  bool has_digital_outputs() const { return do_.count > 0; }
  bool has_analog_inputs() const { return ai_.count > 0; }
  bool has_analog_outputs() const { return ao_.count > 0; }

  /// The four masks, each behind its size.
  void write_masks(ByteWriter& message) const;

  // The bytes that the two functions after them take.
  std::size_t digital_input_size() const { return di_.size; }
  std::size_t analog_input_size() const { return ai_.count * sizeof(std::uint16_t); }

  void read_digital_inputs(ByteReader& message) const;
  void read_analog_inputs(ByteReader& message, float scan_time) const;

  void write_digital_outputs(ByteWriter& message) const;
  void write_analog_outputs(ByteWriter& message, bool sixteen_bits) const;

 private:
  static constexpr std::size_t kDigitalPins = 80;
  static constexpr std::size_t kAnalogPins = 32;

  orv_eArduino_StatusEnum assign(const io_sCard& card, io_sChannel& entry);

  // A digital pin is in one of these two at most.
  PinSet<kDigitalPins> di_;
  PinSet<kDigitalPins> do_;

  PinSet<kAnalogPins> ai_;
  PinSet<kAnalogPins> ao_;
};

}  // namespace orv::devices::arduino
