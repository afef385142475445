// The serial line of an RTU client or server: its set-up, its times, and the dump of its frames.
#pragma once

#include <sys/time.h>

#include "drivers/modbus/classes.h"
#include "drivers/serial_line.h"

namespace orv::modbus::rtu {

/// A line takes a whole frame at once, unless it is stuck.
inline constexpr std::chrono::milliseconds kWritePatience{100};

struct LineSettings {
  /// From the body of a master or a server.
  template <class Body>
  static LineSettings of(const Body& body) {
    return {body.Device, body.Speed, body.Parity, body.StopBits, body.DataBits};
  }

  std::span<const char> device;
  orv_tUInt32 speed;
  orv_tParityEnum parity;
  orv_tStopBitsEnum stop_bits;
  orv_tDataBitsEnum data_bits;
};

/// Changes a device's `attributes` to `settings`. An unsupported value is logged with `owner`'s name and replaced.
void configure(termios& attributes, const LineSettings& settings, const char* owner);

/// Opens and configures the device. After a failure, which is logged likewise, the line is closed.
drivers::SerialLine open_line(const LineSettings& settings, const char* owner);

// Seconds as the system's time values, cut towards zero. A negative time gives negative fields.
void float_to_timeval(timeval* tv, float t);
void float_to_timespec(timespec* tv, float t);

/// How long to wait for a byte, to the microsecond.
drivers::Patience wait_time(float seconds);

/// How long to pause between frames.
drivers::Patience pause_time(float seconds);

// Print a frame on standard output, with the time of day.
void dump_sent(ByteView frame);
void dump_received(ByteView frame);

}  // namespace orv::modbus::rtu
