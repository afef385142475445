/*
 * Checks that common fatal signals get a name with an explanation and other numbers, even negative
 * ones, are written out.
 */
#include "base/signal_names.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

TEST(SignalNames, NameTheFaultsAndNumberTheRest) {
  // The smallest int is written as a difference because 2147483648 does not fit an int.
  const struct {
    int signal;
    const char* text;
  } cases[] = {
      {SIGSEGV, "SIGSEGV (segmentation fault)"},
      {SIGFPE, "SIGFPE (arithmetic error)"},
      {SIGBUS, "SIGBUS (bus error)"},
      {SIGILL, "SIGILL (illegal instruction)"},
      {SIGABRT, "SIGABRT (aborted)"},
      {SIGKILL, "SIGKILL (killed)"},
      {40, "signal 40"},
      {0, "signal 0"},
      {-7, "signal -7"},
      {2147483647, "signal 2147483647"},
      {-2147483647 - 1, "signal -2147483648"},
  };
  for (const auto& c : cases) EXPECT_STREQ(orv::signal_name(c.signal).text, c.text) << c.signal;
}

}  // namespace
