// Lets a test see what its own process logs.
#pragma once

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/log_queue.h"

namespace test {

/// Takes every line and status report of the process, from any thread, for as long as it lives.
///
///     LogCapture log;
///     ...
///     EXPECT_THAT(log.lines(), ElementsAre("E No such rack, %GDH-E-NOSUCHOBJ, no such object exists"));
///     ASSERT_TRUE(eventually([&] { return log.contains("Connection lost"); }));
///
/// A forked child prints its lines on standard error instead, where a death test looks for them.
class LogCapture final : public orv::LogTarget {
 public:
  /// Each is the severity letter, a blank and the text.
  std::vector<std::string> lines() const;
  std::vector<orv_tStatus> statuses() const;

  /// The number of lines that hold `text`.
  int count(std::string_view text) const;
  bool contains(std::string_view text) const { return count(text) > 0; }

  void clear();

 private:
  void open() override {}
  void send_line(std::string_view line, char severity, orv_tStatus sts, errh_eAnix anix) override;
  void send_status(orv_tStatus sts, errh_eAnix anix) override;

  const pid_t owner_ = getpid();
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<orv_tStatus> statuses_;
  orv::Replacement<orv::LogTarget> replacement_{orv::log_target, *this};
};

/// Sends standard output to standard error, so that a death test can match an assertion's text:
///
///     EXPECT_EXIT((stdout_to_stderr(), lst_IsNull(nullptr, &broken)), ExitedWithCode(1), "orv assertion");
inline void stdout_to_stderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

}  // namespace test
