// A stack of a thread's own for its signal handlers, on which they still run once the thread's stack has run out.
#pragma once

#include <csignal>
#include <cstddef>
#include <memory>

namespace orv::threads {

/// Gives the calling thread, for the object's life, an alternate signal stack on which a handler installed with
/// `SA_ONSTACK` runs, and then gives the thread back the one that it had. Make it at the start of the thread, which
/// must be the one that destroys it: it allocates. Without memory, or where the system refuses it, the handlers run on
/// the thread's own stack, as they would without it.
class SignalStack {
 public:
  SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;
  ~SignalStack();

  /// Room for the frame that the kernel pushes and for a handler that writes one line: well above `MINSIGSTKSZ`.
  static constexpr std::size_t kLeastSize = 64 * 1024;

 private:
  std::unique_ptr<std::byte[]> bytes_;
  stack_t outer_{};
};

}  // namespace orv::threads
