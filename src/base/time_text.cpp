// Absolute times as text.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/str.h"
#include "base/text.h"
#include "base/time.h"

using namespace orv;

namespace {

// Month names of the code's own, since `strftime` takes those of "%b" from the locale.
// `month_named` compares with them exactly, so they must stay in capitals.
constexpr const char* monStr[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::string_view kNotATime = "NotATime";
constexpr int kTmBaseYear = 1900;
constexpr int kFirstYear = 1969;
constexpr int kLastYear = 2037;

/// As much of a text as the readers look at.
using Input = char[64];

struct Form {
  const char* pattern;  ///< For `strftime`.
  bool hundredths;
  bool own_month = false;  ///< "xxx" in the pattern stands for the name in `monStr`.
};

Form form_of(time_eFormat format) {
  switch (format) {
    // The form that `time_AsciiToTm` reads.
    case time_eFormat_DateAndTime: return {"%d-xxx-%Y %H:%M:%S", true, true};
    case time_eFormat_ComprDateAndTime: return {"%y-%m-%d %H:%M:%S", true};
    case time_eFormat_NumDateAndTime: return {"%Y-%m-%d %H:%M:%S", true};
    case time_eFormat_FileDateAndTime: return {"%Y%m%d_%H%M%S", false};
    case time_eFormat_FileDate: return {"%Y%m%d", false};
    case time_eFormat_DateAndTimeLoc: return {"%d-%b-%Y %H:%M:%S", true};
    case time_eFormat_TimeAndDate: return {"%H:%M:%S %d/%m/%y", true};
    default: return {"%H:%M:%S", true};
  }
}

constexpr bool within(int value, int lowest, int highest) { return value >= lowest && value <= highest; }

bool validateTm(const tm& time) {
  // These ranges must hold before `tm_mon` may serve as an index into `monStr`; the date check
  // after them refuses days such as 30 February.
  const bool in_range = within(time.tm_year, kFirstYear - kTmBaseYear, kLastYear - kTmBaseYear) &&
                        within(time.tm_mon, 0, 11) && within(time.tm_mday, 1, 31) && within(time.tm_hour, 0, 23) &&
                        within(time.tm_min, 0, 59) && within(time.tm_sec, 0, 59);
  return in_range && (std::chrono::year(time.tm_year + kTmBaseYear) / (time.tm_mon + 1) / time.tm_mday).ok();
}

orv_tStatus write_calendar_time(std::span<char> out, const tm& time, const Form& form) {
  // A refused time leaves an empty text.
  copy_text(out, "");
  if (!validateTm(time)) return TIME__RANGE;

  orv_tString80 text = "";
  std::strftime(text, sizeof text, form.pattern, &time);
  // `strftime` copies "xxx" as it stands, so it can be found and overwritten: "05-xxx-2024"
  // becomes "05-MAR-2024".
  if (form.own_month) std::copy_n(monStr[time.tm_mon], 3, &text[text_of(text).find("xxx")]);
  copy_text(out, text);
  return TIME__SUCCESS;
}

orv_tStatus write_time(std::span<char> out, const orv_tTime& time, const Form& form) {
  copy_text(out, "");
  tm local{};
  // `localtime_r` returns null when the year does not fit in `tm`.
  if (localtime_r(&time.tv_sec, &local) == nullptr) return TIME__RANGE;

  const orv_tStatus sts = write_calendar_time(out, local, form);
  if (sts != TIME__SUCCESS || !form.hundredths) return sts;

  orv_tString8 fraction;
  format_text(fraction, ".%02d", static_cast<int>(time.tv_nsec / kNanosPerHundredth));
  // The hundredths go in whole or not at all. With "12:34:56" and ".07", 11 characters, `out` must
  // hold at least 12 for the terminator.
  if (text_of(out).size() + text_of(fraction).size() < out.size()) append_text(out, fraction);
  return TIME__SUCCESS;
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// The hundredths behind the point in `text`, if it has one. Only two characters count, and they must be digits.
std::optional<int> read_hundredths(std::string_view text) {
  const std::size_t point = text.find('.');
  // No point means no hundredths, which is not a fault.
  if (point == std::string_view::npos) return 0;

  int hundredths = 0;
  // The weight depends on the place: ".5" is 50, ".05" is 5, and ".567" is cut to 56.
  int weight = 10;
  for (const char c : text.substr(point + 1, 2)) {
    if (!is_digit(c)) return std::nullopt;
    hundredths += (c - '0') * weight;
    weight /= 10;
  }
  return hundredths;
}

/// From 0; -1 for a name that is no month's.
int month_named(const char* name) {
  const auto* found = std::ranges::find(monStr, std::string_view(name));
  return found == std::end(monStr) ? -1 : static_cast<int>(found - monStr);
}

orv_tStatus read_time(const char* text, std::optional<int> hundredths, orv_tTime* result) {
  tm local{};
  // A fault in the hundredths refuses the whole text, and `result` then stays as it was.
  if (!hundredths || time_AsciiToTm(text, &local) != TIME__SUCCESS) return TIME__RANGE;

  *result = {std::mktime(&local), *hundredths * kNanosPerHundredth};
  return TIME__SUCCESS;
}

/// True if `text` begins with `shape`, in which each "9" stands for a digit.
bool has_shape(std::string_view text, std::string_view shape) {
  // A text shorter than `shape` yields a range of another length and so does not match.
  return std::ranges::equal(text.substr(0, shape.size()), shape,
                            [](char c, char wanted) { return wanted == '9' ? is_digit(c) : c == wanted; });
}

}  // namespace

orv_tStatus time_AtoAscii(const orv_tTime* ts, time_eFormat format, char* buf, int bufsize) {
  const orv_tTime time = ts != nullptr ? *ts : wall_now();
  if (is_valid(time)) return write_time(field_of(buf, bufsize), time, form_of(format));

  copy_text(field_of(buf, bufsize), kNotATime);
  return TIME__NAT;
}

orv_tStatus time_TmToAscii(const tm* time, time_eFormat format, char* buf, int bufsize) {
  return write_calendar_time(field_of(buf, bufsize), *time, form_of(format));
}

char* time_GetTimeAscii(time_eFormat format) {
  // The text lasts until the next call on the same thread.
  thread_local orv_tString80 text;
  time_AtoAscii(nullptr, format, text, sizeof text);
  return text;
}

int time_PrintA(const char* format, const orv_tTime* ts) {
  orv_tString80 text;
  time_AtoAscii(ts, time_eFormat_DateAndTime, text, sizeof text);
  // `format` goes to `printf` with the time as its one argument, so it needs a single "%s".
  return std::printf(format, text);
}

void time_AtoFormAscii(const orv_tTime* ts, short dissolution, short /*formType*/, char* buf, int bufsize) {
  const Form form{dissolution == time_eDissolution_Minutes ? "%Y-%m-%d %H:%M" : "%Y-%m-%d %H:%M:%S",
                  dissolution == time_eDissolution_Hundredths};
  const orv_tTime time = ts != nullptr ? *ts : wall_now();

  // An invalid time leaves an empty text here, unlike in `time_AtoAscii`, which writes a name for
  // it.
  copy_text(field_of(buf, bufsize), "");
  if (is_valid(time)) write_time(field_of(buf, bufsize), time, form);
}

orv_tStatus time_AsciiToTm(const char* tstr, tm* time) {
  // The -1 in `tm_isdst` leaves the question of daylight saving to `mktime` in `read_time`.
  tm parsed{.tm_wday = -1, .tm_yday = -1, .tm_isdst = -1};
  // "%3c" stores three characters with no terminator; the zeroed fourth supplies it.
  char month[4] = "";
  const int fields = std::sscanf(tstr, "%02d-%3c-%4d %02d:%02d:%02d", &parsed.tm_mday, month, &parsed.tm_year,
                                 &parsed.tm_hour, &parsed.tm_min, &parsed.tm_sec);
  parsed.tm_year -= kTmBaseYear;
  // An unknown name becomes -1, which `validateTm` refuses.
  parsed.tm_mon = month_named(str_ToUpper(month, nullptr));
  // What follows the seconds is not looked at; the hundredths are read apart from this.
  if (fields != 6 || !validateTm(parsed)) return TIME__RANGE;

  *time = parsed;
  return TIME__SUCCESS;
}

orv_tStatus time_AsciiToA(const char* tstr, orv_tTime* ts) {
  if (tstr == kNotATime) {
    *ts = orv_cNotATime;
    return TIME__SUCCESS;
  }

  Input text;
  copy_text(text, tstr);
  return read_time(text, read_hundredths(text), ts);
}

orv_tStatus time_FormAsciiToA(const char* tstr, short dissolution, short /*formType*/, orv_tTime* ts) {
  constexpr std::string_view kDateShape = "9999-99-99";
  while (is_space(*tstr)) ++tstr;
  if (!has_shape(tstr, kDateShape)) return TIME__RANGE;

  int year = 0;
  int month = 0;
  int day = 0;
  std::sscanf(tstr, "%4d-%2d-%2d", &year, &month, &day);
  // The month must be in range before it picks a name; the day is left to `validateTm`.
  if (!within(year, kFirstYear, kLastYear) || !within(month, 1, 12)) return TIME__RANGE;

  Input text;
  // Rewrites "2024-03-05 12:30" as "05-MAR-2024 12:30", so that `read_time` serves both notations;
  // ":00" then completes it for `time_AsciiToTm`, which wants six fields.
  format_text(text, "%02d-%s-%d%s", day, monStr[month - 1], year, tstr + kDateShape.size());
  if (dissolution == time_eDissolution_Minutes) append_text(text, ":00");
  // For other dissolutions a fraction in the text is ignored.
  return read_time(text, dissolution == time_eDissolution_Hundredths ? read_hundredths(text) : 0, ts);
}
