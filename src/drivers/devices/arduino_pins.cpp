/*
 * Assigns a card's channels to board pins and converts between channel values and message bytes.
 * `assign` has to run first: it fills the pin sets that all other methods walk. Messages carry no
 * pin numbers with the values, so both sides rely on ascending pin order and on the masks sent at
 * configuration. Digital values take one bit per pin, counted from pin 0, while analog values
 * follow each other for the configured pins only.
 */
#include "drivers/devices/arduino_pins.h"

#include "base/errh.h"
#include "drivers/devices/channel_entries.h"
#include "io/numbers.h"

namespace orv::devices::arduino {
namespace {

using io::cell_of;
using io::channel_of;

/// Just short of a half: boards are calibrated against outputs that round this way.
constexpr double kRounding = 0.49;

// Pin 10 is in byte 1, under bit value 4.
constexpr std::size_t byte_of(std::size_t pin) { return pin / 8; }
constexpr std::uint8_t bit_of(std::size_t pin) { return 1U << (pin % 8); }

/// Enters a channel in `pins`, unless its pin does not exist, or is in use there or in one of the `rivals`.
template <class Channel, std::size_t kPins>
bool claim_pin(const io_sCard& card, io_sChannel& entry, PinSet<kPins>& pins, const auto&... rivals) {
  const std::size_t pin = channel_of<Channel>(entry).Number;
  // Must precede the lookups below, which use `pin` as an index.
  if (pin >= kPins) {
    errh_Error("IO Init Card '%s', max number exceeded", card.Name);
    return false;
  }
  // The two digital sets are each other's rivals, since a pin cannot be input and output at once.
  // Analog sets have none.
  if ((pins.channels[pin] || ... || rivals.channels[pin])) {
    errh_Error("IO Init Card '%s', number already configured", card.Name);
    return false;
  }

  pins.channels[pin] = &entry;
  pins.mask[byte_of(pin)] |= bit_of(pin);
  // Counts mask bytes up to the highest pin, not pins. Pins 2 and 9 give size 2, mask bytes 4 and
  // 2, and count 2.
  pins.size = std::max(pins.size, byte_of(pin) + 1);
  ++pins.count;
  return true;
}

template <std::size_t kPins>
void write_mask(ByteWriter& message, const PinSet<kPins>& pins) {
  // An empty set is still sent, as a single 0, so that the next mask keeps its place.
  message.u8(pins.size).bytes(ByteView(pins.mask).first(pins.size));
}

/// The board has test values, but no fixed ones.
template <class Channel>
auto value_to_send(const io_sChannel& entry) {
  return io::output_value<Channel>(entry, false);
}

template <class Raw>
void write_analog_output(ByteWriter& message, io_sChannel& entry) {
  const orv_sClass_ChanAo& channel = current_output_channel(entry);
  const Raw raw = io::saturated<Raw>(io::raw_output(channel, value_to_send<orv_sClass_ChanAo>(entry)) + kRounding);
  message.write<Raw>(raw);
  // Shows the value after rounding and limiting, as it was put in the message.
  show_analog_output(entry, raw);
}

}  // namespace

orv_eArduino_StatusEnum Pins::assign(const io_sCard& card) {
  for (io_sChannel& entry : io::channels(card)) {
    if (!io::is_connected(entry)) continue;
    // The first refusal ends the assignment, and pins entered before it stay entered.
    if (const auto result = assign(card, entry); result != orv_eArduino_StatusEnum_Success) return result;
  }
  return orv_eArduino_StatusEnum_Success;
}

orv_eArduino_StatusEnum Pins::assign(const io_sCard& card, io_sChannel& entry) {
  switch (entry.ChanClass) {
    case orv_eClass_ChanDi:
      if (!claim_pin<orv_sClass_ChanDi>(card, entry, di_, do_)) return orv_eArduino_StatusEnum_DiConfigureError;
      break;
    case orv_eClass_ChanDo:
      if (!claim_pin<orv_sClass_ChanDo>(card, entry, do_, di_)) return orv_eArduino_StatusEnum_DoConfigureError;
      break;
    case orv_eClass_ChanAi:
      if (!claim_pin<orv_sClass_ChanAi>(card, entry, ai_)) return orv_eArduino_StatusEnum_AiConfigureError;
      io_AiRangeToCoef(&entry);
      break;
    case orv_eClass_ChanAo:
      if (!claim_pin<orv_sClass_ChanAo>(card, entry, ao_)) return orv_eArduino_StatusEnum_AoConfigureError;
      io_AoRangeToCoef(&entry);
      break;
  }
  // Channels of other classes also end here; they are passed over without an error.
  return orv_eArduino_StatusEnum_Success;
}

void Pins::write_masks(ByteWriter& message) const {
  write_mask(message, di_);
  write_mask(message, do_);
  write_mask(message, ai_);
  write_mask(message, ao_);
}

void Pins::read_digital_inputs(ByteReader& message) const {
  // Takes all digital bytes, so that in a ReadAll answer the analog values come next.
  const ByteView bits = message.bytes(di_.size);
  for (std::size_t pin = 0; byte_of(pin) < bits.size(); ++pin) {
    const io_sChannel* entry = di_.channels[pin];
    if (entry == nullptr || !channel_of<orv_sClass_ChanDi>(*entry).ConversionOn) continue;

    cell_of<orv_tBoolean>(*entry) = (bits[byte_of(pin)] & bit_of(pin)) != 0;
  }
}

void Pins::read_analog_inputs(ByteReader& message, float scan_time) const {
  for (io_sChannel* entry : ai_.channels) {
    if (entry == nullptr) continue;

    // Read even if conversion is off, as otherwise each later channel would get its predecessor's
    // value.
    const auto raw = message.read<std::int16_t>();
    if (channel_of<orv_sClass_ChanAi>(*entry).ConversionOn) take_analog_input(*entry, scan_time, raw);
  }
}

void Pins::write_digital_outputs(ByteWriter& message) const {
  const ByteSpan bits = message.reserve(do_.size);
  // The loop only sets bits, so the zeros for outputs that are off and for unused pins come from
  // the fill.
  std::ranges::fill(bits, 0);
  for (std::size_t pin = 0; byte_of(pin) < bits.size(); ++pin) {
    const io_sChannel* entry = do_.channels[pin];
    if (entry != nullptr && value_to_send<orv_sClass_ChanDo>(*entry)) bits[byte_of(pin)] |= bit_of(pin);
  }
}

void Pins::write_analog_outputs(ByteWriter& message, bool sixteen_bits) const {
  for (io_sChannel* entry : ao_.channels) {
    if (entry == nullptr) continue;

    // The width applies to every value in the message: three outputs take 6 bytes or 3.
    if (sixteen_bits) {
      write_analog_output<std::uint16_t>(message, *entry);
    } else {
      write_analog_output<std::uint8_t>(message, *entry);
    }
  }
}

}  // namespace orv::devices::arduino
