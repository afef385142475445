/*
 * Forks a process that runs a callback, or another program through such a callback, and gathers
 * what it prints in a memory file shared by parent and child. The file exists before the fork,
 * because the child points its standard output and error at it; the child never leaves the
 * constructor. In the parent, each look at the child's state goes through reap, which stores the
 * exit code once and from then on keeps the process id from being waited for or signalled.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/wait.h"

namespace test {
namespace {

int checked(int result, const char* call) {
  if (result == -1) throw std::system_error(errno, std::generic_category(), call);
  return result;
}

/// A file rather than a pipe, so that a child never waits for its reader.
orv::Descriptor make_output_file() {
  // The flag closes this descriptor in an executed program, but not the copies that dup2 makes as
  // its standard output and error.
  orv::Descriptor file(checked(memfd_create("output", MFD_CLOEXEC), "memfd_create"));
  checked(fcntl(file.get(), F_SETFL, O_APPEND), "fcntl");
  return file;
}

/// Flushes first, or the child would print the parent's pending output as its own.
pid_t flush_and_fork() {
  std::fflush(nullptr);
  return checked(fork(), "fork");
}

int reported_failures() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return 0;

  int failures = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    failures += test->result()->GetTestPartResult(i).failed();
  return failures;
}

bool passes(const std::function<void()>& body) {
  // The child inherits the failures recorded before the fork, so only a rise in the count is the
  // body's own.
  const int failures_of_parent = reported_failures();
  try {
    body();
  } catch (const std::exception& error) {
    std::printf("exception: %s\n", error.what());
    return false;
  }
  return reported_failures() == failures_of_parent;
}

[[noreturn]] void be_child(pid_t parent, int output, const std::function<void()>& body) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that died before the prctl call triggers no signal, but then the child already has a
  // different parent.
  if (getppid() != parent) _exit(EXIT_FAILURE);

  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  // _exit flushes no buffers, so buffered text would be lost.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  _exit(passes(body) ? EXIT_SUCCESS : EXIT_FAILURE);
}

[[noreturn]] void execute(std::vector<std::string> arguments, std::vector<std::string> environment) {
  // putenv keeps the pointer instead of copying, so the strings must last until the exec; this
  // function owns them and never returns.
  for (std::string& entry : environment) putenv(entry.data());

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  execvp(argv[0], argv.data());
  std::perror(argv[0]);
  _exit(127);
}

Outcome finish(ChildProcess child) {
  const int exit_code = child.wait();
  return {exit_code, child.output()};
}

}  // namespace

// parent_ is set before the fork, so the child too holds its parent's id, not its own.
ChildProcess::ChildProcess(const std::function<void()>& body)
    : output_(make_output_file()), parent_(getpid()), pid_(flush_and_fork()) {
  if (pid_ == 0) be_child(parent_, output_.get(), body);
}

ChildProcess ChildProcess::program(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment) {
  return ChildProcess([&] { execute(arguments, environment); });
}

// An exit code of 0 marks the moved-from object as reaped, so its destructor neither signals nor
// waits.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : output_(std::move(other.output_)),
      parent_(other.parent_),
      pid_(other.pid_),
      exit_code_(std::exchange(other.exit_code_, 0)) {}

ChildProcess::~ChildProcess() {
  // A process forked later inherits a copy of this object and must not kill the child through it.
  if (getpid() == parent_) kill();
}

void ChildProcess::reap(int options) {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs, and no exit code is stored. A child ended
  // by SIGKILL, signal 9, gets 128 + 9 = 137.
  if (exit_code_ || TEMP_FAILURE_RETRY(waitpid(pid_, &status, options)) != pid_) return;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : killed_by(WTERMSIG(status));
}

bool ChildProcess::running() {
  reap(WNOHANG);
  return !exit_code_;
}

int ChildProcess::wait(std::chrono::milliseconds patience) {
  return eventually([this] { return !running(); }, patience) ? *exit_code_ : kStillRunning;
}

void ChildProcess::signal(int number) {
  // Once the child is reaped its id may be another process's.
  if (!exit_code_) ::kill(pid_, number);
}

void ChildProcess::kill() {
  signal(SIGKILL);
  reap(0);
}

std::string ChildProcess::output() const {
  std::string text;
  char block[4096];
  while (true) {
    // pread leaves the file offset alone, which the child's writes share; the text's length is the
    // next position to read.
    const ssize_t count = pread(output_.get(), block, sizeof block, static_cast<off_t>(text.size()));
    if (count <= 0) return text;
    text.append(block, count);
  }
}

bool ChildProcess::prints(std::string_view text, std::chrono::milliseconds patience) {
  const auto printed = [&] { return output().find(text) != std::string::npos; };
  // The second look catches text printed between the first look and the child's end.
  return eventually([&] { return printed() || !running(); }, patience) && printed();
}

Outcome run_in_child(const std::function<void()>& body) { return finish(ChildProcess(body)); }

Outcome run_program(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  return finish(ChildProcess::program(arguments, environment));
}

}  // namespace test
