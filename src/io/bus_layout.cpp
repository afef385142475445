// Where a card's channels lie in its bus areas.
#include <algorithm>
#include <string_view>

#include "base/errh.h"
#include "io/bus_area.h"
#include "io/convert.h"
#include "io/driver.h"
#include "io/lookup.h"

namespace orv::io {
namespace {

// `GetChanSize` gives at least 1, so an item built here always takes room; only a block can have
// size 0.
template <class Channel>
BusItem number_item(const io_sChannel& entry, Direction direction) {
  const orv_eDataRepEnum representation = channel_of<Channel>(entry).Representation;
  return {.direction = direction, .size = GetChanSize(representation), .representation = representation};
}

// The size is that of the whole word, while `bit` picks the channel's place in it. All channels of
// one word should therefore have the same representation.
template <class Channel>
BusItem digital_item(const io_sChannel& entry, Direction direction) {
  BusItem item = number_item<Channel>(entry, direction);
  item.digital = true;
  item.bit = channel_of<Channel>(entry).Number;
  return item;
}

// The size is whatever the channel states, 0 included, which is why `fits` and `BusLayout::add`
// both test for it.
template <class Channel>
BusItem block_item(const io_sChannel& entry, Direction direction) {
  BusItem item{.direction = direction, .size = channel_of<Channel>(entry).Size};
  // A block class without this member keeps the default of `BusItem`; the choice is made at
  // compile time.
  if constexpr (requires { &Channel::Representation; }) item.representation = channel_of<Channel>(entry).Representation;
  return item;
}

// A type other than these two gives no direction, so such a `ChanD` takes no room in either area.
Direction direction_of(orv_eDChanTypeEnum type) {
  if (type == orv_eDChanTypeEnum_Di) return Direction::kInput;
  return type == orv_eDChanTypeEnum_Do ? Direction::kOutput : Direction::kNone;
}

/// An empty range has been logged, and the channel goes on with the coefficients that it has.
void compute_coefficients(io_sChannel& entry) {
  // `SigType` must be set before the layout is made, because a block gets coefficients only if its
  // signal holds floats.
  const bool has_floats = entry.SigType == orv_eType_Float32;
  if (entry.ChanClass == orv_eClass_ChanAi || entry.ChanClass == orv_eClass_ChanAit) io_AiRangeToCoef(&entry);
  if (entry.ChanClass == orv_eClass_ChanAo) io_AoRangeToCoef(&entry);
  if (entry.ChanClass == orv_eClass_ChanBi && has_floats) io_BiRangeToCoef(&entry);
  if (entry.ChanClass == orv_eClass_ChanBo && has_floats) io_BoRangeToCoef(&entry);
}

// Entries that have no signal, no direction or no bytes pass, since there is nothing of theirs to
// convert.
bool fits(const io_sCard& card, const io_sChannel& entry, AreaSizes sizes) {
  const BusItem item = bus_item(entry);
  if (!is_connected(entry) || item.direction == Direction::kNone || item.size == 0) return true;

  // Added as `std::size_t`: with 64 bits, an offset near the top of the 32-bit range gives a large
  // end instead of wrapping round to a small one that would pass.
  const std::size_t end = std::size_t{entry.offset} + item.size;
  // A diagnostic channel's offset counts from the start of its own area, so the card's offset is
  // not added.
  if (entry.ChanClass == orv_eClass_ChanIi && (entry.udata & kDiagnosticChannel) != 0) return end <= sizes.diagnostic;
  return card.offset + end <= (item.direction == Direction::kInput ? sizes.input : sizes.output);
}

}  // namespace

BusItem bus_item(const io_sChannel& channel) {
  if (channel.cop == nullptr) return {};

  using enum Direction;
  switch (channel.ChanClass) {
    case orv_eClass_ChanAi: return number_item<orv_sClass_ChanAi>(channel, kInput);
    case orv_eClass_ChanAit: return number_item<orv_sClass_ChanAit>(channel, kInput);
    case orv_eClass_ChanIi: return number_item<orv_sClass_ChanIi>(channel, kInput);
    case orv_eClass_ChanAo: return number_item<orv_sClass_ChanAo>(channel, kOutput);
    case orv_eClass_ChanIo: return number_item<orv_sClass_ChanIo>(channel, kOutput);
    case orv_eClass_ChanDi: return digital_item<orv_sClass_ChanDi>(channel, kInput);
    case orv_eClass_ChanDo: return digital_item<orv_sClass_ChanDo>(channel, kOutput);
    case orv_eClass_ChanD:
      return digital_item<orv_sClass_ChanD>(channel, direction_of(channel_of<orv_sClass_ChanD>(channel).Type));
    case orv_eClass_ChanBi: return block_item<orv_sClass_ChanBi>(channel, kInput);
    case orv_eClass_ChanBo: return block_item<orv_sClass_ChanBo>(channel, kOutput);
    case orv_eClass_ChanBiBlob: return block_item<orv_sClass_ChanBiBlob>(channel, kInput);
    case orv_eClass_ChanBoBlob: return block_item<orv_sClass_ChanBoBlob>(channel, kOutput);
    default: return {};
  }
}

// The mask is swapped here once so that words can be tested as they lie in memory. Bit 3 gives
// 0x0008; for a big-endian Bit16 that becomes 0x0800, and for a Bit32 0x08000000. A single byte
// needs no swap.
orv_tUInt32 bit_mask(const BusItem& item, orv_eByteOrderingEnum byte_order) {
  const orv_tUInt32 mask = 1U << (item.bit % 32);
  if (byte_order != orv_eByteOrderingEnum_BigEndian) return mask;

  if (item.representation == orv_eDataRepEnum_Bit16) return swap16(static_cast<orv_tUInt16>(mask));
  return item.representation == orv_eDataRepEnum_Bit32 ? swap32(mask) : mask;
}

// Order in the channel list matters: bit 0 opens a word, and the other bits must come after it.
// After an item at offset 0 with size 2, one of size 4 becomes {2, 4}, and a digital one with bit
// 5 would leave {0, 2} as it is.
Extent* BusLayout::make_room(const BusItem& item) {
  if (item.direction == Direction::kNone) return nullptr;

  Extent& last = item.direction == Direction::kInput ? input : output;
  const bool shares_word = item.digital && item.bit != 0 && last.size != 0;
  if (!shares_word) last = {last.end(), item.size};
  // Points into the layout itself, so an offset that the caller changes also moves what comes
  // after.
  return &last;
}

void BusLayout::add(const io_sCard& card, orv_eByteOrderingEnum byte_order, io_eAlignment alignment) {
  for (io_sChannel& entry : channels(card)) {
    const BusItem item = bus_item(entry);
    Extent* place = make_room(item);
    // Size 0 must stop here, as the alignment below divides by it.
    if (place == nullptr || place->size == 0) continue;

    // Done ahead of the signal check, so that the entry of bit 0 carries the size of its word even
    // without a signal.
    if (item.digital && item.bit == 0) entry.size = place->size;
    if (!is_connected(entry)) continue;

    // Rounds the offset up to a multiple of the size. Offset 5 with size 4 gives (9 - 1) / 4 * 4 =
    // 8, while offset 8 gives 11 / 4 * 4 = 8 and stays, so later bits of an aligned word do not
    // move it.
    if (alignment == io_eAlignment_Powerlink) place->offset = (place->end() - 1) / place->size * place->size;
    entry.offset = place->offset;
    entry.size = place->size;
    entry.mask = item.digital ? bit_mask(item, byte_order) : 0;
    compute_coefficients(entry);
  }
}

bool layout_fits(const io_sCard& card, AreaSizes sizes) {
  return std::ranges::all_of(channels(card), [&](const io_sChannel& entry) { return fits(card, entry, sizes); });
}

void leave_out_misfits(const io_sCard& card, AreaSizes sizes) {
  for (io_sChannel& entry : channels(card)) {
    if (fits(card, entry, sizes)) continue;

    errh_Error("IO init error: channel outside its data area %s", name_for_log(entry.ChanAref).c_str());
    leave_out(entry);
  }
}

}  // namespace orv::io

using namespace orv::io;

orv_tUInt32 GetChanSize(orv_eDataRepEnum rep) {
  switch (rep) {
    case orv_eDataRepEnum_Int16:
    case orv_eDataRepEnum_UInt16:
    case orv_eDataRepEnum_Bit16: return 2;
    case orv_eDataRepEnum_Int24:
    case orv_eDataRepEnum_UInt24: return 3;
    case orv_eDataRepEnum_Int32:
    case orv_eDataRepEnum_UInt32:
    case orv_eDataRepEnum_Bit32:
    case orv_eDataRepEnum_Float32: return 4;
    case orv_eDataRepEnum_Int64:
    case orv_eDataRepEnum_UInt64:
    case orv_eDataRepEnum_Float64: return 8;
    default: return 1;  // Bit64 too: the layouts of devices depend on it.
  }
}

// Only the part after the last dot counts: "Unit.Block.Diag_Value" matches,
// "Unit.Diag_Block.Value" does not. A null object or a name that cannot be found gives false.
bool is_diag(const orv_sAttrRef* aref) {
  orv_tOName text;
  if (cdh_ObjidIsNull(aref->Objid)) return false;
  if (orv::failed(gdh_AttrrefToName(aref, text, sizeof text, cdh_mName_object | cdh_mName_attribute))) return false;

  const std::string_view name = text;
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && name.substr(dot + 1).starts_with("Diag_");
}

// Passing the same four variables on to the next card places it behind this one; zeros start a new
// pair of areas.
orv_tStatus io_bus_card_init(io_tCtx, io_sCard* cp, orv_tUInt32* input_area_offset, orv_tUInt32* input_area_chansize,
                             orv_tUInt32* output_area_offset, orv_tUInt32* output_area_chansize,
                             orv_eByteOrderingEnum byte_order, io_eAlignment alignment) {
  BusLayout layout{.input = {*input_area_offset, *input_area_chansize},
                   .output = {*output_area_offset, *output_area_chansize}};
  layout.add(*cp, byte_order, alignment);

  *input_area_offset = layout.input.offset;
  *input_area_chansize = layout.input.size;
  *output_area_offset = layout.output.offset;
  *output_area_chansize = layout.output.size;
  return IO__SUCCESS;
}

// The sizes are added to, so the caller must set both before the first card. Channels without a
// signal count too, as they take room in `BusLayout::add`.
void io_bus_card_area_size(io_tCtx, const io_sCard* cp, orv_tUInt32* input_area_size, orv_tUInt32* output_area_size) {
  BusLayout layout;
  for (const io_sChannel& entry : channels(*cp)) layout.make_room(bus_item(entry));

  *input_area_size += layout.input.end();
  *output_area_size += layout.output.end();
}
