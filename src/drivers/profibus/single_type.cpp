// The cards `Pb_Ai`, `Pb_Ao`, `Pb_Di`, `Pb_Do`, `Pb_Ii` and `Pb_Io`: each is one block of equal channels.
#include "drivers/profibus/single_type.h"

#include <optional>

#include "base/errh.h"
#include "drivers/method_table.h"
#include "drivers/profibus/slave.h"
#include "io/bus_area.h"
#include "io/bus_format.h"
#include "io/convert.h"
#include "io/sensor.h"

namespace orv::profibus {
namespace {

/// A card that takes part in this scan.
template <class Module>
struct RunningCard {
  const Module& module;
  const Slave& slave;
  io_sCardLocal& local;
  ByteSpan block;  ///< The card's part of the slave's inputs or outputs.
};

ByteSpan part_of(ByteSpan area, std::size_t offset, std::size_t size) {
  return offset + size <= area.size() ? area.subspan(offset, size) : ByteSpan();
}

template <class Module>
std::optional<RunningCard<Module>> running(const io_sRack& rack, const io_sCard& card) {
  auto* local = card.Local.get<io_sCardLocal>();
  if (local == nullptr) return std::nullopt;

  const auto& module = io::body_of<Module>(card);
  const auto& slave = io::body_of<Slave>(rack);
  if (module.Status == 0 || is_disabled(slave)) return std::nullopt;

  if constexpr (requires { module.OffsetInputs; }) {
    return {{module, slave, *local, part_of(local->input_area, module.OffsetInputs, module.BytesOfInput)}};
  } else {
    return {{module, slave, *local, part_of(local->output_area, module.OffsetOutputs, module.BytesOfOutput)}};
  }
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  return IO__SUCCESS;
}

// Modules of numbers.

/// A block as an array of integers of 1 to 4 bytes. With any other width it has no elements.
class Numbers {
 public:
  template <class Module>
  explicit Numbers(const RunningCard<Module>& card)
      : block_(card.block),
        width_(card.module.BytesPerChannel),
        is_signed_(card.module.NumberRepresentation == orv_ePbNumberRep_Signed),
        format_(card.slave.ByteOrdering, card.slave.FloatRepresentation) {}

  /// Those of a card's entries that have an element here.
  std::span<io_sChannel> entries_of(const io_sCard& card) const {
    const std::size_t elements = width_ >= 1 && width_ <= std::size(kSigned) ? block_.size() / width_ : 0;
    return io::channels(card).first(std::min(elements, io::channels(card).size()));
  }

  std::int64_t read(std::size_t index) const { return *format_.read_integer(&block_[index * width_], type()); }
  void write(std::size_t index, std::int64_t value) const {
    format_.write_integer(&block_[index * width_], type(), value);
  }
  /// Stores the integer nearest to `raw` that the element holds.
  void write_analog(std::size_t index, float raw) const { format_.write_analog(&block_[index * width_], type(), raw); }

 private:
  static constexpr orv_eDataRepEnum kSigned[] = {orv_eDataRepEnum_Int8, orv_eDataRepEnum_Int16, orv_eDataRepEnum_Int24,
                                                 orv_eDataRepEnum_Int32};
  static constexpr orv_eDataRepEnum kUnsigned[] = {orv_eDataRepEnum_UInt8, orv_eDataRepEnum_UInt16,
                                                   orv_eDataRepEnum_UInt24, orv_eDataRepEnum_UInt32};

  orv_eDataRepEnum type() const { return (is_signed_ ? kSigned : kUnsigned)[width_ - 1]; }

  ByteSpan block_;
  std::size_t width_;
  bool is_signed_;
  io::BusFormat format_;
};

bool is_known(orv_ePbNumberRep representation) {
  return representation == orv_ePbNumberRep_Unsigned || representation == orv_ePbNumberRep_Signed;
}

bool is_connected_as(const io_sChannel& entry, orv_tCid channel_class) {
  return io::is_connected(entry) && entry.ChanClass == channel_class;
}

bool is_analog_input(const io_sChannel& entry) {
  return entry.ChanClass == orv_eClass_ChanAi || entry.ChanClass == orv_eClass_ChanAit;
}

void log_unusable(const char* kind, const io_sCard& card) {
  errh_Info("Error initializing Pb module %s %s", kind, card.Name);
}

/// Logs the first thing that is wrong with a card, if anything is: a rack of another class, else a card that cannot
/// be used. One below a subclass of the slave runs all the same, as far as its `Status` lets it.
template <class Module>
bool check_number_module(const char* kind, const io_sRack& rack, const io_sCard& card) {
  if (rack.Class != orv_eClass_Pb_DP_Slave) {
    errh_Info("Illegal object type %s", card.Name);
    return false;
  }
  if (card.Local.get<io_sCardLocal>() == nullptr) return false;

  const bool is_usable = io::body_of<Module>(card).Status != 0;
  if (!is_usable) log_unusable(kind, card);
  return is_usable;
}

float raw_value(int bits, orv_tUInt8 raw8, orv_tUInt16 raw16, orv_tUInt32 raw32, orv_ePbNumberRep representation) {
  const auto as_number = [&]<class Unsigned>(Unsigned raw) {
    const auto with_sign = static_cast<std::make_signed_t<Unsigned>>(raw);
    return representation == orv_ePbNumberRep_Signed ? static_cast<float>(with_sign) : static_cast<float>(raw);
  };

  switch (bits) {
    case 8: return as_number(raw8);
    case 16: return as_number(raw16);
    case 32: return as_number(raw32);
    default: return 0;
  }
}

namespace analog_in {

/// The 16 bits that a signal shows of its raw value: none of one that has more.
orv_tUInt16 shown_raw_value(std::int64_t number, int width) {
  if (width > 2) return 0;
  return width == 2 ? static_cast<orv_tUInt16>(number) : static_cast<orv_tUInt8>(number);
}

void convert(const io_sChannel& entry, const orv_sClass_Pb_Ai& module, std::int64_t number, float scan_time) {
  constexpr int kBits = 32;  // `number` has its sign already, so the widest form serves every width.
  const auto raw = static_cast<orv_tUInt32>(number);
  const auto& channel = io::channel_of<orv_sClass_ChanAi>(entry);
  io::Reading reading{.raw = shown_raw_value(number, module.BytesPerChannel),
                      .signal = io::signal_value(channel, static_cast<float>(number)),
                      .actual = io::cell_of<orv_tFloat32>(entry)};

  if (entry.ChanClass == orv_eClass_ChanAit) {
    const auto& table = io::channel_of<orv_sClass_ChanAit>(entry);
    ConvertAit(&table, kBits, 0, 0, raw, &reading.actual, module.NumberRepresentation);
  } else {
    ConvertAi(&channel, kBits, 0, 0, raw, &reading.actual, module.NumberRepresentation);
  }
  io::store_analog_input(entry, scan_time, reading);
}

/// Counts one call towards a conversion in every `interval`.
bool is_due(orv_tUInt32& count, orv_tUInt32 interval) {
  const bool due = count <= 1;
  count = due ? interval : count - 1;
  return due;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  auto& module = io::body_of<orv_sClass_Pb_Ai>(*cp);
  if (module.NumberOfChannels > kMaxAnalogInputs) module.Status = 0;
  if (!check_number_module<orv_sClass_Pb_Ai>("Ai", *rp, *cp)) return IO__SUCCESS;

  for (io_sChannel& entry : io::channels(*cp)) {
    if (is_analog_input(entry)) io_AiRangeToCoef(&entry);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto card = running<orv_sClass_Pb_Ai>(*rp, *cp);
  if (!card) return IO__SUCCESS;

  const Numbers numbers(*card);
  const std::span entries = numbers.entries_of(*cp);
  for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), kMaxAnalogInputs); ++i) {
    io_sChannel& entry = entries[i];
    if (!io::is_connected(entry) || !is_analog_input(entry)) continue;

    const auto& channel = io::channel_of<orv_sClass_ChanAi>(entry);
    if (channel.CalculateNewCoef) io_AiRangeToCoef(&entry);
    if (channel.ConversionOn && is_due(card->local.scancount[i], channel.ScanInterval)) {
      convert(entry, card->module, numbers.read(i), ctx->ScanTime);
    }
  }
  return IO__SUCCESS;
}

}  // namespace analog_in

namespace analog_out {

/// The raw value of an entry's output, before it is rounded into the channel's bytes. Its signal is told the
/// electrical one.
float convert(io_sChannel& entry, bool fixed) {
  const auto& channel = io::channel_of<orv_sClass_ChanAo>(entry);
  if (channel.CalculateNewCoef) io_AoRangeToCoef(&entry);
  const float value = io::within_range(channel, io::output_value<orv_sClass_ChanAo>(entry, fixed));

  auto& signal = io::signal_of<orv_sClass_Ao>(entry);
  signal.RawValue = 0;
  signal.SigValue = io::signal_value(channel, value);
  return io::raw_output(channel, value);
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  if (!check_number_module<orv_sClass_Pb_Ao>("Ao", *rp, *cp)) return IO__SUCCESS;

  for (io_sChannel& entry : io::channels(*cp)) {
    if (entry.ChanClass == orv_eClass_ChanAo) io_AoRangeToCoef(&entry);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto card = running<orv_sClass_Pb_Ao>(*rp, *cp);
  if (!card) return IO__SUCCESS;

  const bool fixed = io::outputs_are_fixed(*ctx);
  const Numbers numbers(*card);
  const std::span entries = numbers.entries_of(*cp);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!is_connected_as(entries[i], orv_eClass_ChanAo)) continue;

    const float raw = convert(entries[i], fixed);
    if (is_known(card->module.NumberRepresentation)) numbers.write_analog(i, raw);
  }
  return IO__SUCCESS;
}

}  // namespace analog_out

namespace integer_in {

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  check_number_module<orv_sClass_Pb_Ii>("Ii", *rp, *cp);
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto card = running<orv_sClass_Pb_Ii>(*rp, *cp);
  if (!card || !is_known(card->module.NumberRepresentation)) return IO__SUCCESS;

  const Numbers numbers(*card);
  const std::span entries = numbers.entries_of(*cp);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const io_sChannel& entry = entries[i];
    if (is_connected_as(entry, orv_eClass_ChanIi) && io::channel_of<orv_sClass_ChanIi>(entry).ConversionOn) {
      io::cell_of<orv_tInt32>(entry) = static_cast<orv_tInt32>(numbers.read(i));
    }
  }
  return IO__SUCCESS;
}

}  // namespace integer_in

namespace integer_out {

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  check_number_module<orv_sClass_Pb_Io>("Io", *rp, *cp);
  return IO__SUCCESS;
}

/// A channel under test keeps its bytes; it has no test value and no fixed one.
orv_tStatus IoCardWrite(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto card = running<orv_sClass_Pb_Io>(*rp, *cp);
  if (!card) return IO__SUCCESS;

  const Numbers numbers(*card);
  const std::span entries = numbers.entries_of(*cp);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const io_sChannel& entry = entries[i];
    if (is_connected_as(entry, orv_eClass_ChanIo) && !io::channel_of<orv_sClass_ChanIo>(entry).TestOn) {
      numbers.write(i, io::cell_of<orv_tInt32>(entry));
    }
  }
  return IO__SUCCESS;
}

}  // namespace integer_out

// Modules of bits.

template <class Module>
orv_tStatus check_digital_module(const char* kind, const io_sCard& card) {
  auto& module = io::body_of<Module>(card);
  const orv_tUInt32 channels = module.NumberOfChannels;
  if ((channels != 8 && channels != 16 && channels != 32) || channels < module.Orientation) module.Status = 0;

  if (module.Status == 0) log_unusable(kind, card);
  return IO__SUCCESS;
}

/// Turns a card's word from the slave's byte order into ours, or back.
template <class Module>
orv_tUInt32 reordered(const RunningCard<Module>& card, orv_tUInt32 word) {
  if (card.slave.ByteOrdering != orv_eByteOrderingEnum_BigEndian) return word;
  if (card.module.Orientation == 16) return orv_tUInt32{swap16(word >> 16)} << 16 | swap16(word);
  return card.module.Orientation == 32 ? swap32(word) : word;
}

/// The entry's bit in its card's word; 0 unless it is a digital channel of that direction with a signal.
orv_tUInt32 mask_of(const io_sChannel& entry, io::Direction direction) {
  const io::BusItem item = io::bus_item(entry);
  const bool has_bit = io::is_connected(entry) && item.digital && item.direction == direction;
  return has_bit ? io::bit_mask(item, orv_eByteOrderingEnum_LittleEndian) : 0;
}

namespace digital_in {

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  return check_digital_module<orv_sClass_Pb_Di>("Di", *cp);
}

/// Only the card's masks invert; its conversion masks and the channels' own switches have no effect.
orv_tStatus IoCardRead(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto card = running<orv_sClass_Pb_Di>(*rp, *cp);
  if (!card) return IO__SUCCESS;

  std::uint8_t bytes[sizeof(orv_tUInt32)]{};
  std::copy_n(card->block.begin(), std::min(card->block.size(), sizeof bytes), bytes);
  const orv_tUInt32 inverted = orv_tUInt32{card->module.InvMask2} << 16 | card->module.InvMask1;
  const orv_tUInt32 word = reordered(*card, load<orv_tUInt32>(bytes, std::endian::little)) ^ inverted;

  for (const io_sChannel& entry : io::channels(*cp)) {
    const orv_tUInt32 mask = mask_of(entry, io::Direction::kInput);
    if (mask != 0) store<orv_tUInt16>(entry.vbp, (word & mask) != 0);  // Cards use the low half of a digital cell.
  }
  return IO__SUCCESS;
}

}  // namespace digital_in

namespace digital_out {

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  return check_digital_module<orv_sClass_Pb_Do>("Do", *cp);
}

/// The signals go out as they are: there is no inversion, test value or fixed output.
orv_tStatus IoCardWrite(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto card = running<orv_sClass_Pb_Do>(*rp, *cp);
  if (!card) return IO__SUCCESS;

  orv_tUInt32 word = 0;
  for (const io_sChannel& entry : io::channels(*cp)) {
    const orv_tUInt32 mask = mask_of(entry, io::Direction::kOutput);
    if (mask != 0) word = io::cell_of<orv_tBoolean>(entry) != 0 ? word | mask : word & ~mask;
  }

  std::uint8_t bytes[sizeof word];
  store<orv_tUInt32>(bytes, reordered(*card, word), std::endian::little);
  std::copy_n(bytes, std::min(card->block.size(), sizeof bytes), card->block.begin());
  return IO__SUCCESS;
}

}  // namespace digital_out
}  // namespace

void ConvertAi(const orv_sClass_ChanAi* cop, int bits, orv_tUInt8 raw8, orv_tUInt16 raw16, orv_tUInt32 raw32,
               orv_tFloat32* actvalue, orv_ePbNumberRep representation) {
  *actvalue = io::sensor_value<double>(*cop, raw_value(bits, raw8, raw16, raw32, representation), *actvalue);
}

void ConvertAit(const orv_sClass_ChanAit* cop, int bits, orv_tUInt8 raw8, orv_tUInt16 raw16, orv_tUInt32 raw32,
                orv_tFloat32* actvalue, orv_ePbNumberRep representation) {
  *actvalue = io::table_value(*cop, raw_value(bits, raw8, raw16, raw32, representation));
}

void pbio_DiUnpackWord(const io_sCard* cp, orv_tUInt16 data, orv_tUInt16 mask, int index) {
  io_DiUnpackWord(cp, data, mask, index);
}

}  // namespace orv::profibus

using namespace orv::profibus;

constinit const orv_sMethodBinding orv_gPb_Ai_IoMethods[] = {
    {"IoCardInit", analog_in::IoCardInit},
    {"IoCardRead", analog_in::IoCardRead},
    {"IoCardClose", IoCardClose},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Ao_IoMethods[] = {
    {"IoCardInit", analog_out::IoCardInit},
    {"IoCardWrite", analog_out::IoCardWrite},
    {"IoCardClose", IoCardClose},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Di_IoMethods[] = {
    {"IoCardInit", digital_in::IoCardInit},
    {"IoCardRead", digital_in::IoCardRead},
    {"IoCardClose", IoCardClose},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Do_IoMethods[] = {
    {"IoCardInit", digital_out::IoCardInit},
    {"IoCardWrite", digital_out::IoCardWrite},
    {"IoCardClose", IoCardClose},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Ii_IoMethods[] = {
    {"IoCardInit", integer_in::IoCardInit},
    {"IoCardRead", integer_in::IoCardRead},
    {"IoCardClose", IoCardClose},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Io_IoMethods[] = {
    {"IoCardInit", integer_out::IoCardInit},
    {"IoCardWrite", integer_out::IoCardWrite},
    {"IoCardClose", IoCardClose},
    {},
};
