#include "plc/traps.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "base/signal_names.h"

namespace orv::plc {
namespace {

// What a handler below may call: no allocation, no stdio, no lock, so that a trap can only end the process, and never
// hang it. The texts are made beforehand, and the line is copied together on the stack and written at once.

constexpr int kFaults[] = {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGABRT};

enum class Role : unsigned char { kOther, kMain, kScan };

// Lock-free, as `current_activity` is, for the handlers.
constinit thread_local std::atomic<Role> current_role{Role::kOther};
constinit thread_local std::atomic<const char*> current_thread_name{nullptr};
static_assert(std::atomic<Role>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free);

class Line {
 public:
  Line& operator<<(std::string_view text) {
    const std::size_t room = sizeof text_ - 1 - size_;
    // One line, whatever it quotes; a letter of a name or of a message beyond ASCII stays as it is.
    for (const char c : text.substr(0, room)) text_[size_++] = static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    return *this;
  }

  void write() {
    text_[size_++] = '\n';
    for (std::string_view rest(text_, size_); !rest.empty();) {
      const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
  }

 private:
  char text_[512];
  std::size_t size_ = 0;
};

/// The thread, and what it was doing if it is one of the runtime's.
Line& tell_whose(Line& line, std::string_view ending) {
  switch (current_role.load(std::memory_order_relaxed)) {
    case Role::kScan:
      line << "Plc thread \"" << current_thread_name.load(std::memory_order_relaxed) << "\"" << ending;
      break;
    case Role::kMain: line << "Plc main thread" << ending; break;
    case Role::kOther: return line << "Plc background thread" << ending;
  }

  switch (current_activity.load(std::memory_order_relaxed)) {
    case Activity::kRuntime: return line << " in the runtime";
    case Activity::kInit: return line << " in init";
    case Activity::kExec: return line << " in exec";
    case Activity::kIo: return line << " in I/O";
  }
  return line;
}

void take_default_action(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

/// Installed with its action reset and the signal let through, so that raising it again ends the process by it, as
/// does a second fault inside the handler.
void report_fault(int signal) {
  Line line;
  tell_whose(line, " trapped") << " on " << signal_name(signal).text;
  line.write();
  raise(signal);
}

/// The standard library calls it for an exception that leaves a thread, and aborts the process when it returns.
[[noreturn]] void report_uncaught() {
  if (std::current_exception()) {
    Line line;
    tell_whose(line, " ended");
    try {
      throw;
    } catch (const std::exception& exception) {
      line << " on an exception: " << exception.what();
    } catch (...) {
      line << " on an exception that is not a std::exception";
    }
    line.write();
    // It has been told, and the abort is not another trap.
    take_default_action(SIGABRT);
  }
  std::abort();
}

}  // namespace

void report_traps() {
  current_role.store(Role::kMain, std::memory_order_relaxed);
  std::set_terminate(report_uncaught);

  struct sigaction action {};
  action.sa_handler = report_fault;
  action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFaults) sigaction(signal, &action, nullptr);
}

void report_traps_as(const plc_sThread& thread) {
  current_role.store(Role::kScan, std::memory_order_relaxed);
  current_thread_name.store(thread.name, std::memory_order_relaxed);
}

}  // namespace orv::plc
