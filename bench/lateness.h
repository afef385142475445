// Where a periodic thread notes how late it wakes: the body of an object, when the thread is a PLC's.
#pragma once

#include <algorithm>
#include <atomic>

#include "base/time.h"

namespace bench {

inline constexpr orv_tOid kLatenessThread{1, 0x00010102};
inline constexpr orv_tOid kLatenessObject{2, 0x00010102};

struct Lateness {
  static constexpr orv_tInt32 kSamples = 2000;

  orv_tInt32 Count;
  orv_tInt32 Nanoseconds[kSamples];

  bool is_complete() { return std::atomic_ref(Count) == kSamples; }

  void note(const orv_tTime& due) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (Count == kSamples) return;

    Nanoseconds[Count] = (now.tv_sec - due.tv_sec) * orv::kNanosPerSecond + now.tv_nsec - due.tv_nsec;
    ++std::atomic_ref(Count);
  }

  double microseconds_at_99th_percentile() {
    orv_tInt32* const rank = &Nanoseconds[kSamples * 99 / 100];
    std::ranges::nth_element(Nanoseconds, rank);
    return *rank / 1000.0;
  }
};

}  // namespace bench
