#include "base/signal_names.h"

#include <csignal>
#include <string_view>

#include "base/text.h"

namespace orv {
namespace {

struct NamedSignal {
  int number;
  std::string_view name;
};

// Those whose default action ends a process.
constexpr NamedSignal kNames[] = {
    {SIGHUP, "SIGHUP (hangup)"},
    {SIGINT, "SIGINT (interrupt)"},
    {SIGQUIT, "SIGQUIT (quit)"},
    {SIGILL, "SIGILL (illegal instruction)"},
    {SIGTRAP, "SIGTRAP (trace trap)"},
    {SIGABRT, "SIGABRT (aborted)"},
    {SIGBUS, "SIGBUS (bus error)"},
    {SIGFPE, "SIGFPE (arithmetic error)"},
    {SIGKILL, "SIGKILL (killed)"},
    {SIGUSR1, "SIGUSR1 (user signal 1)"},
    {SIGSEGV, "SIGSEGV (segmentation fault)"},
    {SIGUSR2, "SIGUSR2 (user signal 2)"},
    {SIGPIPE, "SIGPIPE (broken pipe)"},
    {SIGALRM, "SIGALRM (alarm clock)"},
    {SIGTERM, "SIGTERM (terminated)"},
    {SIGXCPU, "SIGXCPU (CPU time limit exceeded)"},
    {SIGXFSZ, "SIGXFSZ (file size limit exceeded)"},
    {SIGSYS, "SIGSYS (bad system call)"},
};

/// Without printf, which is not safe in a signal handler.
void append_number(SignalName& name, int number) {
  char digits[12];
  char* first = std::end(digits);
  unsigned magnitude = number < 0 ? 0U - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *--first = '-';
  append_text(name.text, {first, std::end(digits)});
}

}  // namespace

SignalName signal_name(int signal) {
  SignalName name{};
  for (const auto& [number, text] : kNames) {
    if (number == signal) {
      copy_text(name.text, text);
      return name;
    }
  }
  copy_text(name.text, "signal ");
  append_number(name, signal);
  return name;
}

}  // namespace orv
