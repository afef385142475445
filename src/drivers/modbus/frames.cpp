/*
 * Builds and opens Modbus frames for both transports. Over TCP, received bytes gather in
 * `rec_buf`, which gives out a PDU when the length in its header is satisfied; over RTU, a frame
 * is complete when it arrives here and is judged by its checksum. The PDUs handed out are views
 * into the caller's bytes or the buffer, not copies.
 */
#include "drivers/modbus/frames.h"

namespace orv::modbus {

// For the single byte 0x01 the register ends at 0x807E, which is stored as 7E 80. With no bytes it
// stays 0xFFFF.
void generate_crc(const std::uint8_t* buf, std::size_t size, std::uint8_t* result) {
  constexpr std::uint16_t kPolynomial = 0xA001;

  std::uint16_t crc = 0xFFFF;
  for (const std::uint8_t byte : ByteView(buf, size)) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ kPolynomial : crc >> 1;
  }
  store<std::uint16_t>(result, crc, std::endian::little);
}

namespace tcp {

ByteView make_frame(FrameBuffer& buffer, mbap_header head, ByteView pdu) {
  // A PDU of 5 bytes gives the length 6 and a frame of 12 bytes.
  head.length = sizeof head.unit_id + pdu.size();
  return ByteWriter(buffer, std::endian::big).bytes(bytes_of(head)).bytes(pdu).written();
}

ByteSpan rec_buf::room() {
  const ByteView rest = held();
  // Source and target may overlap, which `memmove` allows. Moving the rest to the front leaves all
  // the remaining space in one piece.
  std::memmove(buf_.data(), rest.data(), rest.size());
  begin_ = 0;
  end_ = rest.size();
  return ByteSpan(buf_).subspan(end_);
}

std::optional<mbap_header> rec_buf::head() const {
  ByteReader reader(held(), std::endian::big);
  const auto head = reader.record<mbap_header>();
  return reader.ok() ? std::optional(head) : std::nullopt;
}

std::optional<ByteView> rec_buf::take_pdu() {
  const std::optional<mbap_header> next = head();
  // A length of 0 would make the frame 6 bytes, shorter than its 7-byte header, and the cut below
  // would go out of range.
  if (!next || next->length == 0 || next->frame_size() > held().size()) return std::nullopt;

  const ByteView frame = held().first(next->frame_size());
  begin_ += frame.size();
  return frame.subspan(sizeof(mbap_header));
}

}  // namespace tcp

namespace rtu {

ByteView make_frame(FrameBuffer& buffer, Message message) {
  ByteWriter writer(buffer, std::endian::big);
  writer.u8(message.unit_id).bytes(message.pdu);

  std::uint8_t crc[kCrcSize];
  generate_crc(buffer.data(), writer.size(), crc);
  return writer.bytes(crc).written();
}

std::optional<Message> open_frame(ByteView frame) {
  // Without this check the subtraction below would wrap around.
  if (frame.size() < kCrcSize) return std::nullopt;

  const ByteView content = frame.first(frame.size() - kCrcSize);
  std::uint8_t crc[kCrcSize];
  generate_crc(content.data(), content.size(), crc);
  if (!std::ranges::equal(crc, frame.last(kCrcSize))) return std::nullopt;

  ByteReader reader(content, std::endian::big);
  const std::uint8_t unit_id = reader.u8();
  return Message{unit_id, reader.rest()};
}

}  // namespace rtu

}  // namespace orv::modbus
