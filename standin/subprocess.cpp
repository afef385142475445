/*
 * Starts a program with fork and execv, then keeps track of its end. The queries and the kill all
 * go through reap, which asks waitpid until it has an end to store and from then on answers from
 * the stored one. Nothing here locks, so calls on one object must not overlap.
 */
#include "standin/subprocess.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

namespace standin {
namespace {

constexpr int kCannotRun = 127;
constexpr int kKilledBy = 128;

/// The parent has other threads, so the child may only make system calls.
[[noreturn]] void become(const char* executable, char* const* arguments, pid_t parent) {
  // A signal mask outlives execv, so signals that the caller holds back would stay held back in
  // the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setsid();

  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Had the parent ended before prctl, no death signal would follow; the changed parent id shows
  // it.
  if (getppid() == parent) execv(executable, arguments);
  _exit(kCannotRun);
}

}  // namespace

Subprocess::Subprocess(const std::filesystem::path& executable, std::vector<std::string> arguments)
    : name_(arguments.at(0)) {
  if (access(executable.c_str(), X_OK) != 0)
    throw std::system_error(errno, std::generic_category(), executable.string());

  // Built before the fork, because the child may not allocate memory.
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == -1) throw std::system_error(errno, std::generic_category(), "starting " + name_);
  if (pid_ == 0) become(executable.c_str(), pointers.data(), parent);
}

std::optional<int> Subprocess::exit_code() {
  reap(WNOHANG);
  return exit_code_;
}

std::optional<int> Subprocess::wait(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!exit_code() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return exit_code_;
}

void Subprocess::kill() {
  // Once reaped, the pid may belong to another process.
  if (exit_code()) return;

  ::kill(pid_, SIGKILL);
  reap(0);
}

void Subprocess::reap(int options) {
  if (exit_code_) return;

  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid_, &status, options)) == -1 && errno == EINTR) continue;
  if (ended != pid_) return;

  // Ended by SIGKILL, 9, it gives signal 9 and code 137; after exit(3), signal 0 and code 3.
  end_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBy + WTERMSIG(status);
}

std::filesystem::path executable_beside_own(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").replace_filename(name);
}

}  // namespace standin
