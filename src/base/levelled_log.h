// A small levelled log on standard error, apart from the node's log. Set it up before other threads start.
#pragma once

#include <cstdio>

enum log_eLevel : int {
  log_eLevel_Trace = 0,
  log_eLevel_Debug = 1,
  log_eLevel_Info = 2,
  log_eLevel_Warn = 3,
  log_eLevel_Error = 4,
  log_eLevel_Fatal = 5,
};

/// Entries below `level` are dropped.
void log_setLevel(int level);

/// Nonzero stops the output on standard error.
void log_setQuiet(int quiet);

/// Entries also go to `fp`, without colours; null ends that. The caller keeps the file.
void log_setFile(std::FILE* fp);

/// Prints the time, the level, the place and the text. Adds no newline.
[[gnu::format(printf, 4, 5)]] void log_print(int level, const char* file, int line, const char* fmt, ...);

/// Writes the local time, after the date if `fulldate` is nonzero.
void print_time(std::FILE* stream, int fulldate);
