/*
 * Opens a terminal device without blocking, adjusts its settings and moves binary frames over it.
 * The free functions change only a `termios` in memory: take one from `settings`, pass it through
 * them, and hand it to `apply` to make it count. Reads and writes go through the shared helpers
 * for waiting and transfer, and `read_frame` finds the end of a frame by the silence after it.
 */
#include "drivers/serial_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace orv::drivers {
namespace {

struct Rate {
  unsigned baud;
  speed_t code;
};

constexpr Rate kRates[] = {{300, B300},     {1200, B1200},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                           {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

void set_flags(tcflag_t& flags, tcflag_t which, bool on) { flags = on ? flags | which : flags & ~which; }

}  // namespace

void make_binary(termios& settings) {
  settings.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK);  // A marking line doubles each 0xFF.
  settings.c_oflag &= ~(OPOST | ONLCR);
  settings.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  // With a minimum of zero, reading a silent line would give 0 bytes, which looks the same as a
  // hang-up.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
}

bool set_speed(termios& settings, unsigned baud) {
  const Rate* rate = std::ranges::find(kRates, baud, &Rate::baud);
  const bool known = rate != std::end(kRates);
  // Sets the input and the output speed alike.
  cfsetspeed(&settings, known ? rate->code : B9600);
  return known;
}

bool set_data_bits(termios& settings, unsigned bits) {
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  const bool known = bits >= 5 && bits <= 8;
  // The size is a field of several bits, so it is cleared before the new one goes in. 7 bits picks
  // index 2, `CS7`; `known` keeps any other number from indexing outside the table.
  settings.c_cflag = (settings.c_cflag & ~CSIZE) | (known ? kSizes[bits - 5] : CS8);
  return known;
}

void set_parity(termios& settings, Parity parity) {
  set_flags(settings.c_cflag, PARENB, parity != Parity::kNone);
  set_flags(settings.c_cflag, PARODD, parity == Parity::kOdd);
  settings.c_cflag &= ~CMSPAR;  // Else the parity bit would stick at one or zero.
  set_flags(settings.c_iflag, INPCK, parity != Parity::kNone);
  // Only ever set here: without parity the flag stays as it was found.
  if (parity != Parity::kNone) settings.c_iflag |= IGNPAR;
}

void set_two_stop_bits(termios& settings, bool two) { set_flags(settings.c_cflag, CSTOPB, two); }

bool SerialLine::open(const char* device) {
  close();
  // `O_NONBLOCK` also keeps the open itself from waiting for a carrier.
  device_.reset(::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return static_cast<bool>(device_);
}

termios SerialLine::settings() const {
  termios settings{};
  tcgetattr(device_.get(), &settings);
  return settings;
}

// Takes effect at once, without waiting for pending output to drain.
bool SerialLine::apply(const termios& settings) { return tcsetattr(device_.get(), TCSANOW, &settings) == 0; }

void SerialLine::discard_input() { tcflush(device_.get(), TCIFLUSH); }

void SerialLine::discard_input_and_output() { tcflush(device_.get(), TCIOFLUSH); }

Readiness SerialLine::wait_readable(Patience patience, const StopSignal* stop) const {
  return drivers::wait_readable(device_.get(), patience, stop);
}

Transfer SerialLine::read(ByteSpan buffer) {
  return transfer([&] { return ::read(device_.get(), buffer.data(), buffer.size()); });
}

// The first wait uses `first_byte`, each later one `gap`, which starts anew with every piece that
// arrives.
Frame SerialLine::read_frame(ByteSpan buffer, Patience first_byte, Patience gap, const StopSignal* stop) {
  for (std::size_t size = 0;;) {
    switch (wait_readable(size == 0 ? first_byte : gap, stop)) {
      case Readiness::kReady: break;
      case Readiness::kTimeout: return {size == 0 ? Frame::kNothing : Frame::kSilence, size};
      case Readiness::kStopped: return {Frame::kStopped, size};
      case Readiness::kFailed: return {Frame::kLineLost, size};
    }

    // A full buffer is not yet an overflow, as the frame may fit exactly. With room for 4, pieces
    // of 3 and 1 fill it; silence then gives `kSilence` with 4, another byte `kOverflow` with 4.
    const bool full = size == buffer.size();
    std::uint8_t surplus[1];
    const Transfer got = read(full ? ByteSpan(surplus) : buffer.subspan(size));
    // The wait said ready, so a read without bytes, by error or by end of stream, counts as a lost
    // line.
    if (got.size == 0) return {Frame::kLineLost, size};
    if (full) return {Frame::kOverflow, size};
    size += got.size;
  }
}

bool SerialLine::write(ByteView bytes, Patience patience) {
  const int fd = device_.get();
  return transfer_all(fd, bytes, patience, [fd](ByteView rest) { return ::write(fd, rest.data(), rest.size()); });
}

}  // namespace orv::drivers
