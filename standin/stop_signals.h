// The signals with which a person or the system asks a node to end.
#pragma once

#include <signal.h>

#include <chrono>

namespace standin {

/// Holds back SIGINT, SIGTERM, SIGHUP in the calling thread and in the threads that it starts from then on, and catches
/// SIGPIPE on every thread, so that they ask for a stop instead of ending the process. Processes started from it do
/// not inherit that. The mask and the action are restored with the object, in the thread that made it. One in a
/// process.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  /// True once one of the signals has arrived, now or within `patience`.
  bool arrives_within(std::chrono::milliseconds patience);

 private:
  sigset_t signals_;
  sigset_t previous_;
  struct sigaction previous_pipe_action_ {};
  bool arrived_ = false;
};

}  // namespace standin
