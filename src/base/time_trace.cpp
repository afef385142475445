/*
 * Writes trace lines to standard output: the two helpers format their arguments into one text and
 * hand it to `tm_log`, which puts the current time and the function name in front and ignores the
 * level.
 */
#include <cstdio>

#include "base/text.h"
#include "base/time.h"

using orv::format_text;

namespace {

using TraceLine = char[200];

}  // namespace

tm_mLog tmlog = 0;

void tm_log(unsigned /*level*/, const char* func, const char* str) {
  orv_tString40 now;
  time_AtoAscii(nullptr, time_eFormat_DateAndTime, now, sizeof now);

  TraceLine line;
  format_text(line, "%s %-25s%s", now, func, str);
  std::puts(line);
}

void tm_log_ss(unsigned level, const char* func, const char* str1, const char* str2) {
  TraceLine text;
  format_text(text, "%s %s", str1, str2);
  tm_log(level, func, text);
}

void tm_log_sii(unsigned level, const char* func, const char* str, int i1, int i2) {
  TraceLine text;
  format_text(text, "%s %d %d", str, i1, i2);
  tm_log(level, func, text);
}
