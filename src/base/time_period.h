// Named periods such as "the last hour" or "this week" as pairs of times. Calendar bounds are in local time, weeks
// begin on Monday, and periods of fixed length count plain seconds, also across a change of daylight saving.
#pragma once

#include "base/types.h"

enum time_ePeriod : orv_tInt32 {
  time_ePeriod_ = 0,
  time_ePeriod_UserDefined = 1,
  time_ePeriod_OneSecond = 2,
  time_ePeriod_10Seconds = 3,
  time_ePeriod_OneMinute = 4,
  time_ePeriod_10Minutes = 5,
  time_ePeriod_OneHour = 6,
  time_ePeriod_OneDay = 7,
  time_ePeriod_OneWeek = 8,
  time_ePeriod_OneMonth = 9,
  time_ePeriod_OneYear = 10,
  time_ePeriod_LastSecond = 11,
  time_ePeriod_Last10Seconds = 12,
  time_ePeriod_LastMinute = 13,
  time_ePeriod_Last10Minutes = 14,
  time_ePeriod_LastHour = 15,
  time_ePeriod_Today = 16,
  time_ePeriod_Yesterday = 17,
  time_ePeriod_ThisWeek = 18,
  time_ePeriod_LastWeek = 19,
  time_ePeriod_ThisMonth = 20,
  time_ePeriod_LastMonth = 21,
  time_ePeriod_ThisYear = 22,
  time_ePeriod_AllTime = 23,
  time_ePeriod__ = 24,
};

/// The bounds of `period`. OneSecond to OneMonth lie around `center` if that is given, moved back so as not to pass
/// now. With `daybreak`, Today, ThisWeek, ThisMonth, the years and AllTime end at the next midnight instead of now.
void time_Period(time_ePeriod period, orv_tTime* from, orv_tTime* to, const orv_tTime* center, int daybreak);

/// The period that ends where the given one begins, moved forward so as not to begin before 1970.
void time_PreviousPeriod(time_ePeriod period, const orv_tTime* prev_from, const orv_tTime* prev_to, orv_tTime* from,
                         orv_tTime* to);

/// The period that begins where the given one ends, moved back so as not to pass now.
void time_NextPeriod(time_ePeriod period, const orv_tTime* prev_from, const orv_tTime* prev_to, orv_tTime* from,
                     orv_tTime* to);

/// Change to the next shorter and the next longer period. Return 0, with no change, when there is none; else 1.
int time_PeriodZoomIn(time_ePeriod* period);
int time_PeriodZoomOut(time_ePeriod* period);

/// The month that holds `time`, or with `previous` the one before. `from` and `to` may be null. Returns 1.
int time_PeriodMonth(const orv_tTime* time, orv_tTime* from, orv_tTime* to, int previous);

/// The week before the one that holds `time`. `from` and `to` may be null. Returns 1.
int time_PeriodPreviousWeek(const orv_tTime* time, orv_tTime* from, orv_tTime* to);

/// The midnight that begins the day of `time`. The two may be one record.
void time_PreviousDayBreak(const orv_tTime* time, orv_tTime* daybreak);
