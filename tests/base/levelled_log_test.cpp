/*
 * Logs in a child at a fixed time in UTC and compares the whole output, where the coloured
 * terminal line precedes the plain file line.
 */
#include "base/levelled_log.h"

#include <gtest/gtest.h>

#include "tests/base/time_zone.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"

namespace {

TEST(LevelledLog, ColoursTheTerminalButNotTheFile) {
  const test::TimeZone zone("UTC0");
  const test::FakeClock clock;
  const test::Outcome outcome = test::run_in_child([] {
    log_setLevel(log_eLevel_Info);
    log_setFile(stdout);
    log_print(log_eLevel_Debug, "unit", 6, "hidden\n");
    log_print(log_eLevel_Error, "/a/b/unit", 7, "value %d\n", 5);
    // Silences the terminal alone, so "quiet" appears once and without colour.
    log_setQuiet(1);
    log_print(log_eLevel_Info, "unit", 8, "quiet\n");
    // The 1 adds the date.
    print_time(stdout, 1);
    std::fflush(stdout);
  });

  EXPECT_EQ(outcome.output,
            "14:07:09 \033[31mERROR\033[0m unit:7: value 5\n"
            "14:07:09 ERROR unit:7: value 5\n"
            "14:07:09 INFO  unit:8: quiet\n"
            "2021-03-05 14:07:09");
}

}  // namespace
