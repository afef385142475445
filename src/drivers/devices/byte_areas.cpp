#include "drivers/devices/byte_areas.h"

namespace orv::devices {
namespace {

/// A digital channel that is not numbered 0 shares the item before it, which may be narrower than its own word.
constexpr std::size_t kSpareBytes = 4;

/// Peers rely on floats being big-endian whatever the card's byte order.
constexpr orv_eFloatRepEnum kFloats = orv_eFloatRepEnum_FloatIEEE;

}  // namespace

ByteAreas::ByteAreas(const io_sCard& card, orv_eByteOrderingEnum byte_ordering, std::size_t header_size)
    : byte_ordering_(byte_ordering), header_size_(header_size) {
  layout_.add(card, byte_ordering);
  input_.resize(header_size + input_area_size() + kSpareBytes);
  output_.resize(header_size + output_area_size() + kSpareBytes);
}

void ByteAreas::decode_inputs(io_tCtx ctx, const io_sRack& rack, const io_sCard& card) const {
  io_bus_card_read(ctx, &rack, &card, &input_[header_size_], nullptr, byte_ordering_, kFloats);
}

void ByteAreas::encode_outputs(io_tCtx ctx, const io_sCard& card) {
  io_bus_card_write(ctx, &card, &output_[header_size_], byte_ordering_, kFloats);
}

}  // namespace orv::devices
