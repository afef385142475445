// The card Gertboard: twelve buffered pins of a Raspberry Pi, two analog inputs and two analog outputs.
#include <algorithm>

#include "base/errh.h"
#include "drivers/devices/bcm2835.h"
#include "drivers/devices/channel_entries.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/register_blocks.h"
#include "drivers/method_table.h"
#include "io/numbers.h"

namespace orv::devices::gertboard {
namespace {

using Body = orv_sClass_Gertboard;

// The channel list holds the buffers, then the inputs, then the outputs.
constexpr int kBuffers = 12;
constexpr int kConverterChannels = 2;

struct Buffer {
  // Bit n for GPIO n. Zero also makes the cyclic functions skip the entry, so they touch only what
  // `set_up_buffer` accepted.
  std::uint32_t mask;  ///< Of its pin; 0 if it is not in use.
  orv_eDChanTypeEnum type;
};

struct io_sLocalGertboard {
  Buffer buffers[kBuffers];
  // The input pins together: they get a pull-up at Init and lose it at Close.
  std::uint32_t in_mask;
};

io_sChannel* adc_channel(const io_sCard& card, int channel) {
  // The inputs are entries 12 and 13, the outputs 14 and 15.
  return connected_channel(card, kBuffers + channel, orv_eClass_ChanAi);
}

io_sChannel* dac_channel(const io_sCard& card, int channel) {
  return connected_channel(card, kBuffers + kConverterChannels + channel, orv_eClass_ChanAo);
}

// One connected converter channel is enough to claim the SPI pins for the whole card.
bool uses_spi(const io_sCard& card) {
  for (int channel = 0; channel < kConverterChannels; ++channel) {
    if (adc_channel(card, channel) != nullptr || dac_channel(card, channel) != nullptr) return true;
  }
  return false;
}

void start_spi() {
  for (unsigned gpio = kFirstSpiGpio; gpio <= kLastSpiGpio; ++gpio) set_pin_function(gpio, PinFunction::kAlternate0);
  setup_spi();
}

/// False if the buffer names a pin that does not exist.
bool set_up_buffer(const io_sCard& card, io_sLocalGertboard& local, int index) {
  const io_sChannel* entry = connected_channel(card, index, orv_eClass_ChanD);
  if (entry == nullptr) return true;

  const auto& channel = io::channel_of<orv_sClass_ChanD>(*entry);
  const unsigned number = channel.Number;
  // This must come before the shift below, which is undefined for a 32-bit value from 32 on.
  if (number > kLastGpio) {
    errh_Error("Gertboard channel number error, Buf%d", index + 1);
    return false;
  }
  // The converters win: the pin keeps its SPI function and the buffer's mask stays 0, so the
  // buffer is neither read nor driven. Init still succeeds. Without converters in use, GPIO 7 to
  // 11 are ordinary buffers.
  if (number >= kFirstSpiGpio && number <= kLastSpiGpio && uses_spi(card)) {
    errh_Warning("GPIO Buf and SPI overlap, %d", number);
    return true;
  }

  const Buffer buffer{1U << number, channel.Type};
  // Each type other than `Di` is driven as an output, here and in the cyclic functions.
  const bool is_input = buffer.type == orv_eDChanTypeEnum_Di;
  set_pin_function(number, is_input ? PinFunction::kInput : PinFunction::kOutput);
  if (is_input) local.in_mask |= buffer.mask;
  local.buffers[index] = buffer;
  return true;
}

void compute_coefficients(const io_sCard& card) {
  for (int channel = 0; channel < kConverterChannels; ++channel) {
    if (io_sChannel* entry = adc_channel(card, channel)) io_AiRangeToCoef(entry);
    if (io_sChannel* entry = dac_channel(card, channel)) io_AoRangeToCoef(entry);
  }
}

void read_buffers(const io_sCard& card, const io_sLocalGertboard& local) {
  // One register read serves all inputs, so their values belong to the same moment.
  const std::uint32_t levels = read_pin_levels();
  for (int index = 0; index < kBuffers; ++index) {
    const Buffer& buffer = local.buffers[index];
    if (buffer.mask == 0 || buffer.type != orv_eDChanTypeEnum_Di) continue;

    io::cell_of<orv_tBoolean>(card.chanlist[index]) = (levels & buffer.mask) != 0;
  }
}

// Sorts each output's pin into one of two masks, then drives them all with two register writes.
// With GPIO 17 true and GPIO 18 false, `high` is 0x20000 and `low` is 0x40000.
void write_buffers(const io_sCard& card, const io_sLocalGertboard& local) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  for (int index = 0; index < kBuffers; ++index) {
    const Buffer& buffer = local.buffers[index];
    if (buffer.mask == 0 || buffer.type == orv_eDChanTypeEnum_Di) continue;

    (io::cell_of<orv_tBoolean>(card.chanlist[index]) ? high : low) |= buffer.mask;
  }
  drive_pins(low, high);
}

// Adding 0.5 rounds to the nearest step: 2047.6 becomes 2048. The clamp is needed because
// `write_dac` keeps just the low 12 bits, so a slightly too large value would otherwise come out
// near zero.
int dac_value(io_sChannel& entry) {
  const float raw = io::raw_output(current_output_channel(entry), io::cell_of<orv_tFloat32>(entry));
  return std::clamp(io::saturated<int>(raw + 0.5), 0, kLargestDacValue);
}

orv_tStatus show_status(const io_sCard& card, orv_tStatus sts) { return io::body_of<Body>(card).Status = sts; }

// The registers are mapped before anything touches a pin, and the SPI pins are claimed before the
// buffers are set up. A bad buffer number stops Init at once, with the earlier buffers already
// configured.
orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = cp->Local.emplace<io_sLocalGertboard>();
  registers->setup_io();
  if (uses_spi(*cp)) start_spi();

  for (int index = 0; index < kBuffers; ++index) {
    if (!set_up_buffer(*cp, local, index)) return show_status(*cp, IO__INITFAIL);
  }
  // The pull-up gives an input with nothing connected a defined high level.
  if (local.in_mask != 0) set_pull(local.in_mask, Pull::kUp);
  compute_coefficients(*cp);

  errh_Info("Init of Gertboard '%s'", cp->Name);
  return show_status(*cp, IO__SUCCESS);
}

// Copes with a card that has no local data. Only the pulls are undone: outputs keep their pin
// function and last level.
orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  const auto* local = cp->Local.get<io_sLocalGertboard>();
  if (local != nullptr && local->in_mask != 0) set_pull(local->in_mask, Pull::kOff);

  cp->Local.reset();
  show_status(*cp, orv_cNStatus);
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  // Init must have created the local data, which is used here without a test, as in Write.
  read_buffers(*cp, *cp->Local.get<io_sLocalGertboard>());

  for (int channel = 0; channel < kConverterChannels; ++channel) {
    io_sChannel* entry = adc_channel(*cp, channel);
    if (entry == nullptr) continue;

    const std::optional<int> raw = read_adc(channel);
    // A failed transfer ends the scan: this input and any after it keep their old signals, while
    // the buffers are already updated.
    if (!raw) return show_status(*cp, IO__ERRDEVICE);
    take_analog_input(*entry, ctx->ScanTime, *raw);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  write_buffers(*cp, *cp->Local.get<io_sLocalGertboard>());

  for (int channel = 0; channel < kConverterChannels; ++channel) {
    io_sChannel* entry = dac_channel(*cp, channel);
    if (entry == nullptr) continue;

    const int raw = dac_value(*entry);
    if (!write_dac(channel, raw)) return show_status(*cp, IO__ERRDEVICE);
    // Reached only after the transfer succeeded, so the signal shows what the converter was really
    // sent.
    show_analog_output(*entry, raw);
  }
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::devices::gertboard

using namespace orv::devices::gertboard;

constinit const orv_sMethodBinding orv_gGertboard_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {},
};
