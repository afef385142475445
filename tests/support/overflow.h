// A call that runs out of stack.
#pragma once

#include <limits>

namespace test {

/// Calls itself deeper than any stack holds, each call with a frame of its own, and ends the process by SIGSEGV.
[[gnu::noinline]] inline int overflow_stack(int depth = 0) {
  volatile int frame[64] = {depth};
  if (depth == std::numeric_limits<int>::max()) return frame[0];
  return overflow_stack(depth + 1) + frame[0];
}

}  // namespace test
