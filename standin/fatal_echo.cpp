/*
 * Forwards log calls to the target it replaced, first echoing lines of severity 'F' on standard
 * error.
 */
#include "standin/fatal_echo.h"

#include <cstdio>

namespace standin {

void print_fatal_line(std::string_view line) {
  // The precision bounds the read, as a string_view need not be null-terminated.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

void FatalEcho::open() { next().open(); }

void FatalEcho::send_line(std::string_view line, char severity, orv_tStatus sts, errh_eAnix anix) {
  if (severity == 'F') print_fatal_line(line);
  next().send_line(line, severity, sts, anix);
}

void FatalEcho::send_status(orv_tStatus sts, errh_eAnix anix) { next().send_status(sts, anix); }

}  // namespace standin
