// The messages between the driver and an Arduino board's firmware, the same in both directions.
#pragma once

#include <optional>

#include "base/bytes.h"

namespace orv::devices::arduino {

enum ard_eMsgType : std::uint8_t {
  ard_eMsgType_No = 0,
  ard_eMsgType_DoWrite = 1,
  ard_eMsgType_DiRead = 2,
  ard_eMsgType_AiRead = 3,
  ard_eMsgType_AoWrite = 4,
  ard_eMsgType_Configure = 5,
  ard_eMsgType_Status = 6,
  ard_eMsgType_Debug = 7,
  ard_eMsgType_WriteAll = 8,
  ard_eMsgType_ReadAll = 9,
  ard_eMsgType_ConnectReq = 10,
  ard_eMsgType_ConnectRes = 11,
};

inline constexpr std::size_t kHeaderSize = 3;
inline constexpr std::size_t kMaxDataSize = 100;

struct ard_sMsg {
  std::uint8_t size = kHeaderSize;  ///< Of the whole message, a checksum included.
  std::uint8_t id = 0;              ///< An answer has that of its request.
  ard_eMsgType type = ard_eMsgType_No;
  std::uint8_t data[kMaxDataSize] = {};

  ByteView bytes() const { return bytes_of(*this).first(size); }
  ByteView payload() const { return bytes().subspan(kHeaderSize); }
};
static_assert(sizeof(ard_sMsg) == 103 && offsetof(ard_sMsg, data) == kHeaderSize);

/// `payload` must leave room for a checksum.
ard_sMsg make_message(std::uint8_t id, ard_eMsgType type, ByteView payload);

/// The message that `bytes` are. None unless their first byte is their number, and a size that a message can have.
std::optional<ard_sMsg> parse_message(ByteView bytes);

/// Appends the exclusive or of all bytes, the new size among them.
void add_checksum(ard_sMsg& message);

bool check_checksum(const ard_sMsg& message);

/// Prints the payload's bytes as numbers, and ends the line.
void print_payload(const ard_sMsg& message);

}  // namespace orv::devices::arduino
