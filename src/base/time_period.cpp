/*
 * Computes the bounds of named periods and leads from one period to its neighbours or to another
 * length. `time_Period` picks the bounds in `bounds_of`; the previous and next periods go through
 * `step`, which looks up the `Scale` and lets `before` or `after` shift the bounds; zooming moves
 * along `kScales`. Calendar edges come from `midnight`, which leaves days and months out of range
 * to `mktime`, while other lengths are added as seconds.
 */
#include "base/time_period.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <tuple>

#include "base/clock.h"
#include "base/time.h"

using namespace orv;

namespace {

constexpr orv_tInt64 kSecondsPerWeek = 7 * kSecondsPerDay;

struct Bounds {
  orv_tTime from;
  orv_tTime to;

  orv_tInt64 length() const { return to.tv_sec - from.tv_sec; }
};

/// The periods of one length: a step of zooming.
struct Scale {
  time_ePeriod period;
  time_ePeriod others[2];
  orv_tInt64 length;  ///< For months and years, what stands in where the calendar is not asked.
};

// Sorted from short to long, since `zoom` moves by rows. The first name of a row is the one
// zooming yields.
constexpr Scale kScales[] = {
    {time_ePeriod_OneSecond, {time_ePeriod_LastSecond}, 1},
    {time_ePeriod_10Seconds, {time_ePeriod_Last10Seconds}, 10},
    {time_ePeriod_OneMinute, {time_ePeriod_LastMinute}, kSecondsPerMinute},
    {time_ePeriod_10Minutes, {time_ePeriod_Last10Minutes}, 10 * kSecondsPerMinute},
    {time_ePeriod_OneHour, {time_ePeriod_LastHour}, kSecondsPerHour},
    {time_ePeriod_OneDay, {time_ePeriod_Today, time_ePeriod_Yesterday}, kSecondsPerDay},
    {time_ePeriod_OneWeek, {time_ePeriod_ThisWeek, time_ePeriod_LastWeek}, kSecondsPerWeek},
    {time_ePeriod_OneMonth, {time_ePeriod_ThisMonth, time_ePeriod_LastMonth}, 30 * kSecondsPerDay},
    {time_ePeriod_OneYear, {time_ePeriod_ThisYear}, 365 * kSecondsPerDay},
    {time_ePeriod_AllTime, {}, 0},
};

/// Null for the user's own period and for a value that names none.
const Scale* scale_of(time_ePeriod period) {
  // Places left empty in `others` hold zero, which is `time_ePeriod_`; without this test it would
  // match the first row.
  if (period == time_ePeriod_) return nullptr;

  for (const Scale& scale : kScales) {
    if (scale.period == period || std::ranges::count(scale.others, period) > 0) return &scale;
  }
  return nullptr;
}

orv_tTime plus(const orv_tTime& time, orv_tInt64 seconds) { return {time.tv_sec + seconds, time.tv_nsec}; }

bool later(const orv_tTime& a, const orv_tTime& b) {
  return std::tie(a.tv_sec, a.tv_nsec) > std::tie(b.tv_sec, b.tv_nsec);
}

Bounds ending_at(const orv_tTime& to, orv_tInt64 length) { return {plus(to, -length), to}; }

void deliver(const Bounds& bounds, orv_tTime* from, orv_tTime* to) {
  if (from != nullptr) *from = bounds.from;
  if (to != nullptr) *to = bounds.to;
}

tm local_date(const orv_tTime& time) {
  tm date{};
  localtime_r(&time.tv_sec, &date);
  return date;
}

/// Takes the fields as `tm` counts them. A month or day beyond its range runs on into the next year or month.
orv_tTime midnight(int year, int month, int day) {
  // A `tm_isdst` of -1 lets `mktime` find out whether daylight saving applies; 0 could put summer
  // midnights an hour off.
  tm date{.tm_mday = day, .tm_mon = month, .tm_year = year, .tm_isdst = -1};
  return {std::mktime(&date), 0};
}

orv_tTime start_of_day(const orv_tTime& time, int days_ahead = 0) {
  const tm date = local_date(time);
  // Adds to the day of the month and not 86400 seconds, so the result is a midnight even after a
  // day of 23 or 25 hours.
  return midnight(date.tm_year, date.tm_mon, date.tm_mday + days_ahead);
}

Bounds week_before(const orv_tTime& time) {
  // `tm_wday` counts from Sunday as 0; this makes Monday 0 and Sunday 6, as in (0 + 6) % 7.
  const int days_since_monday = (local_date(time).tm_wday + 6) % 7;
  return ending_at(plus(start_of_day(time), -days_since_monday * kSecondsPerDay), kSecondsPerWeek);
}

Bounds month_of(const orv_tTime& time, bool previous) {
  const tm date = local_date(time);
  // In January the previous month is -1, which `midnight` turns into December of the year before.
  const int month = date.tm_mon - (previous ? 1 : 0);
  return {midnight(date.tm_year, month, 1), midnight(date.tm_year, month + 1, 1)};
}

Bounds time_PeriodYear(const orv_tTime& time, bool previous) {
  const int year = local_date(time).tm_year - (previous ? 1 : 0);
  return {midnight(year, 0, 1), midnight(year + 1, 0, 1)};
}

Bounds time_PeriodSec(const orv_tTime& center, orv_tInt64 length, const orv_tTime& now) {
  // Half the length goes after `center`, unless that passes now. For an hour around a point ten
  // minutes ago, the end would be 20 minutes ahead, so the result is the hour up to now.
  const orv_tTime to = plus(center, length / 2);
  return ending_at(later(to, now) ? now : to, length);
}

Bounds month_around(const orv_tTime& center, const orv_tTime& now) {
  const Bounds month = month_of(center, false);
  const orv_tInt64 past_middle = center.tv_sec - (month.from.tv_sec + month.length() / 2);
  // A `center` within half a day of the middle of its calendar month selects that month exactly.
  if (std::abs(past_middle) <= kSecondsPerDay / 2) return month;

  // Before the middle, the length of the previous month is used, after it that of the month
  // itself: 10 March in a common year gives 28 days, 14 to either side.
  const orv_tInt64 half = month_of(center, past_middle < 0).length() / 2;
  return time_PeriodSec({center.tv_sec, 0}, 2 * half, now);
}

Bounds bounds_of(time_ePeriod period, const orv_tTime* center, bool daybreak) {
  const orv_tTime now = wall_now();
  const orv_tTime end = daybreak ? start_of_day(now, 1) : now;

  switch (period) {
    case time_ePeriod_OneSecond:
    case time_ePeriod_10Seconds:
    case time_ePeriod_OneMinute:
    case time_ePeriod_10Minutes:
    case time_ePeriod_OneHour:
    case time_ePeriod_OneDay: return time_PeriodSec(center != nullptr ? *center : now, scale_of(period)->length, now);
    // Without `center`, the week and the month are the last complete ones.
    case time_ePeriod_OneWeek:
      return center != nullptr ? time_PeriodSec(*center, kSecondsPerWeek, now) : week_before(now);
    case time_ePeriod_OneMonth: return center != nullptr ? month_around(*center, now) : month_of(now, true);
    case time_ePeriod_LastSecond:
    case time_ePeriod_Last10Seconds:
    case time_ePeriod_LastMinute:
    case time_ePeriod_Last10Minutes:
    case time_ePeriod_LastHour: return ending_at(now, scale_of(period)->length);
    case time_ePeriod_Yesterday: return ending_at(start_of_day(now), kSecondsPerDay);
    case time_ePeriod_LastWeek: return week_before(now);
    case time_ePeriod_LastMonth: return month_of(now, true);
    case time_ePeriod_Today: return {start_of_day(now), end};
    case time_ePeriod_ThisWeek: return {week_before(now).to, end};
    case time_ePeriod_ThisMonth: return {month_of(now, false).from, end};
    case time_ePeriod_OneYear:
    case time_ePeriod_ThisYear: return {time_PeriodYear(now, false).from, end};
    // Year 70 counts from 1900. AllTime, UserDefined and values that name no period come here.
    default: return {midnight(70, 0, 1), end};
  }
}

/// The length of the period of `scale` that begins at `edge`, or with `previous` ends there.
orv_tInt64 step_length(const Scale& scale, const orv_tTime& edge, bool previous) {
  if (scale.period == time_ePeriod_OneMonth) return month_of(edge, previous).length();
  if (scale.period == time_ePeriod_OneYear) return time_PeriodYear(edge, previous).length();
  return scale.length;
}

Bounds before(const Bounds& current, const Scale& scale) {
  const Bounds bounds = ending_at(current.from, step_length(scale, current.from, true));
  // A period that would begin before 1970 is replaced by the one that begins at second 0, with the
  // table's length: 30 days for a month.
  if (bounds.from.tv_sec >= 0) return bounds;
  return ending_at({scale.length, bounds.to.tv_nsec}, scale.length);
}

Bounds after(const Bounds& current, const Scale& scale) {
  const orv_tTime now = wall_now();
  const Bounds bounds{current.to, plus(current.to, step_length(scale, current.to, false))};
  // Here too the table's length replaces the calendar's when the period is moved back to end now.
  return later(now, bounds.to) ? bounds : ending_at(now, scale.length);
}

// Stores nothing for a period that has no scale.
void step(time_ePeriod period, const Bounds& current, Bounds (*neighbour)(const Bounds&, const Scale&), orv_tTime* from,
          orv_tTime* to) {
  if (period == time_ePeriod_AllTime) {
    deliver(bounds_of(period, nullptr, true), from, to);
  } else if (period == time_ePeriod_UserDefined) {
    // This one-off scale has the length of the current bounds, so the neighbour is equally long;
    // `step_length` takes it as plain seconds.
    deliver(neighbour(current, {.period = period, .length = current.length()}), from, to);
  } else if (const Scale* scale = scale_of(period)) {
    deliver(neighbour(current, *scale), from, to);
  }
}

int zoom(time_ePeriod* period, int steps) {
  const Scale* scale = scale_of(*period);
  if (scale == nullptr) return 0;

  const std::ptrdiff_t index = scale - kScales + steps;
  if (index < 0 || index >= std::ssize(kScales)) return 0;

  *period = kScales[index].period;
  return 1;
}

}  // namespace

void time_Period(time_ePeriod period, orv_tTime* from, orv_tTime* to, const orv_tTime* center, int daybreak) {
  deliver(bounds_of(period, center, daybreak != 0), from, to);
}

void time_PreviousPeriod(time_ePeriod period, const orv_tTime* prev_from, const orv_tTime* prev_to, orv_tTime* from,
                         orv_tTime* to) {
  // Both times are copied before anything is written, so `from` and `to` may be the records passed
  // in.
  step(period, {*prev_from, *prev_to}, before, from, to);
}

void time_NextPeriod(time_ePeriod period, const orv_tTime* prev_from, const orv_tTime* prev_to, orv_tTime* from,
                     orv_tTime* to) {
  step(period, {*prev_from, *prev_to}, after, from, to);
}

int time_PeriodZoomIn(time_ePeriod* period) { return zoom(period, -1); }

int time_PeriodZoomOut(time_ePeriod* period) { return zoom(period, 1); }

int time_PeriodMonth(const orv_tTime* time, orv_tTime* from, orv_tTime* to, int previous) {
  deliver(month_of(*time, previous != 0), from, to);
  return 1;
}

int time_PeriodPreviousWeek(const orv_tTime* time, orv_tTime* from, orv_tTime* to) {
  deliver(week_before(*time), from, to);
  return 1;
}

void time_PreviousDayBreak(const orv_tTime* time, orv_tTime* daybreak) { *daybreak = start_of_day(*time); }
