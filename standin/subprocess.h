// A process of the node, started from an executable.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

/// Shares the caller's environment and output, but not its Ctrl-C. It is killed, if it still runs, with its object or
/// with the thread that started it.
class Subprocess {
 public:
  /// `arguments[0]` is the name that the program sees as its own. Throws, and starts nothing, for an executable that
  /// is missing or may not be run, such as one left unbuilt; one that fails to run all the same exits with 127.
  Subprocess(const std::filesystem::path& executable, std::vector<std::string> arguments);
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;
  ~Subprocess() { kill(); }

  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

  /// None while it runs. An end by a signal is 128 and the signal's number.
  std::optional<int> exit_code();

  /// The signal that ended it, or 0 while it runs or if it exited.
  int end_signal() { return exit_code() ? end_signal_ : 0; }

  /// The same, when it has ended or the patience has.
  std::optional<int> wait(std::chrono::milliseconds patience);

  /// Sends `SIGKILL` and waits until it is gone.
  void kill();

 private:
  void reap(int options);

  std::string name_;
  pid_t pid_;
  std::optional<int> exit_code_;
  int end_signal_ = 0;
};

/// The executable `name` in the directory of the running one.
std::filesystem::path executable_beside_own(const std::string& name);

}  // namespace standin
