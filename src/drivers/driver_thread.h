// A thread that a driver starts, such as a server's or an event thread.
#pragma once

#include <optional>

#include "base/status.h"
#include "threads/thread.h"

namespace orv::drivers {

/// Is joined with the object at the latest unless forgotten, so its owner must have told it to end by then.
class DriverThread {
 public:
  DriverThread() = default;
  DriverThread(const DriverThread&) = delete;
  DriverThread& operator=(const DriverThread&) = delete;
  ~DriverThread() { join(); }

  /// The thread gets the caller's scheduling. An earlier one must have been joined.
  orv_tStatus start(const char* name, void* (*routine)(void*), void* argument) {
    thread_s started;
    const orv_tStatus sts = thread_Create(&started, name, routine, argument);
    if (ok(sts)) thread_ = started;
    return sts;
  }

  /// Waits until the thread has ended, if there is one.
  void join() {
    if (thread_) pthread_join(*thread_, nullptr);
    thread_.reset();
  }

  /// Drops the handle of a thread that has detached itself, which must not be joined.
  void forget() { thread_.reset(); }

  bool is_joinable() const { return thread_.has_value(); }

 private:
  std::optional<thread_s> thread_;
};

}  // namespace orv::drivers
