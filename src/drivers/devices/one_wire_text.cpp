#include "drivers/devices/one_wire_text.h"

#include <charconv>
#include <cmath>

#include "base/text.h"

namespace orv::devices::one_wire {
namespace {

constexpr auto kNowhere = std::string_view::npos;
constexpr std::string_view kDigits = "0123456789";

/// What a format may do with one kind of value.
struct Conversions {
  std::string_view letters;
  bool allows_long;  ///< An "l" changes nothing for a floating value, but would take an argument wider than an int.
  const char* fallback;
};

constexpr Conversions kInteger{"diuoxX", false, "%d"};
constexpr Conversions kFloating{"fFeEgGaA", true, "%f"};

void skip_any_of(std::string_view& text, std::string_view characters) {
  text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
}

bool take_one_of(std::string_view& text, std::string_view characters) {
  if (text.empty() || characters.find(text.front()) == kNowhere) return false;
  text.remove_prefix(1);
  return true;
}

std::string_view take_line(std::string_view& text, std::size_t max_line) {
  std::string_view line = text.substr(0, max_line);
  if (const std::size_t end = line.find('\n'); end != kNowhere) line = line.substr(0, end + 1);
  text.remove_prefix(line.size());
  return line;
}

template <class Number>
std::optional<Number> leading_number(std::string_view text) {
  skip_any_of(text, " \t\n\v\f\r");
  if (!text.starts_with("+-")) take_one_of(text, "+");

  Number number{};
  const bool found = std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc{};
  return found && std::isfinite(number) ? std::optional(number) : std::nullopt;
}

/// Takes what follows a percent sign: flags, a literal width and precision, and a letter.
bool take_conversion(std::string_view& format, const Conversions& allowed) {
  skip_any_of(format, "-+ #0'");
  skip_any_of(format, kDigits);
  if (take_one_of(format, ".")) skip_any_of(format, kDigits);
  if (allowed.allows_long) take_one_of(format, "l");
  return take_one_of(format, allowed.letters);
}

bool has_one_conversion(std::string_view format, const Conversions& allowed) {
  int conversions = 0;
  for (std::size_t percent = format.find('%'); percent != kNowhere; percent = format.find('%')) {
    format.remove_prefix(percent + 1);
    if (take_one_of(format, "%")) continue;
    if (!take_conversion(format, allowed)) return false;
    ++conversions;
  }
  return conversions == 1;
}

template <class Value>
std::string_view format_value(std::span<char> buffer, std::string_view format, const Conversions& allowed,
                              Value value) {
  // Another process may change the attribute, so what is checked and what is used must be one copy.
  orv_tString80 own_format;
  copy_text(own_format, format);

  format_text(buffer, has_one_conversion(own_format, allowed) ? own_format : allowed.fallback, value);
  return text_of(buffer);
}

}  // namespace

std::optional<std::string> data_file_path(std::string_view pattern, orv_tUInt32 family, orv_tUInt32 address) {
  constexpr std::string_view kPlaceholder = "%s";
  orv_tString32 identity;
  format_text(identity, "%x-%012x", family, address);

  std::string path(pattern);
  for (std::size_t at = path.find(kPlaceholder); at != kNowhere; at = path.find(kPlaceholder, at)) {
    path.replace(at, kPlaceholder.size(), identity);
  }
  return path.size() < sizeof(orv_tFileName) ? std::optional(path) : std::nullopt;
}

std::string_view text_after(std::string_view search, std::string_view contents, std::size_t max_line) {
  take_line(contents, max_line);
  const std::string_view line = take_line(contents, max_line);

  const std::size_t found = line.find(search);
  return found != kNowhere ? line.substr(found + search.size()) : std::string_view();
}

std::optional<orv_tInt32> leading_integer(std::string_view text) { return leading_number<orv_tInt32>(text); }

std::optional<float> leading_float(std::string_view text) { return leading_number<float>(text); }

std::string_view format_integer(std::span<char> buffer, std::string_view format, int value) {
  return format_value(buffer, format, kInteger, value);
}

std::string_view format_float(std::span<char> buffer, std::string_view format, float value) {
  return format_value(buffer, format, kFloating, double{value});
}

}  // namespace orv::devices::one_wire
