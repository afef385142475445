// Each scan's conversion between a card's bus areas and its signals.
#include "io/bus_area.h"

#include <algorithm>

#include "io/bus_format.h"
#include "io/convert.h"
#include "io/driver.h"
#include "io/sensor.h"

using namespace orv;
using namespace orv::io;

namespace {

constexpr float kValueOfUnknownSensor = 0;

/// The elements that both a block channel and its signal have; a string's element is a character.
struct Block {
  orv_eDataRepEnum rep;
  std::size_t stride;
  std::size_t count;
};

template <class Channel>
Block block_of(const io_sChannel& entry) {
  const auto& channel = channel_of<Channel>(entry);
  const orv_eDataRepEnum rep = channel.Representation;
  const std::size_t stride = GetChanSize(rep);

  const bool is_text = entry.SigType == orv_eType_String;
  const bool is_supported = is_text ? rep == orv_eDataRepEnum_Int8 || rep == orv_eDataRepEnum_UInt8
                                    : rep != orv_eDataRepEnum_Int24 && rep != orv_eDataRepEnum_UInt24;
  const std::size_t in_signal = std::size_t{entry.SigElem} * (is_text ? entry.SigStrSize : 1);
  return {rep, stride, is_supported ? std::min(channel.Size / stride, in_signal) : 0};
}

[[gnu::always_inline]] inline void read_analog(io_sChannel& entry, const std::uint8_t* place, BusFormat format,
                                               float scan_time) {
  const auto& channel = channel_of<orv_sClass_ChanAi>(entry);
  if (!channel.ConversionOn) return;
  if (channel.CalculateNewCoef) [[unlikely]]
    io_AiRangeToCoef(&entry);

  const std::optional<RawValue> raw = format.read_analog(place, channel.Representation);
  if (!raw) return;

  const float actual = sensor_value<float>(channel, raw->value, kValueOfUnknownSensor);
  store_analog_input(entry, scan_time, {raw->shown, signal_value(channel, raw->value), actual});
}

template <class Channel>
void read_digital(const io_sChannel& entry, const std::uint8_t* place) {
  const auto& channel = channel_of<Channel>(entry);
  if (!channel.ConversionOn) return;

  if (const std::optional<std::uint32_t> word = BusFormat::read_word(place, channel.Representation)) {
    const bool is_set = (*word & entry.mask) != 0;
    store<orv_tUInt16>(entry.vbp, channel.InvertOn ? !is_set : is_set);  // Cards use the low half of a digital cell.
  }
}

void read_integer(const io_sChannel& entry, const std::uint8_t* place, BusFormat format) {
  const auto& channel = channel_of<orv_sClass_ChanIi>(entry);
  if (!channel.ConversionOn) return;

  if (const std::optional<std::int64_t> value = format.read_integer(place, channel.Representation)) {
    cell_of<orv_tInt32>(entry) = static_cast<orv_tInt32>(*value);
  }
}

void read_block(io_sChannel& entry, const std::uint8_t* place, BusFormat format) {
  const auto& channel = channel_of<orv_sClass_ChanBi>(entry);
  const Block block = block_of<orv_sClass_ChanBi>(entry);

  if (entry.SigType == orv_eType_String) {
    std::copy_n(place, block.count, &cell_of<std::uint8_t>(entry));
  } else if (entry.SigType == orv_eType_Int32) {
    for (orv_tInt32& cell : std::span(&cell_of<orv_tInt32>(entry), block.count)) {
      if (const auto value = format.read_integer(place, block.rep)) cell = static_cast<orv_tInt32>(*value);
      place += block.stride;
    }
  } else if (entry.SigType == orv_eType_Float32) {
    if (channel.CalculateNewCoef) io_BiRangeToCoef(&entry);
    for (float& cell : std::span(&cell_of<float>(entry), block.count)) {
      const std::optional<RawValue> raw = format.read_analog(place, block.rep);
      if (raw) cell = sensor_value<double>(channel, raw->value, kValueOfUnknownSensor);
      place += block.stride;
    }
  }
}

void write_analog(io_sChannel& entry, std::uint8_t* place, BusFormat format, bool fixed) {
  const auto& channel = channel_of<orv_sClass_ChanAo>(entry);
  if (channel.CalculateNewCoef) io_AoRangeToCoef(&entry);

  const float value = within_range(channel, output_value<orv_sClass_ChanAo>(entry, fixed));
  const std::int64_t raw = format.write_analog(place, channel.Representation, raw_output(channel, value));

  auto& signal = signal_of<orv_sClass_Ao>(entry);
  signal.SigValue = signal_value(channel, value);
  signal.RawValue = static_cast<orv_tUInt16>(raw);
}

template <class Channel>
void write_digital(const io_sChannel& entry, std::uint8_t* place, bool fixed) {
  const auto& channel = channel_of<Channel>(entry);
  const orv_eDataRepEnum rep = channel.Representation;
  const bool is_set = (output_value<Channel>(entry, fixed) != 0) != (channel.InvertOn != 0);

  if (const std::optional<std::uint32_t> word = BusFormat::read_word(place, rep)) {
    BusFormat::write_word(place, rep, is_set ? *word | entry.mask : *word & ~entry.mask);
  }
}

void write_integer(const io_sChannel& entry, std::uint8_t* place, BusFormat format, bool fixed) {
  const auto& channel = channel_of<orv_sClass_ChanIo>(entry);
  format.write_integer(place, channel.Representation, output_value<orv_sClass_ChanIo>(entry, fixed));
}

void write_block(io_sChannel& entry, std::uint8_t* place, BusFormat format) {
  const auto& channel = channel_of<orv_sClass_ChanBo>(entry);
  const Block block = block_of<orv_sClass_ChanBo>(entry);

  if (entry.SigType == orv_eType_String) {
    std::copy_n(&cell_of<std::uint8_t>(entry), block.count, place);
  } else if (entry.SigType == orv_eType_Int32) {
    for (const orv_tInt32 cell : std::span(&cell_of<orv_tInt32>(entry), block.count)) {
      format.write_integer(place, block.rep, cell);
      place += block.stride;
    }
  } else if (entry.SigType == orv_eType_Float32) {
    if (channel.CalculateNewCoef) io_BoRangeToCoef(&entry);
    for (const float cell : std::span(&cell_of<float>(entry), block.count)) {
      format.write_analog(place, block.rep, raw_output(channel, within_range(channel, cell)));
      place += block.stride;
    }
  }
}

bool has_type(const io_sChannel& entry, orv_eDChanTypeEnum type) {
  return channel_of<orv_sClass_ChanD>(entry).Type == type;
}

/// Out of line, so that the loop over analog inputs keeps its values in registers.
[[gnu::noinline]] void read_other(io_sChannel& entry, const std::uint8_t* inputs, const std::uint8_t* diagnosis,
                                  BusFormat format) {
  switch (entry.ChanClass) {
    case orv_eClass_ChanDi: read_digital<orv_sClass_ChanDi>(entry, inputs + entry.offset); break;
    case orv_eClass_ChanBi: read_block(entry, inputs + entry.offset, format); break;
    case orv_eClass_ChanBiBlob:
      std::copy_n(inputs + entry.offset, entry.SigStrSize, &cell_of<std::uint8_t>(entry));
      break;
    case orv_eClass_ChanD:
      if (has_type(entry, orv_eDChanTypeEnum_Di)) read_digital<orv_sClass_ChanD>(entry, inputs + entry.offset);
      break;
    case orv_eClass_ChanIi:
      if ((entry.udata & kDiagnosticChannel) == 0) {
        read_integer(entry, inputs + entry.offset, format);
      } else if (diagnosis != nullptr) {
        read_integer(entry, diagnosis + entry.offset, format);
      }
      break;
  }
}

/// How many channels ahead of the one that it converts the pass asks for the lines of another. The bodies of a large
/// card are not in the cache when its pass comes by, and a line from memory takes many times as long as the work on a
/// channel whose lines are at hand. The entries lie in one array, which the processor fetches ahead by itself.
constexpr std::size_t kLookAhead = 16;

[[gnu::always_inline]] inline void prefetch(const void* body, std::size_t offset) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(body) + offset));
}

/// Asks for the lines that `read_analog` touches beyond the entry, in the order in which they lie: those of the
/// channel's flags and of its coefficients, which are 68 bytes apart, that of the signal's values, and the cell.
/// Harmless for an entry of another kind or an empty one, as a prefetch never faults.
[[gnu::always_inline]] inline void prefetch_analog(const io_sChannel& entry) {
  prefetch(entry.cop, offsetof(orv_sClass_ChanAi, Representation));
  prefetch(entry.cop, offsetof(orv_sClass_ChanAi, SensorPolyCoef1));
  prefetch(entry.sop, offsetof(orv_sClass_Ai, SigValue));
  prefetch(entry.vbp, 0);
}

/// Where the card's part of an area begins. A card without channels in a direction may have a null area.
template <class Byte>
Byte* part_of(const io_sCard& card, Byte* area) {
  return area != nullptr ? area + card.offset : nullptr;
}

}  // namespace

void io_bus_card_read(io_tCtx ctx, const io_sRack*, const io_sCard* cp, const void* input_area, const void* diag_area,
                      orv_eByteOrderingEnum byte_order, orv_eFloatRepEnum float_rep) {
  const BusFormat format(byte_order, float_rep);
  const float scan_time = ctx->ScanTime;
  const auto* diagnosis = static_cast<const std::uint8_t*>(diag_area);
  const std::uint8_t* inputs = part_of(*cp, static_cast<const std::uint8_t*>(input_area));

  const std::span<io_sChannel> entries = channels(*cp);
  for (const io_sChannel& entry : entries.first(std::min(kLookAhead, entries.size()))) prefetch_analog(entry);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i + kLookAhead < entries.size()) prefetch_analog(entries[i + kLookAhead]);
    io_sChannel& entry = entries[i];
    if (!is_connected(entry)) continue;

    if (entry.ChanClass == orv_eClass_ChanAi) [[likely]] {
      read_analog(entry, inputs + entry.offset, format, scan_time);
    } else {
      read_other(entry, inputs, diagnosis, format);
    }
  }
}

void io_bus_card_write(io_tCtx ctx, const io_sCard* cp, void* output_area, orv_eByteOrderingEnum byte_order,
                       orv_eFloatRepEnum float_rep) {
  const BusFormat format(byte_order, float_rep);
  const bool fixed = outputs_are_fixed(*ctx);
  std::uint8_t* outputs = part_of(*cp, static_cast<std::uint8_t*>(output_area));

  for (io_sChannel& entry : channels(*cp)) {
    if (!is_connected(entry)) continue;

    switch (entry.ChanClass) {
      case orv_eClass_ChanAo: write_analog(entry, outputs + entry.offset, format, fixed); break;
      case orv_eClass_ChanDo: write_digital<orv_sClass_ChanDo>(entry, outputs + entry.offset, fixed); break;
      case orv_eClass_ChanIo: write_integer(entry, outputs + entry.offset, format, fixed); break;
      case orv_eClass_ChanBo: write_block(entry, outputs + entry.offset, format); break;
      case orv_eClass_ChanBoBlob:
        std::copy_n(&cell_of<std::uint8_t>(entry), entry.SigStrSize, outputs + entry.offset);
        break;
      case orv_eClass_ChanD:
        if (has_type(entry, orv_eDChanTypeEnum_Do))
          write_digital<orv_sClass_ChanD>(entry, outputs + entry.offset, fixed);
        break;
    }
  }
}
