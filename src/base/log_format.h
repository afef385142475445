// The formatter of log lines. base/errh.h describes its formats.
#pragma once

#include <cstddef>
#include <span>

namespace orv {

/// Hands out the arguments of a format, in order.
class FormatArguments {
 public:
  virtual int next_integer() = 0;
  virtual void* next_pointer() = 0;

 protected:
  ~FormatArguments() = default;
};

/// Formats into `out`, which must not be empty, cutting and terminating. Returns the length of the text.
std::size_t format_log_text(std::span<char> out, const char* format, FormatArguments& arguments);

}  // namespace orv
