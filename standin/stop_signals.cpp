#include "standin/stop_signals.h"

#include <pthread.h>

#include <cerrno>

namespace standin {

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
}

StopSignals::~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool StopSignals::arrives_within(std::chrono::milliseconds patience) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + patience;
  while (!arrived_) {
    const auto left = deadline - steady_clock::now();
    if (left < steady_clock::duration::zero()) break;

    const auto whole = duration_cast<seconds>(left);
    const timespec wait{whole.count(), duration_cast<nanoseconds>(left - whole).count()};
    arrived_ = sigtimedwait(&signals_, nullptr, &wait) > 0;
    if (!arrived_ && errno == EAGAIN) break;
  }
  return arrived_;
}

}  // namespace standin
