// Bounded waits on a descriptor, and the way to end a driver's thread while it waits.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>

#include "base/bytes.h"
#include "base/descriptor.h"

namespace orv::drivers {

/// How long to wait. Zero or less only looks.
using Patience = std::chrono::nanoseconds;
inline constexpr Patience kNoWait{0};
inline constexpr Patience kForever = Patience::max();

/// A time from an object's attribute. NaN and negative times are no wait.
Patience seconds(float time);

/// The end of a patience that several waits share.
class Deadline {
 public:
  explicit Deadline(Patience patience) : patience_(patience) {}

  Patience left() const;
  bool passed() const { return left() == kNoWait; }

 private:
  Patience patience_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// Tells threads to end: once raised, every wait that was given it returns at once. Safe from any thread.
class StopSignal {
 public:
  StopSignal();

  /// False if the process is out of descriptors, so that no wait could be ended: start no thread then.
  explicit operator bool() const { return static_cast<bool>(event_); }

  void raise();
  bool raised() const { return raised_; }

  /// Sleeps for `time`; false if the signal cut that short.
  bool pause(Patience time) const;

  int fd() const { return event_.get(); }

 private:
  Descriptor event_;
  std::atomic<bool> raised_ = false;
};

enum class Readiness {
  kReady,  ///< The transfer will not block. It may still fail: a hang-up or a pending error is ready, too.
  kTimeout,
  kStopped,
  kFailed,  ///< The descriptor is not open, or the wait itself failed.
};

// A process signal neither ends nor lengthens these waits.
Readiness wait_readable(int fd, Patience patience, const StopSignal* stop = nullptr);
Readiness wait_writable(int fd, Patience patience, const StopSignal* stop = nullptr);

/// The outcome of one read or write that does not wait.
struct Transfer {
  std::size_t size = 0;
  int error = 0;  ///< As `errno`.

  bool would_block() const { return error == EAGAIN; }
  bool failed() const { return error != 0 && !would_block(); }

  /// The other end has closed the stream, or sent an empty datagram.
  bool ended() const { return error == 0 && size == 0; }
};

/// Makes the system call that `call` wraps, again if a process signal interrupts it.
template <class Call>
Transfer transfer(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return {.size = static_cast<std::size_t>(result)};
    if (errno != EINTR) return {.error = errno};
  }
}

/// Hands all of `bytes` to `write_some`, waiting for room on `fd` in between. False if not all went within `patience`.
template <class WriteSome>
bool transfer_all(int fd, ByteView bytes, Patience patience, WriteSome write_some) {
  const Deadline deadline(patience);
  for (;;) {
    const Transfer written = transfer([&] { return write_some(bytes); });
    if (written.failed()) return false;

    bytes = bytes.subspan(written.size);
    if (bytes.empty()) return true;
    if (deadline.passed() || wait_writable(fd, deadline.left()) != Readiness::kReady) return false;
  }
}

}  // namespace orv::drivers
