#include "base/text.h"

#include <cstdarg>
#include <cstdio>

namespace orv {

bool format_text(std::span<char> field, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(field.data(), field.size(), format, arguments);
  va_end(arguments);
  return length >= 0 && static_cast<std::size_t>(length) < field.size();
}

}  // namespace orv
