/*
 * Waits on a descriptor and a stop signal together, within a patience. A `Deadline` keeps the time
 * across interruptions, and a raised signal wins over readiness.
 */
#include "drivers/waiting.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>

#include "io/numbers.h"

namespace orv::drivers {
namespace {

constexpr int kNoDescriptor = -1;

timespec to_timespec(Patience time) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(time);
  return {whole.count(), (time - whole).count()};
}

Readiness wait_for(int fd, short events, Patience patience, const StopSignal* stop) {
  // `ppoll` skips a negative descriptor, so the second entry is inert without a signal.
  pollfd watched[] = {{fd, events, 0}, {stop != nullptr ? stop->fd() : kNoDescriptor, POLLIN, 0}};
  const Deadline deadline(patience);
  const Transfer polled = transfer([&] {
    // Worked out anew for each attempt, so that interruptions do not lengthen the wait.
    const timespec left = to_timespec(deadline.left());
    return ppoll(watched, std::size(watched), patience == kForever ? nullptr : &left, nullptr);
  });

  if (stop != nullptr && stop->raised()) return Readiness::kStopped;
  if (polled.error != 0 || (watched[0].revents & POLLNVAL) != 0) return Readiness::kFailed;
  return polled.size == 0 ? Readiness::kTimeout : Readiness::kReady;
}

}  // namespace

Patience seconds(float time) { return std::max(Patience(io::saturated<Patience::rep>(time * 1e9)), kNoWait); }

Patience Deadline::left() const {
  const Patience spent = std::chrono::steady_clock::now() - start_;
  // Compares time spent, as adding `kForever` to the start would overflow.
  return spent < patience_ ? patience_ - spent : kNoWait;
}

StopSignal::StopSignal() : event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StopSignal::raise() {
  // Set before the event: a thread that woke first would find it false and report `kReady`.
  raised_ = true;
  // Nothing here reads the event back, so it stays readable and ends later waits, too.
  eventfd_write(event_.get(), 1);
}

bool StopSignal::pause(Patience time) const { return wait_for(kNoDescriptor, 0, time, this) != Readiness::kStopped; }

Readiness wait_readable(int fd, Patience patience, const StopSignal* stop) {
  // A negative descriptor would be skipped by `ppoll` and look like a timeout.
  return fd < 0 ? Readiness::kFailed : wait_for(fd, POLLIN, patience, stop);
}

Readiness wait_writable(int fd, Patience patience, const StopSignal* stop) {
  return fd < 0 ? Readiness::kFailed : wait_for(fd, POLLOUT, patience, stop);
}

}  // namespace orv::drivers
