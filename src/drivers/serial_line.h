// A serial line that carries binary frames. Nothing on it blocks: every wait is asked for, and bounded.
#pragma once

#include <termios.h>

#include "drivers/waiting.h"

namespace orv::drivers {

enum class Parity { kNone, kOdd, kEven };

/// Turns off all that would drop, change, echo or act on a byte. Leaves speed and framing as they are.
void make_binary(termios& settings);

/// One of the standard rates from 300 to 115200 baud, but not 600. Any other sets 9600 and gives false.
bool set_speed(termios& settings, unsigned baud);

/// 5 to 8. Any other sets 8 and gives false.
bool set_data_bits(termios& settings, unsigned bits);

/// With parity on, characters that arrive damaged are dropped.
void set_parity(termios& settings, Parity parity);

void set_two_stop_bits(termios& settings, bool two);

/// What `SerialLine::read_frame` got.
struct Frame {
  enum End {
    kSilence,   ///< The gap after the last byte has passed: `size` bytes, at least one, are the whole frame.
    kNothing,   ///< No first byte came.
    kOverflow,  ///< The buffer is full and another byte came. That byte is lost; any after it are still to be read.
    kLineLost,  ///< The line hung up or failed, after `size` bytes.
    kStopped,
  };

  End end;
  std::size_t size;
};

/// Closed until `open` succeeds. On a closed line every operation fails.
class SerialLine {
 public:
  /// Closes what was open. The device does not become the controlling terminal.
  bool open(const char* device);
  void close() { device_.reset(); }
  explicit operator bool() const { return static_cast<bool>(device_); }

  /// What the device is set to now; all zero if it is no terminal, in which case `apply` fails.
  termios settings() const;
  bool apply(const termios& settings);

  void discard_input();
  void discard_input_and_output();

  Readiness wait_readable(Patience patience, const StopSignal* stop = nullptr) const;

  /// Takes what has arrived, as far as it fits.
  Transfer read(ByteSpan buffer);

  /// Waits up to `first_byte` for a frame to begin, and reads it until the line has been silent for `gap`.
  Frame read_frame(ByteSpan buffer, Patience first_byte, Patience gap, const StopSignal* stop = nullptr);

  /// False unless the device has taken every byte within `patience`.
  bool write(ByteView bytes, Patience patience);

 private:
  Descriptor device_;
};

}  // namespace orv::drivers
