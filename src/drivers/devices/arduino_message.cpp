/*
 * Builds messages, parses received bytes into them, and adds or verifies the optional checksum.
 * The size byte counts header, payload and checksum alike, so a parsed message keeps its checksum
 * as the payload's last byte until the receiver shortens it.
 */
#include "drivers/devices/arduino_message.h"

#include <cstdio>
#include <functional>
#include <numeric>

namespace orv::devices::arduino {
namespace {

/// Of all bytes but the last.
std::uint8_t checksum_of(const ard_sMsg& message) {
  const ByteView bytes = message.bytes();
  return std::accumulate(bytes.begin(), bytes.end() - 1, 0, std::bit_xor());
}

}  // namespace

ard_sMsg make_message(std::uint8_t id, ard_eMsgType type, ByteView payload) {
  ard_sMsg message{.id = id, .type = type};
  message.size += ByteWriter(message.data, std::endian::big).bytes(payload).size();
  return message;
}

std::optional<ard_sMsg> parse_message(ByteView bytes) {
  ByteReader reader(bytes, std::endian::big);
  const std::size_t size = reader.u8();
  const std::uint8_t id = reader.u8();
  const auto type = reader.read<ard_eMsgType>();

  if (!reader.ok() || size != bytes.size() || reader.remaining() > kMaxDataSize) return std::nullopt;
  return make_message(id, type, reader.rest());
}

void add_checksum(ard_sMsg& message) {
  const std::size_t place = message.payload().size();
  // Must come before the sum, which covers the size and leaves out the last byte. A payload of 1
  // byte makes size 4 become 5, and the checksum goes to `data[1]`.
  ++message.size;
  message.data[place] = checksum_of(message);
}

bool check_checksum(const ard_sMsg& message) { return checksum_of(message) == message.bytes().back(); }

void print_payload(const ard_sMsg& message) {
  for (const unsigned byte : message.payload()) std::printf("%u ", byte);
  std::printf("\n");
}

}  // namespace orv::devices::arduino
