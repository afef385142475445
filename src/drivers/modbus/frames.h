// Modbus on the wire. Requests and answers are the same protocol data units (PDUs) on both transports: TCP puts a
// header before one, RTU a unit address before and a checksum behind it.
#pragma once

#include <array>
#include <limits>
#include <optional>

#include "base/bytes.h"

namespace orv::modbus {

enum Function : std::uint8_t {
  kReadCoils = 1,
  kReadDiscreteInputs = 2,
  kReadHoldingRegisters = 3,
  kReadInputRegisters = 4,
  kWriteSingleCoil = 5,
  kWriteSingleRegister = 6,
  kWriteMultipleCoils = 15,
  kWriteMultipleRegisters = 16,
  kEncapsulatedInterface = 43,
};

enum Exception : std::uint8_t {
  kIllegalFunction = 1,
  kIllegalDataAddress = 2,
  kIllegalDataValue = 3,
  kSlaveServiceFailure = 4,
};

/// Set in the function byte of an exception answer: the answer to a function that has it already must not lose it.
inline constexpr std::uint8_t kExceptionFlag = 0x80;

inline constexpr std::uint16_t kCoilOn = 0xFF00;
inline constexpr std::uint16_t kCoilOff = 0x0000;
inline constexpr std::size_t kRegisterSize = 2;

constexpr bool is_read(int function) { return function >= kReadCoils && function <= kReadInputRegisters; }

constexpr bool is_write(int function) {
  return function == kWriteSingleCoil || function == kWriteSingleRegister || function == kWriteMultipleCoils ||
         function == kWriteMultipleRegisters;
}

/// A 16-bit field: high byte first, at any alignment. Records made of these and of bytes lie as they travel.
class Word {
 public:
  Word() = default;
  Word(std::uint16_t value) { store<std::uint16_t>(bytes_, value, std::endian::big); }
  operator std::uint16_t() const { return load<std::uint16_t>(bytes_, std::endian::big); }

  ByteView bytes() const { return bytes_; }

 private:
  std::uint8_t bytes_[2];
};

// The fixed fields of each PDU. Where there is a byte count `bc`, data follow.

struct read_req {
  std::uint8_t fc;
  Word addr;
  Word quant;
};

struct rsp_read {
  std::uint8_t fc;
  std::uint8_t bc;
};

struct write_single_req {
  std::uint8_t fc;
  Word addr;
  Word value;
};
using rsp_single_write = write_single_req;

struct write_reg_req {
  std::uint8_t fc;
  Word addr;
  Word quant;
  std::uint8_t bc;
};
using write_coils_req = write_reg_req;

struct rsp_write {
  std::uint8_t fc;
  Word addr;
  Word quant;
};

struct rsp_fault {
  std::uint8_t fc;
  std::uint8_t ec;
};

struct read_dev_id_req {
  std::uint8_t fc;
  std::uint8_t mei_type;
  std::uint8_t id_code;
  std::uint8_t object_id;
};

/// The objects follow, each as its identifier, its length and its text.
struct rsp_dev_id {
  std::uint8_t fc;
  std::uint8_t mei_type;
  std::uint8_t id_code;
  std::uint8_t conformity_level;
  std::uint8_t more_follows;
  std::uint8_t next_object_id;
  std::uint8_t number_of_objects;
};

static_assert(sizeof(read_req) == 5 && sizeof(write_single_req) == 5 && sizeof(write_reg_req) == 6);
static_assert(sizeof(rsp_read) == 2 && sizeof(rsp_write) == 5 && sizeof(rsp_fault) == 2);
static_assert(sizeof(read_dev_id_req) == 4 && sizeof(rsp_dev_id) == 7);

/// What a transport carries.
struct Transport {
  std::size_t max_coil_bytes;      ///< In a request that writes coils.
  std::size_t max_register_bytes;  ///< In a request that writes registers.
  int max_registers_read;          ///< In a server's answer.
  bool serves_input_registers;
};

/// Room for the longest PDU or frame that a driver makes.
using FrameBuffer = std::array<std::uint8_t, 263>;

/// Writes the PDU of `fields` and `data` into `buffer`, and returns it.
template <class Record>
ByteView make_pdu(FrameBuffer& buffer, const Record& fields, ByteView data = {}) {
  return ByteWriter(buffer, std::endian::big).bytes(bytes_of(fields)).bytes(data).written();
}

/// Stores the two bytes of the checksum over `buf` at `result`, the low one first.
void generate_crc(const std::uint8_t* buf, std::size_t size, std::uint8_t* result);

namespace tcp {

inline constexpr Transport kTransport{
    .max_coil_bytes = 250, .max_register_bytes = 250, .max_registers_read = 127, .serves_input_registers = true};

/// The port that the attribute `Port` stands for; none above 65535, which would name another port if cut to 16 bits.
constexpr std::optional<std::uint16_t> port_of(std::uint32_t attribute) {
  constexpr std::uint16_t kStandardPort = 502;
  if (attribute > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return attribute == 0 ? kStandardPort : static_cast<std::uint16_t>(attribute);
}

struct mbap_header {
  Word trans_id;
  Word proto_id;
  Word length;  ///< Of `unit_id` and the PDU.
  std::uint8_t unit_id;

  std::size_t frame_size() const { return offsetof(mbap_header, unit_id) + length; }
};
static_assert(sizeof(mbap_header) == 7);

/// Writes the frame into `buffer`, and returns it. The length in `head` is replaced by the right one.
ByteView make_frame(FrameBuffer& buffer, mbap_header head, ByteView pdu);

/// Collects the bytes of a connection, and gives them out as whole frames.
class rec_buf {
 public:
  /// A longer frame never becomes whole.
  static constexpr std::size_t kSize = 2007;

  /// Where the next bytes go. What `take_pdu` has given out is no longer valid.
  ByteSpan room();

  /// Takes in `count` bytes that were put into the room.
  void add(std::size_t count) { end_ += count; }

  /// The header of the next frame, once that much has come.
  std::optional<mbap_header> head() const;

  /// Removes the next frame if it is whole, and gives its PDU. A frame whose length is 0 never is.
  std::optional<ByteView> take_pdu();

  void clear() { begin_ = end_ = 0; }

 private:
  ByteView held() const { return ByteView(buf_).subspan(begin_, end_ - begin_); }

  std::array<std::uint8_t, kSize> buf_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace tcp

namespace rtu {

inline constexpr Transport kTransport{
    .max_coil_bytes = 247, .max_register_bytes = 250, .max_registers_read = 125, .serves_input_registers = false};

inline constexpr std::size_t kCrcSize = 2;

/// What stands before the checksum.
struct Message {
  std::uint8_t unit_id;
  ByteView pdu;  ///< Empty in a frame of fewer than four bytes.
};

/// Writes the frame into `buffer`, and returns it.
ByteView make_frame(FrameBuffer& buffer, Message message);

/// Nothing unless the frame ends in the checksum of the bytes before it.
std::optional<Message> open_frame(ByteView frame);

}  // namespace rtu

}  // namespace orv::modbus
