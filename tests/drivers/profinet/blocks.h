// The bytes of the service channel, spelled out without the driver's own records.
#pragma once

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "drivers/profinet/pnak.h"
#include "tests/support/bytes.h"

namespace test::profinet {

/// "0102 ff" is three bytes. Blanks only group the fields.
inline Bytes hex(const std::string& text) {
  Bytes bytes;
  std::istringstream fields(text);
  for (std::string field; fields >> field;) {
    for (std::size_t i = 0; i < field.size(); i += 2) bytes.push_back(std::stoi(field.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

inline Bytes be16(unsigned value) { return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}; }
inline Bytes le16(unsigned value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

/// `value` with zeros behind it, up to `size` bytes.
inline Bytes text(const std::string& value, std::size_t size) {
  Bytes bytes(value.begin(), value.end());
  bytes.resize(size);
  return bytes;
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) std::ranges::copy(part, std::back_inserter(bytes));
  return bytes;
}

struct Service {
  unsigned reference;
  std::uint8_t instance;
  std::uint8_t code;
  Bytes data;
  std::uint8_t result = 0;
};

/// The 8192 bytes of a buffer that holds `services`.
inline Bytes channel_buffer(const std::vector<Service>& services) {
  Bytes entries = le16(services.size());
  Bytes channel;
  for (const Service& service : services) {
    entries = join({entries, le16(channel.size())});
    channel = join({channel, le16(service.reference), Bytes{service.instance, service.code, 1, service.result},
                    Bytes(4), le16(service.data.size()), service.data});
  }

  entries.resize(106);
  channel.resize(8086);
  return join({entries, channel});
}

inline Bytes content_of(const T_PNAK_SERVICE_REQ_RES& buffer) {
  Bytes bytes(sizeof buffer);
  std::memcpy(bytes.data(), &buffer, sizeof buffer);
  return bytes;
}

}  // namespace test::profinet
