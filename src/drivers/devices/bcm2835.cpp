/*
 * Works the pins and the SPI controller through the shared `registers`, with no state of its own
 * beyond the hardware's. Pin calls go straight to the GPIO block. Both converter calls pack a
 * two-byte command and hand it to `exchange_bytes`, which selects a chip, fills the FIFO, polls
 * for the end and collects the reply. `setup_spi` comes before the first transfer, and two
 * transfers must not interleave.
 */
#include "drivers/devices/bcm2835.h"

#include "base/text.h"
#include "drivers/devices/register_blocks.h"
#include "drivers/waiting.h"

namespace orv::devices {
namespace {

// The GPIO block begins with the function select words.
constexpr unsigned kPinsPerSelectWord = 10;
constexpr unsigned kFunctionBits = 3;
constexpr std::uint32_t kFunctionMask = 0b111;

constexpr Register kSet{Block::kGpio, 7};
constexpr Register kClear{Block::kGpio, 10};
constexpr Register kLevel{Block::kGpio, 13};
constexpr Register kPullControl{Block::kGpio, 37};
constexpr Register kPullClock{Block::kGpio, 38};

constexpr Register kSpiControl{Block::kSpi0, 0};
constexpr Register kSpiFifo{Block::kSpi0, 1};
constexpr Register kSpiClock{Block::kSpi0, 2};

// The bits of the SPI control word.
constexpr std::uint32_t kSelectAdc = 0;
constexpr std::uint32_t kSelectDac = 1;
constexpr std::uint32_t kClearFifos = 0b11 << 4;
constexpr std::uint32_t kActive = 1U << 7;
constexpr std::uint32_t kDone = 1U << 16;

constexpr std::uint32_t kSpiClockDivider = 250;
constexpr std::chrono::milliseconds kTransferPatience{100};

constexpr std::uint32_t kAdcCommand = 0xD0;  ///< Start, single-ended, most significant bit first.
constexpr std::uint32_t kDacCommand = 0x30;  ///< Gain 1, output on.

constexpr long kShortWaitSteps = 100;
constexpr long kLongWaitSteps = 1'600'000;

struct BytePair {
  std::uint32_t first;
  std::uint32_t second;
};

void spin(long steps) {
  // The empty `asm volatile` keeps the compiler from removing a loop without effect.
  for (long step = 0; step < steps; ++step) asm volatile("");
}

bool wait_until_done() {
  const drivers::Deadline deadline(kTransferPatience);
  for (;;) {
    // The time first: a thread that was kept from running must look once more before it gives up.
    const bool last_look = deadline.passed();
    if ((registers->read(kSpiControl) & kDone) != 0) return true;
    if (last_look) return false;
  }
}

// SPI shifts one byte in for each byte out, so two sent bytes bring two back. Both ways out
// rewrite the control word without `kActive`, which ends the transfer.
std::optional<BytePair> exchange_bytes(std::uint32_t chip_select, BytePair sent) {
  short_wait();
  registers->write(kSpiControl, kActive | chip_select);
  registers->write(kSpiFifo, sent.first);
  registers->write(kSpiFifo, sent.second);

  if (!wait_until_done()) {
    // Bytes left in the FIFOs would shift every later sample.
    registers->write(kSpiControl, kDone | kClearFifos);
    return std::nullopt;
  }

  registers->write(kSpiControl, kDone);
  // Braces evaluate from left to right, so `first` is the byte that arrived first.
  return BytePair{registers->read(kSpiFifo), registers->read(kSpiFifo)};
}

}  // namespace

void set_pin_function(unsigned gpio, PinFunction function) {
  const Register select{Block::kGpio, static_cast<int>(gpio / kPinsPerSelectWord)};
  // GPIO 17 lies in word 1 at shift 7 * 3 = 21. The word is read first so that its other pins keep
  // their functions.
  const unsigned shift = gpio % kPinsPerSelectWord * kFunctionBits;
  const std::uint32_t other_pins = registers->read(select) & ~(kFunctionMask << shift);
  registers->write(select, other_pins | static_cast<std::uint32_t>(function) << shift);
}

void set_pull(std::uint32_t mask, Pull pull) {
  registers->write(kPullControl, static_cast<std::uint32_t>(pull));
  short_wait();
  // The clock latches the pull into the pins of `mask` only; the others keep theirs.
  registers->write(kPullClock, mask);
  short_wait();
  registers->write(kPullControl, 0);
  registers->write(kPullClock, 0);
}

std::uint32_t read_pin_levels() { return registers->read(kLevel); }

void drive_pins(std::uint32_t low_mask, std::uint32_t high_mask) {
  // A zero bit leaves its pin alone. A pin in both masks ends high, because it is set last.
  registers->write(kClear, low_mask);
  registers->write(kSet, high_mask);
}

void setup_spi() {
  registers->write(kSpiClock, kSpiClockDivider);
  registers->write(kSpiControl, kDone | kClearFifos);
  registers->write(kSpiControl, kDone);
}

std::optional<int> read_adc(int channel) {
  const std::optional<BytePair> got = exchange_bytes(kSelectAdc, {kAdcCommand | channel << 5, 0});
  if (!got) return std::nullopt;
  // The first byte carries the top three bits: 0x05 and 0x7E give 640 + 63 = 703.
  return (got->first << 7 & 0x3FF) | (got->second >> 1 & 0x7F);
}

bool write_dac(int channel, int value) {
  // The mask wraps instead of clamping, so 4096 would become 0. Channel 1 with 0xABC sends 0xBA,
  // then 0xBC.
  const auto bits = static_cast<std::uint32_t>(value & kLargestDacValue);
  return exchange_bytes(kSelectDac, {kDacCommand | channel << 7 | bits >> 8, bits & 0xFF}).has_value();
}

void short_wait() { spin(kShortWaitSteps); }

void long_wait(int n) { spin(n * kLongWaitSteps); }

void make_binary_string(int nbits, std::uint32_t value, std::span<char> text) {
  copy_text(text, "");
  // Shifting a 32-bit value by 32 or more is undefined, so such places are written as '0'.
  for (int bit = nbits - 1; bit >= 0; --bit) append_text(text, bit < 32 && (value >> bit & 1) != 0 ? "1" : "0");
}

}  // namespace orv::devices
