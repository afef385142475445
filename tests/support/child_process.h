// A function or a program in a process of its own: a peer, or something that is expected to end its process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/descriptor.h"

namespace test {

/// What `ChildProcess::wait` gives for a child that outlasts its patience.
inline constexpr int kStillRunning = -1;

/// What it gives for a child that `signal` ended.
constexpr int killed_by(int signal) { return 128 + signal; }

/// A child is killed, if it still runs, with its object or with the thread that started it.
class ChildProcess {
 public:
  static constexpr std::chrono::seconds kPatience{20};

  /// Forks and runs `body`. Unless `body` ends the process, the exit code is 0, or 1 if an expectation in it failed or
  /// it threw. Returning runs no exit handlers; call `std::exit` for those.
  explicit ChildProcess(const std::function<void()>& body);

  /// Runs `arguments[0]`, found as a shell would, with "NAME=value" entries added to the environment. Exit code 127 if
  /// it cannot be run.
  static ChildProcess program(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  bool running();

  /// The exit code, `killed_by` a signal, or `kStillRunning`.
  int wait(std::chrono::milliseconds patience = kPatience);

  void signal(int number);

  /// Sends `SIGKILL` and waits until the child is gone.
  void kill();

  /// All that it has written to standard output and standard error so far.
  std::string output() const;

  /// Waits until the output holds `text`; false if the child ends or the patience runs out first.
  [[nodiscard]] bool prints(std::string_view text, std::chrono::milliseconds patience = kPatience);

 private:
  void reap(int options);

  orv::Descriptor output_;
  pid_t parent_;
  pid_t pid_;
  std::optional<int> exit_code_;
};

struct Outcome {
  int exit_code;
  std::string output;
};

/// Runs a child to its end; one that hangs is killed and gives `kStillRunning`.
Outcome run_in_child(const std::function<void()>& body);
Outcome run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

}  // namespace test
