/*
 * Connects a card to its board over a serial line, then carries requests out and answers back.
 * Connecting runs in a fixed order: open the device, let the board boot, optionally exchange
 * greetings, and send the pin configuration. Afterwards `send` and `receive` work as a pair, tied
 * together by the request's id, and everything runs in the caller's thread, so waiting blocks it.
 * Connecting reports in the card's `Status`, whereas `send` and `receive` leave that to their
 * callers.
 */
#include "drivers/devices/arduino_connection.h"

#include <cfloat>
#include <cstdio>
#include <string>

#include "base/clock.h"
#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"
#include "io/driver.h"
#include "io/numbers.h"

namespace orv::devices::arduino {
namespace {

/// Opening the line resets the board, which then spends some time in its boot loader.
constexpr std::chrono::seconds kBootTime{5};

// Used when the card's `Timeout` is zero, negative or not a number.
constexpr std::chrono::seconds kDefaultTimeout{1};

/// The payload of a ConnectRes.
struct Greeting {
  std::uint8_t status;
  std::uint8_t VersionMajor;
  std::uint8_t VersionMinor;
  char firmware[20];  ///< Need not be terminated.
};
// `receive` compares this size exactly, so padding or an added field would make it skip every
// ConnectRes.
static_assert(sizeof(Greeting) == 23);

termios line_settings(termios settings, unsigned baud) {
  drivers::set_speed(settings, baud);
  drivers::make_binary(settings);
  settings.c_iflag &= ~(BRKINT | IMAXBEL);
  settings.c_lflag &= ~(ECHOE | ECHOK | ECHOCTL | ECHOKE);
  settings.c_cc[VEOF] = 1;
  return settings;
}

/// In tenths of a second. As 0 switches the watchdog off, no other time may round to it.
std::uint8_t watchdog_byte(float time) {
  // 2.5 s gives 25, and 0.04 s is raised to 1. 30 s would be 300 and is held at 255, which is 25.5
  // s.
  if (std::fabs(time) < FLT_EPSILON) return 0;
  return std::max<std::uint8_t>(io::saturated<std::uint8_t>(time * 10), 1);
}

void print_debug_message(const ard_sMsg& message) {
  std::printf("Debug (id %d, size %d, type %d): ", message.id, static_cast<int>(message.payload().size()),
              message.type);
  print_payload(message);
}

}  // namespace

// Keeps references to the card and its body, so the card must outlive the connection.
Connection::Connection(const io_sCard& card) : card_(card), op_(io::body_of<orv_sClass_Arduino_Uno>(card)) {}

// Each step runs only if the one before succeeded. `pins` must already be assigned, as their masks
// go into the configuration.
orv_tStatus Connection::open_and_connect(const Pins& pins) {
  orv_tStatus sts = open_device();
  if (ok(sts) && (op_.Options & orv_mArduino_OptionsMask_ConnectionRequest) != 0) sts = send_connect_request();
  return ok(sts) ? send_configuration(pins) : sts;
}

orv_tStatus Connection::open_device() {
  const std::string device(text_of(op_.Device));
  if (!line_.open(device.c_str())) {
    errh_Error("IO Init Card '%s', unable to open device %s", card_.Name, device.c_str());
    op_.Status = orv_eArduino_StatusEnum_NoSuchDevice;
    return IO__INITFAIL;
  }
  if (!line_.apply(line_settings(line_.settings(), op_.BaudRate))) {
    errh_Error("IO Init Card '%s', unable to set baud rate on device %s", card_.Name, device.c_str());
    op_.Status = orv_eArduino_StatusEnum_DeviceSetupError;
    return IO__INITFAIL;
  }

  line_.discard_input_and_output();
  // Blocks the calling thread, also when a recovery reopens the line during a scan.
  sleep_for(kBootTime);
  return IO__SUCCESS;
}

orv_tStatus Connection::send_connect_request() {
  const ard_sMsg request = next_request(ard_eMsgType_ConnectReq);
  // The result can be ignored: a request that was not sent gets no answer, and `receive` then
  // reports that.
  send(request);

  ard_sMsg answer;
  const orv_eArduino_StatusEnum result = receive(request.id, &answer, sizeof(Greeting));
  // Success from `receive` vouches for id and size only, so the type is checked here.
  if (result != orv_eArduino_StatusEnum_Success || answer.type != ard_eMsgType_ConnectRes) return IO__INITFAIL;

  const auto greeting = ByteReader(answer.payload(), std::endian::big).record<Greeting>();
  op_.Status = orv_eArduino_StatusEnum{greeting.status};
  copy_text(op_.FirmwareVersion, text_of(greeting.firmware));
  return IO__SUCCESS;
}

orv_tStatus Connection::send_configuration(const Pins& pins) {
  std::uint8_t buffer[kMaxDataSize];
  ByteWriter payload(buffer, std::endian::big);
  payload.u8(watchdog_byte(op_.WatchdogTime));
  pins.write_masks(payload);

  const ard_sMsg request = next_request(ard_eMsgType_Configure, payload.written());
  std::printf("Config (size=%d, id= %d): ", static_cast<int>(payload.size()), request.id);
  print_payload(request);
  send(request);

  ard_sMsg answer;
  // The expected payload is one byte, the board's status.
  const orv_eArduino_StatusEnum result = receive(request.id, &answer, 1);
  if (result != orv_eArduino_StatusEnum_Success) {
    errh_Error("IO Init Card '%s', config error: %d", card_.Name, result);
    op_.Status = result == orv_eArduino_StatusEnum_NoMessage ? orv_eArduino_StatusEnum_ConnectionTimeout : result;
    return IO__INITFAIL;
  }

  // Init goes on whatever the board thinks, and the first poll's result replaces its answer in `Status`.
  op_.Status = orv_eArduino_StatusEnum{answer.data[0]};
  if (op_.Status != orv_eArduino_StatusEnum_Success) {
    errh_Warning("IO Init Card '%s', the board answers its configuration with %d", card_.Name, op_.Status);
  }
  return IO__SUCCESS;
}

bool Connection::send(ard_sMsg request) {
  // `request` is a copy, so the caller's message stays without a checksum.
  if (uses_checksums()) add_checksum(request);
  return line_.write(request.bytes(), drivers::kNoWait);
}

orv_eArduino_StatusEnum Connection::receive(std::uint8_t id, ard_sMsg* rmsg, std::size_t size) {
  const std::size_t checksum_size = uses_checksums() ? 1 : 0;
  // The deadline is tested only between messages, and each wait has the full time-out of its own.
  // With 1 s, a stray message at 0.9 s lets the next wait last until 1.9 s.
  const drivers::Deadline deadline(get_tv());
  do {
    // Holds the largest size that the first byte can announce.
    std::uint8_t buffer[UINT8_MAX];
    const ByteView bytes = read_message(buffer);
    if (bytes.empty()) break;

    const std::optional<ard_sMsg> message = parse_message(bytes);
    // Goes to the loop's condition, so a stream of malformed messages still ends at the deadline.
    if (!message) continue;

    if (message->type == ard_eMsgType_Debug) {
      print_debug_message(*message);
    } else if (message->id == id && message->payload().size() == size + checksum_size) {
      if (checksum_size > 0 && !check_checksum(*message)) return orv_eArduino_StatusEnum_ChecksumError;
      *rmsg = *message;
      rmsg->size -= checksum_size;
      return orv_eArduino_StatusEnum_Success;
    }
  } while (!deadline.passed());
  return orv_eArduino_StatusEnum_NoMessage;
}

/// As many bytes as the first of them says, whether or not a message can have that size. None if the line falls silent.
ByteView Connection::read_message(ByteSpan buffer) {
  if (!read_all(buffer.first(1))) return {};

  // A first byte of 0 counts as a message of one byte, which `parse_message` then rejects. Without
  // the minimum, `subspan(1)` would reach past an empty span.
  const ByteSpan message = buffer.first(std::max<std::size_t>(buffer[0], 1));
  return read_all(message.subspan(1)) ? message : ByteSpan();
}

bool Connection::read_all(ByteSpan buffer) {
  // A read may return only part of a message, so this goes on until the buffer is full. An empty
  // buffer succeeds without waiting.
  while (!buffer.empty()) {
    if (line_.wait_readable(get_tv()) != drivers::Readiness::kReady) return false;

    const std::size_t got = line_.read(buffer).size;
    if (got == 0) return false;
    buffer = buffer.subspan(got);
  }
  return true;
}

drivers::Patience Connection::get_tv() const {
  return op_.Timeout >= FLT_EPSILON ? drivers::seconds(op_.Timeout) : kDefaultTimeout;
}

}  // namespace orv::devices::arduino
