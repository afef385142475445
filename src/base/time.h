// Absolute and delta times: arithmetic, conversions, clocks and text forms. Nothing here locks or allocates.
#pragma once

#include <ctime>

#include "base/codes.h"
#include "base/types.h"

using time_tOs = orv_tTime;
using time_tClock = orv_tUInt32;  ///< A count of ticks.

namespace orv {

inline constexpr orv_tInt64 kNanosPerSecond = 1'000'000'000;
inline constexpr orv_tInt64 kNanosPerHundredth = 10'000'000;
inline constexpr orv_tInt64 kSecondsPerMinute = 60;
inline constexpr orv_tInt64 kSecondsPerHour = 3600;
inline constexpr orv_tInt64 kSecondsPerDay = 86400;

constexpr bool is_valid(const orv_tTime& time) { return time.tv_nsec >= 0 && time.tv_nsec < kNanosPerSecond; }

/// True when the nanoseconds are less than a second and do not contradict the sign of the seconds.
constexpr bool is_valid(const orv_tDeltaTime& delta) {
  if (delta.tv_nsec <= -kNanosPerSecond || delta.tv_nsec >= kNanosPerSecond) return false;
  return !(delta.tv_sec > 0 && delta.tv_nsec < 0) && !(delta.tv_sec < 0 && delta.tv_nsec > 0);
}

}  // namespace orv

inline constexpr orv_tTime orv_cNTime{0, 0};
inline constexpr orv_tTime orv_cNotATime{0, orv::kNanosPerSecond};
inline constexpr orv_tTime orv_cAtMin{0, 0};
inline constexpr orv_tTime orv_cAtMax{INT64_MAX, orv::kNanosPerSecond - 1};
inline constexpr orv_tDeltaTime orv_cNDeltaTime{0, 0};
inline constexpr orv_tDeltaTime orv_cNotADeltaTime{0, orv::kNanosPerSecond};
inline constexpr orv_tDeltaTime orv_cDtMin{INT64_MIN, 1 - orv::kNanosPerSecond};
inline constexpr orv_tDeltaTime orv_cDtMax{INT64_MAX, orv::kNanosPerSecond - 1};

// Arithmetic. An invalid operand ends the process with an assertion, though a delta of 0 seconds may have any
// nanoseconds. A null `result` means `t`, which must then be writable; operands and result may be one record. A result
// too large to hold stops at the limit. Each returns where its result is.

orv_tTime* time_Aadd(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* a);
orv_tTime* time_Asub(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* s);
orv_tDeltaTime* time_Adiff(orv_tDeltaTime* r, const orv_tTime* t, const orv_tTime* s);  ///< `r` is required.
orv_tDeltaTime* time_Dadd(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* a);
orv_tDeltaTime* time_Dsub(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* s);
orv_tDeltaTime* time_Dabs(orv_tDeltaTime* result, const orv_tDeltaTime* t);
orv_tDeltaTime* time_Dneg(orv_tDeltaTime* result, const orv_tDeltaTime* t);

/// -1, 0 or 1 as `t1` is less than, equal to or greater than `t2`. A null `t2` is zero.
int time_Acomp(const orv_tTime* t1, const orv_tTime* t2);
int time_Dcomp(const orv_tDeltaTime* t1, const orv_tDeltaTime* t2);
int time_IsNull(const orv_tTime* t1);

// The same for operands from outside: an invalid one makes the result not-a-time, and a comparison -2.

orv_tTime* time_Aadd_NE(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* a);
orv_tTime* time_Asub_NE(orv_tTime* result, const orv_tTime* t, const orv_tDeltaTime* s);
orv_tDeltaTime* time_Adiff_NE(orv_tDeltaTime* r, const orv_tTime* t, const orv_tTime* s);  ///< Null for a null `r`.
orv_tDeltaTime* time_Dadd_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* a);
orv_tDeltaTime* time_Dsub_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t, const orv_tDeltaTime* s);
orv_tDeltaTime* time_Dabs_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t);
orv_tDeltaTime* time_Dneg_NE(orv_tDeltaTime* result, const orv_tDeltaTime* t);
int time_Acomp_NE(const orv_tTime* t1, const orv_tTime* t2);
int time_Dcomp_NE(const orv_tDeltaTime* t1, const orv_tDeltaTime* t2);

// Conversions. A null result pointer means a record that the function keeps for the calling thread. `status` may be
// null and becomes `TIME__SUCCESS`.

orv_tDeltaTime* time_MsToD(orv_tDeltaTime* dt, orv_tInt32 ms);

/// Truncates, so 0.02F gives 19999999 ns. Not-a-delta-time for a NaN and for a value that does not fit.
orv_tDeltaTime* time_FloatToD(orv_tDeltaTime* dt, orv_tFloat32 f);
orv_tDeltaTime* time_Float64ToD(orv_tDeltaTime* dt, orv_tFloat64 f);

/// Seconds, also stored through `f` unless that is null. NaN for an invalid delta.
orv_tFloat32 time_DToFloat(orv_tFloat32* f, const orv_tDeltaTime* dt);
orv_tFloat64 time_DToFloat64(orv_tFloat64* f, const orv_tDeltaTime* dt);

/// To and from hundredths of a second, modulo 2^32.
time_tClock time_DtoClock(orv_tStatus* status, const orv_tDeltaTime* tp);
orv_tDeltaTime* time_ClockToD(orv_tStatus* status, orv_tDeltaTime* tp, time_tClock clock);

orv_tDeltaTime* time_ZeroD(orv_tDeltaTime* tp);
time_tOs* time_AtoOs(orv_tStatus* status, time_tOs* tp, const orv_tTime* ap);
time_tOs* time_DtoOs(orv_tStatus* status, time_tOs* tp, const orv_tDeltaTime* dp);

// Clocks; see also base/clock.h. Null result and status pointers are treated as by the conversions.

/// Read the wall clock and the monotonic clock into `ts`, which is required. Return 0.
int time_GetTime(orv_tTime* ts);
int time_GetTimeMonotonic(orv_tTime* ts);
time_tOs* time_Os(orv_tStatus* status, time_tOs* tp);

/// Leaves the clock as it is, and returns `TIME__SUCCESS`.
orv_tStatus time_SetTime(const orv_tTime* pt);

/// Sleeps `time` seconds, or until a signal arrives.
void time_Sleep(orv_tFloat32 time);

/// The process's tick counter, at the system's tick rate and from an arbitrary origin, plus `ap` unless that is null.
time_tClock time_Clock(orv_tStatus* status, const orv_tDeltaTime* ap);

/// The time since the machine started, plus `ap` unless that is null. The status is `TIME__CLKCHANGE`, a success too,
/// if the wall clock was set since the last call. For one thread at a time.
orv_tDeltaTime* time_Uptime(orv_tStatus* status, orv_tDeltaTime* tp, const orv_tDeltaTime* ap);

// Text forms, in local time and for the years 1969 to 2037. A writer cuts its text to `bufsize` - 1 characters. A
// reader returns `TIME__SUCCESS`, or `TIME__RANGE` with its result untouched.

enum time_eFormat : orv_tInt32 {
  time_eFormat_DateAndTime = 0,       ///< 05-MAR-2021 14:07:09.25
  time_eFormat_Time = 1,              ///< 14:07:09.25, as for any value not listed here.
  time_eFormat_ComprDateAndTime = 2,  ///< 21-03-05 14:07:09.25
  time_eFormat_NumDateAndTime = 3,    ///< 2021-03-05 14:07:09.25
  time_eFormat_FileDateAndTime = 4,   ///< 20210305_140709
  time_eFormat_FileDate = 5,          ///< 20210305
  time_eFormat_DateAndTimeLoc = 6,    ///< 05-Mar-2021 14:07:09.25, the month in the locale's words.
  time_eFormat_TimeAndDate = 7,       ///< 14:07:09 05/03/21.25
};

/// A null `ts` is now. Hundredths that do not fit are left out. `TIME__NAT` with "NotATime" for an invalid time;
/// `TIME__RANGE` with an empty text for a year out of range.
orv_tStatus time_AtoAscii(const orv_tTime* ts, time_eFormat format, char* buf, int bufsize);

/// Writes no hundredths. `TIME__RANGE` with an empty text for a field out of range.
orv_tStatus time_TmToAscii(const tm* time, time_eFormat format, char* buf, int bufsize);

/// The current time, valid until the thread's next call.
char* time_GetTimeAscii(time_eFormat format);

/// Prints `ts` as `time_eFormat_DateAndTime` through `format`, which takes one string. Returns what printf does.
int time_PrintA(const char* format, const orv_tTime* ts);

/// "1 2:03:04.50", without days when there are none; in a negative delta each field has its own sign. `TIME__NADT` with
/// "NotADeltaTime" for an invalid delta; `TIME__IVDTIME` for a null one.
orv_tStatus time_DtoAscii(const orv_tDeltaTime* dt, int hundreds, char* buf, int bufsize);

/// Reads `time_eFormat_DateAndTime`, with or without a fraction (".5" is half a second), or "NotATime".
orv_tStatus time_AsciiToA(const char* tstr, orv_tTime* ts);

/// Reads the same without its fraction, and leaves daylight saving for `mktime` to decide.
orv_tStatus time_AsciiToTm(const char* tstr, tm* time);

/// Reads what `time_DtoAscii` writes, up to 24855 days. The fraction counts hundredths: ".5" is five of them.
orv_tStatus time_AsciiToD(const char* tstr, orv_tDeltaTime* ts);

/// Where a numeric date such as "2021-03-05 14:07:09" ends. Any other value means seconds.
enum time_eDissolution : orv_tInt16 {
  time_eDissolution_Seconds = 0,
  time_eDissolution_Hundredths = 1,
  time_eDissolution_Minutes = 2,
};

/// Read and write a numeric date. `formType` has no effect. A null `ts` is written as now, a bad one as an empty text.
orv_tStatus time_FormAsciiToA(const char* tstr, short dissolution, short formType, orv_tTime* ts);
void time_AtoFormAscii(const orv_tTime* ts, short dissolution, short formType, char* buf, int bufsize);

// Trace lines on standard output: the time, `func` in 25 columns, and the rest. Callers test their bit of `tmlog`
// first; `level` has no effect.

using tm_mLog = orv_tBitMask;
inline constexpr tm_mLog tm_mLog_general = 1U << 0;
inline constexpr tm_mLog tm_mLog_redundancy = 1U << 1;  ///< The twins' exchange of tables.

/// The traces that are on: none, unless a debugger sets it.
extern tm_mLog tmlog;

void tm_log(unsigned level, const char* func, const char* str);
void tm_log_ss(unsigned level, const char* func, const char* str1, const char* str2);
void tm_log_sii(unsigned level, const char* func, const char* str, int i1, int i2);
