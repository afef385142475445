// The BCM2835's pins, and the Gertboard's converters on its SPI0 bus. All of it needs `registers->setup_io()` first.
// A mask has bit n for GPIO n.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orv::devices {

enum class PinFunction : std::uint32_t { kInput = 0b000, kOutput = 0b001, kAlternate0 = 0b100 };
enum class Pull : std::uint32_t { kOff = 0, kUp = 2 };

inline constexpr unsigned kLastGpio = 31;

// SPI0 is the alternate function 0 of these pins.
inline constexpr unsigned kFirstSpiGpio = 7;
inline constexpr unsigned kLastSpiGpio = 11;

inline constexpr int kLargestDacValue = 4095;

void set_pin_function(unsigned gpio, PinFunction function);
void set_pull(std::uint32_t mask, Pull pull);
std::uint32_t read_pin_levels();
void drive_pins(std::uint32_t low_mask, std::uint32_t high_mask);

void setup_spi();

// The two converters have channels 0 and 1. A transfer that is not done within 100 ms is given up.

/// A 10-bit sample.
std::optional<int> read_adc(int channel);
[[nodiscard]] bool write_dac(int channel, int value);

// Busy waits, which follow no clock: the first lets a register access settle.
void short_wait();
void long_wait(int n);

/// The `nbits` low bits of `value` as '1' and '0', the most significant first, cut to fit and terminated.
void make_binary_string(int nbits, std::uint32_t value, std::span<char> text);

}  // namespace orv::devices
