/*
 * Converts milliseconds, floating-point seconds and clock counts of hundredths to delta times, and
 * the last two back, and fills `time_tOs` records. A function that returns a pointer writes to the
 * caller's record or, given none, to a thread-local one of its own, which its next such call on
 * the same thread overwrites.
 */
#include <limits>

#include "base/clock.h"
#include "base/status.h"
#include "base/time.h"

using namespace orv;

namespace {

constexpr orv_tUInt32 kHundredthsPerSecond = 100;

/// Stores `value` in `result`, or in the function's `own` record when there is no `result`.
template <class Time>
Time* deliver(Time* result, Time& own, const Time& value) {
  if (result == nullptr) result = &own;
  *result = value;
  return result;
}

template <class Float>
orv_tDeltaTime from_seconds(Float value) {
  constexpr Float kLimit = 0x1p63;
  // NaN fails both comparisons and so ends up as `orv_cNotADeltaTime`. The upper bound is excluded
  // because 2^63 is one more than the largest `orv_tInt64`.
  const bool fits = value >= -kLimit && value < kLimit;
  if (!fits) return orv_cNotADeltaTime;

  // The cast truncates towards zero, so both parts keep the sign of `value`: -2.25 gives -2 s and
  // -250'000'000 ns.
  const auto seconds = static_cast<orv_tInt64>(value);
  const Float fraction = value - static_cast<Float>(seconds);
  return {seconds, static_cast<orv_tInt64>(fraction * 1e9)};
}

template <class Float>
Float to_seconds(Float* result, const orv_tDeltaTime& delta) {
  const double seconds = static_cast<double>(delta.tv_sec) + static_cast<double>(delta.tv_nsec) * 1e-9;
  // An invalid delta yields NaN, in `result` as well as in the return value.
  const Float value = is_valid(delta) ? static_cast<Float>(seconds) : std::numeric_limits<Float>::quiet_NaN();
  if (result != nullptr) *result = value;
  return value;
}

}  // namespace

orv_tDeltaTime* time_MsToD(orv_tDeltaTime* dt, orv_tInt32 ms) {
  thread_local orv_tDeltaTime own;
  return deliver(dt, own, to_delta_time(std::chrono::milliseconds(ms)));
}

orv_tDeltaTime* time_FloatToD(orv_tDeltaTime* dt, orv_tFloat32 f) {
  thread_local orv_tDeltaTime own;
  return deliver(dt, own, from_seconds(f));
}

orv_tDeltaTime* time_Float64ToD(orv_tDeltaTime* dt, orv_tFloat64 f) {
  thread_local orv_tDeltaTime own;
  return deliver(dt, own, from_seconds(f));
}

orv_tFloat32 time_DToFloat(orv_tFloat32* f, const orv_tDeltaTime* dt) { return to_seconds(f, *dt); }

orv_tFloat64 time_DToFloat64(orv_tFloat64* f, const orv_tDeltaTime* dt) { return to_seconds(f, *dt); }

time_tClock time_DtoClock(orv_tStatus* status, const orv_tDeltaTime* tp) {
  report(status, TIME__SUCCESS);
  // Nanoseconds short of a full hundredth are dropped: {2, 345'000'000} gives 234, which
  // `time_ClockToD` turns into {2, 340'000'000}.
  return static_cast<time_tClock>(tp->tv_sec) * kHundredthsPerSecond +
         static_cast<time_tClock>(tp->tv_nsec / kNanosPerHundredth);
}

orv_tDeltaTime* time_ClockToD(orv_tStatus* status, orv_tDeltaTime* tp, time_tClock clock) {
  thread_local orv_tDeltaTime own;
  report(status, TIME__SUCCESS);
  return deliver(tp, own, {clock / kHundredthsPerSecond, clock % kHundredthsPerSecond * kNanosPerHundredth});
}

orv_tDeltaTime* time_ZeroD(orv_tDeltaTime* tp) {
  thread_local orv_tDeltaTime own;
  return deliver(tp, own, orv_cNDeltaTime);
}

time_tOs* time_AtoOs(orv_tStatus* status, time_tOs* tp, const orv_tTime* ap) {
  thread_local time_tOs own;
  report(status, TIME__SUCCESS);
  return deliver(tp, own, *ap);
}

time_tOs* time_DtoOs(orv_tStatus* status, time_tOs* tp, const orv_tDeltaTime* dp) {
  thread_local time_tOs own;
  report(status, TIME__SUCCESS);
  return deliver(tp, own, {dp->tv_sec, dp->tv_nsec});
}

time_tOs* time_Os(orv_tStatus* status, time_tOs* tp) {
  thread_local time_tOs own;
  report(status, TIME__SUCCESS);
  return deliver(tp, own, wall_now());
}
