#include "threads/signal_stack.h"

#include <unistd.h>

#include <algorithm>
#include <new>

namespace orv::threads {
namespace {

/// What the system asks for, where it says so: more where the processor's state is larger.
std::size_t stack_size() {
  const long asked = sysconf(_SC_SIGSTKSZ);
  return std::max(SignalStack::kLeastSize, asked > 0 ? static_cast<std::size_t>(asked) : 0);
}

}  // namespace

SignalStack::SignalStack() {
  const std::size_t size = stack_size();
  bytes_.reset(new (std::nothrow) std::byte[size]);
  if (!bytes_) return;

  stack_t own{};
  own.ss_sp = bytes_.get();
  own.ss_size = size;
  if (sigaltstack(&own, &outer_) != 0) bytes_.reset();
}

SignalStack::~SignalStack() {
  // The thread must be off the memory before it is freed.
  if (bytes_) sigaltstack(&outer_, nullptr);
}

}  // namespace orv::threads
