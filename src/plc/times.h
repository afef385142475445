// The time arithmetic of a scan, as values. The operands are readings of a clock, and so valid.
#pragma once

#include "base/clock.h"
#include "base/time.h"

namespace orv::plc {

inline orv_tTime plus(orv_tTime time, const orv_tDeltaTime& delta) { return *time_Aadd(nullptr, &time, &delta); }
inline orv_tTime minus(orv_tTime time, const orv_tDeltaTime& delta) { return *time_Asub(nullptr, &time, &delta); }
inline bool is_after(const orv_tTime& a, const orv_tTime& b) { return time_Acomp(&a, &b) > 0; }

inline float seconds_between(const orv_tTime& start, const orv_tTime& end) {
  orv_tDeltaTime delta;
  return time_DToFloat(nullptr, time_Adiff(&delta, &end, &start));
}

}  // namespace orv::plc
