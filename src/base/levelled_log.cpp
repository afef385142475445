#include "base/levelled_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "base/clock.h"

namespace {

struct Level {
  const char* name;
  const char* colour;
};

constexpr Level kLevels[] = {
    {"TRACE", "\033[94m"}, {"DEBUG", "\033[36m"}, {"INFO", "\033[32m"},
    {"WARN", "\033[33m"},  {"ERROR", "\033[31m"}, {"FATAL", "\033[35m"},
};
constexpr char kResetColour[] = "\033[0m";

int LEVEL = log_eLevel_Trace;
bool QUIET = false;
std::FILE* FP = nullptr;

const char* without_directory(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

void log_setLevel(int level) { LEVEL = level; }

void log_setQuiet(int quiet) { QUIET = quiet != 0; }

void log_setFile(std::FILE* fp) { FP = fp; }

void log_print(int level, const char* file, int line, const char* fmt, ...) {
  if (level < LEVEL) return;

  const auto& [name, colour] = kLevels[std::clamp<int>(level, log_eLevel_Trace, log_eLevel_Fatal)];
  va_list arguments;

  if (!QUIET) {
    print_time(stderr, 0);
    std::fprintf(stderr, " %s%-5s%s %s:%d: ", colour, name, kResetColour, without_directory(file), line);
    va_start(arguments, fmt);
    std::vfprintf(stderr, fmt, arguments);
    va_end(arguments);
  }

  if (FP != nullptr) {
    print_time(FP, 0);
    std::fprintf(FP, " %-5s %s:%d: ", name, without_directory(file), line);
    va_start(arguments, fmt);
    std::vfprintf(FP, fmt, arguments);
    va_end(arguments);
  }
}

void print_time(std::FILE* stream, int fulldate) {
  const orv_tTime now = orv::wall_now();
  tm local{};
  localtime_r(&now.tv_sec, &local);

  orv_tString40 text = "";
  std::strftime(text, sizeof text, fulldate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
  std::fputs(text, stream);
}
