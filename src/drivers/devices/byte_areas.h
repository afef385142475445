// The input and output bytes of a card that exchanges all its channels in one piece, over SPI or UDP.
#pragma once

#include <vector>

#include "io/bus_area.h"

namespace orv::devices {

/// Each of its two buffers is a header, which may be empty, followed by an area.
class ByteAreas {
 public:
  ByteAreas() = default;

  /// Lays out the card's channels, packed, and makes zero-filled buffers for them.
  ByteAreas(const io_sCard& card, orv_eByteOrderingEnum byte_ordering, std::size_t header_size = 0);

  orv_tUInt32 input_area_size() const { return layout_.input.end(); }
  orv_tUInt32 output_area_size() const { return layout_.output.end(); }

  ByteSpan input_buffer() { return {input_.data(), header_size_ + input_area_size()}; }
  ByteSpan output_buffer() { return {output_.data(), header_size_ + output_area_size()}; }
  ByteSpan output_header() { return output_buffer().first(header_size_); }

  void decode_inputs(io_tCtx ctx, const io_sRack& rack, const io_sCard& card) const;
  void encode_outputs(io_tCtx ctx, const io_sCard& card);

 private:
  orv_eByteOrderingEnum byte_ordering_{};
  std::size_t header_size_ = 0;
  io::BusLayout layout_;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> output_;
};

}  // namespace orv::devices
