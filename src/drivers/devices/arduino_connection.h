// The serial line to an Arduino board: opening it, configuring the board, and requests with their answers.
#pragma once

#include "drivers/devices/arduino_message.h"
#include "drivers/devices/arduino_pins.h"
#include "drivers/serial_line.h"

namespace orv::devices::arduino {

/// Takes its settings from the card's body at each use, and shows the outcome of connecting in `Status` there.
class Connection {
 public:
  explicit Connection(const io_sCard& card);

  /// Closes the device if it is open, opens it, waits 5 seconds for the board, and tells the board its pins.
  orv_tStatus open_and_connect(const Pins& pins);

  /// Asks the board for its state and firmware version.
  orv_tStatus send_connect_request();

  /// A request under the next id.
  ard_sMsg next_request(ard_eMsgType type, ByteView payload = {}) { return make_message(IdCnt++, type, payload); }

  /// Does not wait. False unless the line has taken the whole message.
  bool send(ard_sMsg request);

  /// Waits for the answer with `id` and a payload of `size` bytes, and skips every other message for as long as the
  /// time-out lasts. Success, NoMessage or ChecksumError. `*rmsg` is left without its checksum.
  orv_eArduino_StatusEnum receive(std::uint8_t id, ard_sMsg* rmsg, std::size_t size);

 private:
  orv_tStatus open_device();
  orv_tStatus send_configuration(const Pins& pins);

  ByteView read_message(ByteSpan buffer);
  bool read_all(ByteSpan buffer);

  drivers::Patience get_tv() const;
  bool uses_checksums() const { return (op_.Options & orv_mArduino_OptionsMask_Checksum) != 0; }

  const io_sCard& card_;
  orv_sClass_Arduino_Uno& op_;
  drivers::SerialLine line_;
  std::uint8_t IdCnt = 1;
};

}  // namespace orv::devices::arduino
