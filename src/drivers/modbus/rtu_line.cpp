/*
 * Sets up a serial device for RTU frames, turns times given as float seconds into the system's
 * types, and prints frames. open_line opens the device, lets configure change a copy of its
 * attributes, applies that copy and empties the buffers; a failed step returns a closed line,
 * which the caller has to test for. wait_time and pause_time go through float_to_timeval and
 * float_to_timespec, and so work in whole microseconds and nanoseconds.
 */
#include "drivers/modbus/rtu_line.h"

#include <cstdio>
#include <string>

#include "base/errh.h"
#include "base/text.h"
#include "base/time.h"
#include "io/numbers.h"

namespace orv::modbus::rtu {
namespace {

drivers::Parity parity_of(orv_tParityEnum parity) {
  if (parity == orv_eParityEnum_Odd) return drivers::Parity::kOdd;
  return parity == orv_eParityEnum_Even ? drivers::Parity::kEven : drivers::Parity::kNone;
}

std::int32_t whole_seconds(float t) { return io::saturated<std::int32_t>(t); }

// The whole seconds come off before the scaling, so the result is less than one second's worth of
// units while they fit 32 bits: 1.25 s at 1e6 units gives 0.25 * 1e6 = 250000.
std::int32_t fraction(float t, float units_per_second) {
  return io::saturated<std::int32_t>(units_per_second * (t - static_cast<float>(whole_seconds(t))));
}

/// `head` takes the time and the frame's length.
void dump(const char* head, ByteView frame) {
  orv_tString40 now;
  time_AtoAscii(nullptr, time_eFormat_Time, now, sizeof now);

  flockfile(stdout);  // Each server dumps from a thread of its own.
  std::printf(head, now, static_cast<int>(frame.size()));
  for (const std::uint8_t byte : frame) std::printf("%02d ", byte);
  std::putchar('\n');
  funlockfile(stdout);
}

}  // namespace

void configure(termios& attributes, const LineSettings& settings, const char* owner) {
  drivers::make_binary(attributes);
  // CREAD switches the receiver on. CLOCAL ignores the modem control lines, so a device without a
  // carrier signal works too.
  attributes.c_cflag |= CREAD | CLOCAL;
  drivers::set_parity(attributes, parity_of(settings.parity));

  if (!drivers::set_speed(attributes, settings.speed)) errh_Error("Modbus RTU Master, unsupported speed, %s", owner);
  if (!drivers::set_data_bits(attributes, settings.data_bits)) {
    errh_Error("Modbus RTU Master, unsupported DataBits, %s", owner);
  }

  if (settings.stop_bits == 0) errh_Error("Modbus RTU Master, unsupported StopBits, %s", owner);
  if (settings.stop_bits >= 0 && settings.stop_bits <= 2) {
    drivers::set_two_stop_bits(attributes, settings.stop_bits == 2);
  }
}

drivers::SerialLine open_line(const LineSettings& settings, const char* owner) {
  drivers::SerialLine line;
  if (!line.open(std::string(text_of(settings.device)).c_str())) {
    errh_Error("Modbus RTU Master, open device error, %s", owner);
    return {};
  }

  termios attributes = line.settings();
  configure(attributes, settings, owner);
  if (!line.apply(attributes)) {
    errh_Error("Modbus RTU Master, set device attributes error, %s", owner);
    return {};
  }

  // Bytes that came in under the previous settings would otherwise be read as the start of the
  // first frame.
  line.discard_input_and_output();
  return line;
}

void float_to_timeval(timeval* tv, float t) { *tv = {whole_seconds(t), fraction(t, 1e6F)}; }

void float_to_timespec(timespec* tv, float t) { *tv = {whole_seconds(t), fraction(t, 1e9F)}; }

drivers::Patience wait_time(float seconds) {
  timeval time;
  float_to_timeval(&time, std::max(seconds, 0.0F));
  return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

drivers::Patience pause_time(float seconds) {
  timespec time;
  // The client passes the difference of two timeouts, which is negative if CharTimeout is the
  // longer one. That means no pause: 0.02 - 0.05 becomes 0.
  float_to_timespec(&time, std::max(seconds, 0.0F));
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

void dump_sent(ByteView frame) { dump("Snd: %s %2d  ", frame); }

void dump_received(ByteView frame) { dump("Rcv: %s %2d  ", frame); }

}  // namespace orv::modbus::rtu
