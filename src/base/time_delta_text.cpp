// Delta times as text.

#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "base/time.h"

using namespace orv;

namespace {

constexpr std::string_view kNotADeltaTime = "NotADeltaTime";
constexpr orv_tInt64 kMaxDays = 24855;

/// Reads the signed fields of a delta from front to back. Any fault turns `ok` false for good.
class FieldReader {
 public:
  explicit FieldReader(const char* text) : rest_(text) {}

  /// True if the next field is followed by a blank.
  bool days_come_next() const {
    char* end = nullptr;
    std::strtoll(rest_, &end, 10);
    // Nothing is consumed: "1 02:03:04" stops at the blank, "02:03:04" at the colon.
    return *end == ' ';
  }

  orv_tInt64 field(orv_tInt64 max_magnitude) {
    char* end = nullptr;
    const orv_tInt64 value = std::strtoll(rest_, &end, 10);
    // Empty if there was no number, since `strtoll` then leaves `end` at the start; the update of
    // `ok_` below relies on this.
    const std::string_view spelling(rest_, end);
    rest_ = end;

    // A minus sign counts on a zero too, or "-0:30:00" would read as plus half an hour.
    negative_ = negative_ || spelling.find('-') != std::string_view::npos;
    // Each field has its own sign, and `ok` refuses a mixture: "-1 00:30:00" fails, while "-1
    // -00:30:00" is minus one day and half an hour.
    positive_ = positive_ || value > 0;
    ok_ = ok_ && !spelling.empty() && value >= -max_magnitude && value <= max_magnitude;
    // The 0 after a fault keeps values out of range from the caller's multiplications.
    return ok_ ? value : 0;
  }

  orv_tInt64 field_before(char separator, orv_tInt64 max_magnitude) {
    const orv_tInt64 value = field(max_magnitude);
    ok_ = ok_ && skip(separator);
    return value;
  }

  bool skip(char separator) {
    if (*rest_ != separator) return false;
    ++rest_;
    return true;
  }

  // A blank ends the text too; what follows it is not read.
  bool at_end() const { return *rest_ == '\0' || *rest_ == ' '; }
  bool ok() const { return ok_ && !(negative_ && positive_); }

 private:
  const char* rest_;
  bool ok_ = true;
  bool negative_ = false;
  bool positive_ = false;
};

std::optional<orv_tDeltaTime> read_delta(std::string_view input) {
  if (input == kNotADeltaTime) return orv_cNotADeltaTime;

  // `strtoll` needs a terminated text, which a view does not promise.
  char text[64];
  copy_text(text, input);
  FieldReader reader(text);

  orv_tDeltaTime delta{};
  // The fields must be read in this order, as each call moves the reader on. "1 02:03:04.50" gives
  // 86400 + 7200 + 180 + 4 = 93784 s and 500'000'000 ns.
  if (reader.days_come_next()) delta.tv_sec += reader.field_before(' ', kMaxDays) * kSecondsPerDay;
  delta.tv_sec += reader.field_before(':', 23) * kSecondsPerHour;
  delta.tv_sec += reader.field_before(':', 59) * kSecondsPerMinute;
  delta.tv_sec += reader.field(59);
  if (reader.skip('.')) delta.tv_nsec = reader.field(99) * kNanosPerHundredth;

  if (!reader.ok() || !reader.at_end()) return std::nullopt;
  return delta;
}

void write_delta(std::span<char> out, const orv_tDeltaTime& delta, bool with_hundredths) {
  // Division truncates towards zero, so a negative delta shows a minus in each nonzero part:
  // without hundredths, -90061 s is written "-1 -1:-1:-1", which `read_delta` accepts.
  const orv_tInt64 days = delta.tv_sec / kSecondsPerDay;
  const auto hours = static_cast<int>(delta.tv_sec % kSecondsPerDay / kSecondsPerHour);
  const auto minutes = static_cast<int>(delta.tv_sec % kSecondsPerHour / kSecondsPerMinute);
  const auto seconds = static_cast<int>(delta.tv_sec % kSecondsPerMinute);

  orv_tString32 day_part = "";
  if (days != 0) format_text(day_part, "%ld ", days);
  orv_tString8 fraction = "";
  if (with_hundredths) format_text(fraction, ".%02ld", delta.tv_nsec / kNanosPerHundredth);

  format_text(out, "%s%d:%02d:%02d%s", day_part, hours, minutes, seconds, fraction);
}

}  // namespace

orv_tStatus time_DtoAscii(const orv_tDeltaTime* dt, int hundreds, char* buf, int bufsize) {
  if (dt == nullptr) return TIME__IVDTIME;
  if (!is_valid(*dt)) {
    copy_text(field_of(buf, bufsize), kNotADeltaTime);
    return TIME__NADT;
  }

  write_delta(field_of(buf, bufsize), *dt, hundreds != 0);
  return TIME__SUCCESS;
}

orv_tStatus time_AsciiToD(const char* tstr, orv_tDeltaTime* ts) {
  const std::optional<orv_tDeltaTime> delta = read_delta(tstr);
  // On a fault `ts` keeps its old value.
  if (!delta) return TIME__RANGE;

  *ts = *delta;
  return TIME__SUCCESS;
}
