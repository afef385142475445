// A program of two threads, each of which counts its scans in an Iv signal.
#pragma once

#include "base/types.h"

namespace test {

inline constexpr orv_tVid kCountingVolume = 0x00010102;

struct CountingThread {
  orv_tOid thread;
  orv_tOid count;  ///< An Iv.
  orv_tOid hold;   ///< A Dv. The thread does not end its scan while it is set.
};

inline constexpr CountingThread kCountingThreads[] = {
    {{1, kCountingVolume}, {2, kCountingVolume}, {3, kCountingVolume}},
    {{4, kCountingVolume}, {5, kCountingVolume}, {6, kCountingVolume}},
};

}  // namespace test
