#include "standin/stop_signals.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>

namespace standin {

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
}

StopSignals::~StopSignals() {
  // One that nobody has waited for would act as it did before, which for a process of the message system is to end
  // it with success, whatever it was about to say.
  const timespec at_once{};
  while (sigtimedwait(&signals_, nullptr, &at_once) > 0) continue;
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopSignals::arrives_within(std::chrono::milliseconds patience) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + patience;
  while (!arrived_) {
    // One that has arrived already is taken even when there is no patience left.
    const auto left = std::max(deadline - steady_clock::now(), steady_clock::duration::zero());
    const auto whole = duration_cast<seconds>(left);
    const timespec wait{whole.count(), duration_cast<nanoseconds>(left - whole).count()};
    arrived_ = sigtimedwait(&signals_, nullptr, &wait) > 0;
    if (!arrived_ && errno == EAGAIN) break;
  }
  return arrived_;
}

}  // namespace standin
