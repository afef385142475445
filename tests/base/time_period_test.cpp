/*
 * Checks the time ranges that belong to named periods, and how they are stepped and zoomed. The
 * Periods fixture sets the zone to Berlin and stops the wall clock at a Wednesday morning, so
 * "now" is known. The calls leave their result in from and to, which bounds() turns into text for
 * the tables. Times are written and read as local time, so changes of daylight saving and the hour
 * between local and universal time count in the expected values.
 */
#include "base/time_period.h"

#include <string>

#include <gtest/gtest.h>

#include "base/time.h"
#include "tests/base/time_zone.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace test;

// Reads a local time to the minute, so the zone has to be set first.
orv_tTime at(const char* text) {
  orv_tTime time{};
  EXPECT_EQ(time_FormAsciiToA(text, time_eDissolution_Minutes, 0, &time), TIME__SUCCESS) << text;
  return time;
}

class Periods : public testing::Test {
 protected:
  Periods() { clock.set_wall(at("2024-05-15 10:00")); }  // A Wednesday.

  std::string bounds() const { return text_of(from) + " to " + text_of(to); }

  // Set up before the constructor's body runs, where at() already needs the zone.
  TimeZone zone{kBerlin};
  FakeClock clock;
  orv_tTime from{};
  orv_tTime to{};

 private:
  /// Shows seconds only where there are some.
  static std::string text_of(const orv_tTime& time) {
    // A dissolution of 0 includes the seconds, as in 09:59:50.
    char text[40];
    time_AtoFormAscii(&time, time.tv_sec % 60 == 0 ? time_eDissolution_Minutes : 0, 0, text, sizeof text);
    return text;
  }
};

TEST_F(Periods, LieWhereTheirNamesSay) {
  // daybreak moves the end of ThisWeek from now to the next midnight, 05-16 00:00, but leaves
  // LastHour and OneDay ending at now. Weeks start on Monday, here the 13th. Without a center,
  // OneWeek and OneMonth mean the last full calendar week and month.
  const struct {
    time_ePeriod period;
    int daybreak;
    const char* bounds;
  } cases[] = {
      {time_ePeriod_10Seconds, 0, "2024-05-15 09:59:50 to 2024-05-15 10:00"},
      {time_ePeriod_LastHour, 1, "2024-05-15 09:00 to 2024-05-15 10:00"},
      {time_ePeriod_OneDay, 1, "2024-05-14 10:00 to 2024-05-15 10:00"},
      {time_ePeriod_Today, 0, "2024-05-15 00:00 to 2024-05-15 10:00"},
      {time_ePeriod_Yesterday, 1, "2024-05-14 00:00 to 2024-05-15 00:00"},
      {time_ePeriod_ThisWeek, 1, "2024-05-13 00:00 to 2024-05-16 00:00"},
      {time_ePeriod_LastWeek, 0, "2024-05-06 00:00 to 2024-05-13 00:00"},
      {time_ePeriod_OneWeek, 0, "2024-05-06 00:00 to 2024-05-13 00:00"},
      {time_ePeriod_ThisMonth, 0, "2024-05-01 00:00 to 2024-05-15 10:00"},
      {time_ePeriod_LastMonth, 0, "2024-04-01 00:00 to 2024-05-01 00:00"},
      {time_ePeriod_OneMonth, 0, "2024-04-01 00:00 to 2024-05-01 00:00"},
      {time_ePeriod_OneYear, 0, "2024-01-01 00:00 to 2024-05-15 10:00"},
      {time_ePeriod_UserDefined, 1, "1970-01-01 00:00 to 2024-05-16 00:00"},
  };
  for (const auto& c : cases) {
    time_Period(c.period, &from, &to, nullptr, c.daybreak);
    EXPECT_EQ(bounds(), c.bounds) << c.period;
  }
}

TEST_F(Periods, SurroundACenterButDoNotPassNow) {
  // A range that would pass now is moved back with its length kept: an hour around 11:00 becomes
  // 09:00 to 10:00. LastHour ignores the center. The length of a month varies, 30 days around 19
  // April and 29 around 13 March, which is 14.5 days on either side. A center of 16 May gives the
  // calendar month, which does reach past now.
  const struct {
    time_ePeriod period;
    const char* center;
    const char* bounds;
  } cases[] = {
      {time_ePeriod_OneSecond, "2024-05-01 12:00", "2024-05-01 11:59:59 to 2024-05-01 12:00"},
      {time_ePeriod_OneWeek, "2024-05-01 12:00", "2024-04-28 00:00 to 2024-05-05 00:00"},
      {time_ePeriod_OneHour, "2024-05-15 11:00", "2024-05-15 09:00 to 2024-05-15 10:00"},
      {time_ePeriod_LastHour, "2024-05-01 12:00", "2024-05-15 09:00 to 2024-05-15 10:00"},
      {time_ePeriod_OneMonth, "2024-05-16 00:00", "2024-05-01 00:00 to 2024-06-01 00:00"},
      {time_ePeriod_OneMonth, "2024-04-19 00:00", "2024-04-04 00:00 to 2024-05-04 00:00"},
      {time_ePeriod_OneMonth, "2024-03-13 00:00", "2024-02-27 12:00 to 2024-03-27 12:00"},  // February's length.
      {time_ePeriod_OneMonth, "2024-05-10 00:00", "2024-04-15 10:00 to 2024-05-15 10:00"},
  };
  for (const auto& c : cases) {
    const orv_tTime center = at(c.center);
    time_Period(c.period, &from, &to, &center, 0);
    EXPECT_EQ(bounds(), c.bounds) << c.center;
  }
}

TEST_F(Periods, EndAtTheNextMidnightWhateverTheDaysLength) {
  // Adding 24 hours to now would miss here. 2021-10-31 has 25 hours in Berlin, so 00:30 would lead
  // to 23:30 on the same day. From 2021-03-27 23:30 it would lead to 00:30 on the 29th, because
  // the 28th has only 23 hours. The last row starts exactly at a midnight, and the end must be the
  // one after it.
  const struct {
    const char* now;
    time_ePeriod period;
    const char* bounds;
  } cases[] = {
      {"2021-10-31 00:30", time_ePeriod_Today, "2021-10-31 00:00 to 2021-11-01 00:00"},
      {"2021-03-27 23:30", time_ePeriod_Today, "2021-03-27 00:00 to 2021-03-28 00:00"},
      {"2023-12-31 23:59", time_ePeriod_ThisWeek, "2023-12-25 00:00 to 2024-01-01 00:00"},
      {"2024-01-01 00:00", time_ePeriod_ThisWeek, "2024-01-01 00:00 to 2024-01-02 00:00"},
  };
  for (const auto& c : cases) {
    clock.set_wall(at(c.now));
    time_Period(c.period, &from, &to, nullptr, 1);
    EXPECT_EQ(bounds(), c.bounds);
  }
}

TEST_F(Periods, CalendarBoundsCrossTheYear) {
  orv_tTime time = at("2024-01-03 12:00");
  // The last argument picks the month: 1 is the one before, 0 the one that holds the time.
  time_PeriodMonth(&time, &from, &to, 1);
  EXPECT_EQ(bounds(), "2023-12-01 00:00 to 2024-01-01 00:00");

  // Either bound may be null if it is not wanted. The text checked below joins the start from this
  // call with the end from the next.
  time_PeriodPreviousWeek(&time, &from, nullptr);
  time_PeriodMonth(&time, nullptr, &to, 0);
  EXPECT_EQ(bounds(), "2023-12-25 00:00 to 2024-02-01 00:00");

  time_PreviousDayBreak(&time, &time);
  EXPECT_EQ(time, at("2024-01-03 00:00"));
}

TEST_F(Periods, StepInPlaceBetween1970AndNow) {
  constexpr auto back = time_PreviousPeriod;
  constexpr auto ahead = time_NextPeriod;
  // User defined ranges move by their own length, here 7 minutes, and ThisMonth and ThisYear by
  // whole calendar units. Going back stops at time zero, which is 01:00 in Berlin: 00:30 to 01:30
  // becomes 01:00 to 02:00. Going ahead stops at now with the length kept, so OneMonth gives the
  // 30 days up to 05-15 10:00. AllTime is worked out anew, and the unnamed period leaves the range
  // alone.
  const struct {
    decltype(back) step;
    time_ePeriod period;
    const char* from;
    const char* to;
    const char* bounds;
  } cases[] = {
      {back, time_ePeriod_UserDefined, "2024-05-01 12:00", "2024-05-01 12:07", "2024-05-01 11:53 to 2024-05-01 12:00"},
      {back, time_ePeriod_ThisMonth, "2024-03-01 00:00", "2024-03-09 00:00", "2024-02-01 00:00 to 2024-03-01 00:00"},
      {back, time_ePeriod_ThisYear, "2021-01-01 00:00", "2021-03-09 00:00", "2020-01-01 00:00 to 2021-01-01 00:00"},
      {back, time_ePeriod_LastHour, "1970-01-01 01:30", "1970-01-01 02:30", "1970-01-01 01:00 to 1970-01-01 02:00"},
      {back, time_ePeriod_OneMonth, "1970-01-09 00:00", "1970-02-09 00:00", "1970-01-01 01:00 to 1970-01-31 01:00"},
      {back, time_ePeriod_, "2024-05-01 12:00", "2024-05-01 12:07", "2024-05-01 12:00 to 2024-05-01 12:07"},
      {ahead, time_ePeriod_UserDefined, "2024-05-01 12:00", "2024-05-01 12:07", "2024-05-01 12:07 to 2024-05-01 12:14"},
      {ahead, time_ePeriod_LastMonth, "2024-01-01 00:00", "2024-02-01 00:00", "2024-02-01 00:00 to 2024-03-01 00:00"},
      {ahead, time_ePeriod_OneMonth, "2024-04-01 00:00", "2024-05-01 00:00", "2024-04-15 10:00 to 2024-05-15 10:00"},
      {ahead, time_ePeriod_OneDay, "2024-05-14 00:00", "2024-05-15 00:00", "2024-05-14 10:00 to 2024-05-15 10:00"},
      {ahead, time_ePeriod_AllTime, "2024-05-14 00:00", "2024-05-15 00:00", "1970-01-01 00:00 to 2024-05-16 00:00"},
  };
  for (const auto& c : cases) {
    from = at(c.from);
    to = at(c.to);
    // The same two variables are input and output, so a step must not overwrite a bound that it
    // still needs.
    c.step(c.period, &from, &to, &from, &to);
    EXPECT_EQ(bounds(), c.bounds) << c.period;
  }
}

TEST_F(Periods, ZoomUntilThereIsNoNeighbour) {
  // An in or out equal to period means that there is no neighbour on that side. A period such as
  // Last10Minutes or Yesterday zooms to the plain kinds around its length, OneMinute and OneHour
  // or OneHour and OneWeek.
  const struct {
    time_ePeriod period, in, out;
  } cases[] = {
      {time_ePeriod_LastSecond, time_ePeriod_LastSecond, time_ePeriod_10Seconds},
      {time_ePeriod_Last10Minutes, time_ePeriod_OneMinute, time_ePeriod_OneHour},
      {time_ePeriod_Yesterday, time_ePeriod_OneHour, time_ePeriod_OneWeek},
      {time_ePeriod_ThisYear, time_ePeriod_OneMonth, time_ePeriod_AllTime},
      {time_ePeriod_AllTime, time_ePeriod_OneYear, time_ePeriod_AllTime},
      {time_ePeriod_UserDefined, time_ePeriod_UserDefined, time_ePeriod_UserDefined},
      {time_ePeriod_, time_ePeriod_, time_ePeriod_},
  };
  for (const auto& c : cases) {
    time_ePeriod in = c.period, out = c.period;
    // The result tells whether the period changed, and at the end of the row it stays as it was.
    EXPECT_EQ(time_PeriodZoomIn(&in), c.in != c.period);
    EXPECT_EQ(time_PeriodZoomOut(&out), c.out != c.period);
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
