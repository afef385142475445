#include "standin/stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace standin {
namespace {

/// A write to a pipe that nobody reads any more raises SIGPIPE on the thread that wrote, and one held back there would
/// wait on that thread for ever: it is caught on every thread, and passed on to the one that waits for a stop.
std::atomic<pid_t> waiting_thread = 0;
std::atomic<bool> pipe_closed = false;

void pass_on_pipe_signal(int) {
  const int saved = errno;
  pipe_closed = true;
  if (const pid_t waiter = waiting_thread; waiter != 0 && waiter != gettid()) tgkill(getpid(), waiter, SIGPIPE);
  errno = saved;
}

sigset_t pipe_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  sigaddset(&signals_, SIGPIPE);

  waiting_thread = gettid();
  pipe_closed = false;
  struct sigaction action {};
  action.sa_handler = pass_on_pipe_signal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, &previous_pipe_action_);
}

StopSignals::~StopSignals() {
  // One that nobody has waited for would act as it did before, which for a process of the message system is to end
  // it with success, whatever it was about to say.
  const timespec at_once{};
  while (sigtimedwait(&signals_, nullptr, &at_once) > 0) continue;
  sigaction(SIGPIPE, &previous_pipe_action_, nullptr);
  waiting_thread = 0;
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopSignals::arrives_within(std::chrono::milliseconds patience) {
  using namespace std::chrono;
  // Held back while this thread looks, so that one that comes between the look and the wait is waited for.
  const sigset_t pipe = pipe_signal();
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  arrived_ = arrived_ || pipe_closed;

  const auto deadline = steady_clock::now() + patience;
  while (!arrived_) {
    // One that has arrived already is taken even when there is no patience left.
    const auto left = std::max(deadline - steady_clock::now(), steady_clock::duration::zero());
    const auto whole = duration_cast<seconds>(left);
    const timespec wait{whole.count(), duration_cast<nanoseconds>(left - whole).count()};
    arrived_ = sigtimedwait(&signals_, nullptr, &wait) > 0;
    if (!arrived_ && errno == EAGAIN) break;
  }
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  return arrived_;
}

}  // namespace standin
