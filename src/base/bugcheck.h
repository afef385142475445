// The two ways an inconsistency inside the runtime ends the process.
#pragma once

#include "base/types.h"

namespace orv {

/// Names a module in its bugchecks and assertions. A file that needs them says `constexpr Module kModule{"rt_qdb"};`.
struct Module {
  const char* name;

  /// Logs a fatal line with `text` and the message of `sts`, and exits with `sts`.
  [[noreturn]] void bugcheck(orv_tStatus sts, const char* text, int line = __builtin_LINE()) const;

  /// Prints that the assertion `text` failed on standard output, and exits with 1.
  [[noreturn]] void assertion_failed(const char* text, int line = __builtin_LINE()) const;

  /// An assertion, in every build. `text` is what it prints as the condition.
  void require(bool condition, const char* text, int line = __builtin_LINE()) const {
    if (!condition) [[unlikely]]
      assertion_failed(text, line);
  }
};

}  // namespace orv
