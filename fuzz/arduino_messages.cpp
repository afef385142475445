// What an Arduino board sends over its serial line, as the driver waits for the answer to a request.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/clock.h"
#include "base/descriptor.h"
#include "base/text.h"
#include "drivers/devices/arduino_connection.h"
#include "fuzz/input.h"

namespace {

using namespace orv::devices::arduino;

/// The board's boot time is not waited out; every other wait is the kernel's.
class NoSleep : public orv::Clock {
 public:
  orv_tTime now(clockid_t id) override {
    timespec time{};
    clock_gettime(id, &time);
    return {time.tv_sec, time.tv_nsec};
  }
  int sleep_until(orv_tTime) override { return 0; }
  int sleep_for(orv_tDeltaTime) override { return 0; }
};

/// A card whose line is a pseudo-terminal, with the fuzzer at the board's end.
class Board {
 public:
  Board() : board_end_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    fuzz::expect(unlockpt(board_end_.get()) == 0);
    line_end_.reset(open(ptsname(board_end_.get()), O_RDWR | O_NOCTTY | O_NONBLOCK));

    orv::copy_text(body_.Device, ptsname(board_end_.get()));
    body_.Timeout = 0.001F;
    card_.op = &body_;
    orv::copy_text(card_.Name, "Arduino");

    // Nobody answers the configuration, which leaves the line open.
    connection_.emplace(card_);
    connection_->open_and_connect(Pins());
  }

  /// Waits for the answer to request `id`, with `size` bytes of data, while the board sends `bytes`.
  void answer(std::uint8_t id, std::size_t size, bool checksums, orv::ByteView bytes) {
    tcflush(line_end_.get(), TCIOFLUSH);
    body_.Options = checksums ? orv_mArduino_OptionsMask_Checksum : orv_mArduino_OptionsMask{};
    send(bytes);

    ard_sMsg message;
    if (connection_->receive(id, &message, size) != orv_eArduino_StatusEnum_Success) return;
    fuzz::expect(message.id == id && message.payload().size() == size);
  }

 private:
  /// A pseudo-terminal takes a write in parts, or not at all while its buffer is being flushed.
  void send(orv::ByteView bytes) const {
    constexpr int kPatienceMilliseconds = 1000;
    while (!bytes.empty()) {
      const ssize_t written = write(board_end_.get(), bytes.data(), bytes.size());
      if (written > 0) {
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        continue;
      }
      pollfd writable{.fd = board_end_.get(), .events = POLLOUT, .revents = 0};
      fuzz::expect(written < 0 && errno == EAGAIN && poll(&writable, 1, kPatienceMilliseconds) == 1);
    }
  }

  NoSleep clock_;
  orv::Replacement<orv::Clock> replacement_{orv::active_clock, clock_};
  orv::Descriptor board_end_;
  orv::Descriptor line_end_;  ///< Only to discard what is left of a run.
  orv_sClass_Arduino_Uno body_{};
  io_sCard card_{};
  std::optional<Connection> connection_;
};

}  // namespace

/// The first bytes choose the request: its id, the size of its answer, and whether messages carry checksums.
void fuzz::run(orv::ByteView input) {
  static Board board;
  orv::ByteReader reader(input.first(std::min<std::size_t>(input.size(), 1024)), std::endian::big);
  const std::uint8_t id = reader.u8();
  const std::uint8_t form = reader.u8();
  if (!reader.ok()) return;

  constexpr std::uint8_t kChecksums = 0x80;
  board.answer(id, form & ~kChecksums, (form & kChecksums) != 0, reader.rest());
}
