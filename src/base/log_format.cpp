#include "base/log_format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/msg.h"

namespace orv {
namespace {

constexpr std::string_view kIndentation = "  ";
constexpr char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kPointerDigits = 16;

/// What stands between a percent sign and its letter.
struct Conversion {
  bool left = false;
  bool plus = false;
  bool blank = false;
  bool alternate = false;
  bool zeros = false;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> precision;
  bool is_long = false;
};

/// How an integer conversion spells its number.
struct Radix {
  unsigned base;
  const char* digits;
  std::string_view prefix;  ///< Written only for the alternate form.
};

constexpr Radix kOctal{8, kLowerDigits, "0"};
constexpr Radix kDecimal{10, kLowerDigits, ""};
constexpr Radix kLowerHex{16, kLowerDigits, "0x"};
constexpr Radix kUpperHex{16, kUpperDigits, "0X"};

/// Takes characters while there is room for them and a terminator.
class Output {
 public:
  explicit Output(std::span<char> buffer) : buffer_(buffer) {}

  void put(std::string_view text) { length_ += text.copy(&buffer_[length_], room()); }

  void repeat(char c, std::int64_t count) {
    const auto fitting = std::clamp<std::int64_t>(count, 0, room());
    std::fill_n(&buffer_[length_], fitting, c);
    length_ += fitting;
  }

  void terminate() { buffer_[length_] = '\0'; }
  std::size_t length() const { return length_; }

 private:
  std::size_t room() const { return buffer_.size() - 1 - length_; }

  std::span<char> buffer_;
  std::size_t length_ = 0;
};

class Formatter {
 public:
  Formatter(std::span<char> out, const char* format, FormatArguments& arguments)
      : out_(out), format_(format), arguments_(arguments) {}

  std::size_t run() {
    while (*format_ != '\0') {
      if (skip('%')) {
        convert(read_conversion());
      } else {
        copy_character();
      }
    }
    out_.terminate();
    return out_.length();
  }

 private:
  bool skip(char c) {
    if (*format_ != c) return false;
    ++format_;
    return true;
  }

  void copy_character() {
    const char c = *format_++;
    out_.put({&c, 1});
    if (c == '\n') out_.put(kIndentation);
  }

  Conversion read_conversion() {
    Conversion conversion = read_flags();

    conversion.width = read_count();
    if (conversion.width.value_or(0) < 0) {
      conversion.left = true;
      conversion.width = -*conversion.width;
    }

    if (skip('.')) conversion.precision = std::max<std::int64_t>(read_count().value_or(0), 0);

    conversion.is_long = *format_ == 'l';
    if (*format_ == 'h' || *format_ == 'l' || *format_ == 'L') ++format_;
    return conversion;
  }

  Conversion read_flags() {
    for (Conversion conversion;; ++format_) {
      switch (*format_) {
        case '-': conversion.left = true; break;
        case '+': conversion.plus = true; break;
        case ' ': conversion.blank = true; break;
        case '#': conversion.alternate = true; break;
        case '0': conversion.zeros = true; break;
        default: return conversion;
      }
    }
  }

  std::optional<std::int64_t> read_count() {
    if (skip('*')) return arguments_.next_integer();

    std::optional<std::int64_t> count;
    for (; *format_ >= '0' && *format_ <= '9'; ++format_) {
      count = std::min<std::int64_t>(count.value_or(0) * 10 + (*format_ - '0'), INT_MAX);
    }
    return count;
  }

  void convert(const Conversion& conversion) {
    switch (*format_) {
      case 'c': put_character(conversion); break;
      case 's': put_text(conversion); break;
      case 'd':
      case 'i': put_signed(conversion); break;
      case 'u': put_number(conversion, kDecimal, arguments_.next_integer()); break;
      case 'o': put_number(conversion, kOctal, arguments_.next_integer()); break;
      case 'x': put_number(conversion, kLowerHex, arguments_.next_integer()); break;
      case 'X': put_number(conversion, kUpperHex, arguments_.next_integer()); break;
      case 'p': put_pointer(conversion); break;
      case 'm': put_message(); break;
      case 'n': store_length(conversion); break;
      case '%': out_.put("%"); break;
      default: return out_.put("%");  // What follows is ordinary text.
    }
    ++format_;
  }

  void put_padded(const Conversion& conversion, std::string_view text) {
    const std::int64_t padding = conversion.width.value_or(0) - std::ssize(text);
    if (!conversion.left) out_.repeat(' ', padding);
    out_.put(text);
    if (conversion.left) out_.repeat(' ', padding);
  }

  void put_character(const Conversion& conversion) {
    const auto c = static_cast<char>(arguments_.next_integer());
    put_padded(conversion, {&c, 1});
  }

  void put_text(const Conversion& conversion) {
    const auto* text = static_cast<const char*>(arguments_.next_pointer());
    if (text == nullptr) text = "<NULL>";
    put_padded(conversion, {text, strnlen(text, conversion.precision.value_or(INT_MAX))});
  }

  void put_signed(const Conversion& conversion) {
    const std::int64_t value = arguments_.next_integer();
    const char* positive_sign = conversion.plus ? "+" : conversion.blank ? " " : "";
    put_number(conversion, kDecimal, std::abs(value), value < 0 ? "-" : positive_sign);
  }

  void put_pointer(Conversion conversion) {
    if (!conversion.width) {
      conversion.width = kPointerDigits;
      conversion.zeros = true;
    }
    put_number(conversion, kLowerHex, reinterpret_cast<std::uintptr_t>(arguments_.next_pointer()));
  }

  void put_number(const Conversion& conversion, const Radix& radix, std::uint32_t value, std::string_view sign = {}) {
    char buffer[sizeof value * CHAR_BIT];
    char* first = std::end(buffer);
    do {
      *--first = radix.digits[value % radix.base];
      value /= radix.base;
    } while (value != 0);

    const std::string_view digits(first, std::end(buffer));
    const std::string_view prefix = conversion.alternate ? radix.prefix : "";
    const std::int64_t digit_count = std::max(conversion.precision.value_or(0), std::ssize(digits));
    const std::int64_t padding = conversion.width.value_or(0) - std::ssize(sign) - std::ssize(prefix) - digit_count;

    if (!conversion.left && !conversion.zeros) out_.repeat(' ', padding);
    out_.put(sign);
    out_.put(prefix);
    if (!conversion.left && conversion.zeros) out_.repeat('0', padding);
    out_.repeat('0', digit_count - std::ssize(digits));
    out_.put(digits);
    if (conversion.left) out_.repeat(' ', padding);
  }

  void put_message() {
    orv_tString256 message;
    out_.put(msg_GetMsg(arguments_.next_integer(), message, sizeof message));
  }

  void store_length(const Conversion& conversion) {
    void* target = arguments_.next_pointer();
    if (target == nullptr) return;

    if (conversion.is_long) {
      *static_cast<std::int64_t*>(target) = static_cast<std::int64_t>(out_.length());
    } else {
      *static_cast<std::int32_t*>(target) = static_cast<std::int32_t>(out_.length());
    }
  }

  Output out_;
  const char* format_;
  FormatArguments& arguments_;
};

}  // namespace

std::size_t format_log_text(std::span<char> out, const char* format, FormatArguments& arguments) {
  return Formatter(out, format, arguments).run();
}

}  // namespace orv
