// A program that follows a signal of another node: in each scan it copies an Av there to one of its own.
#pragma once

#include "base/types.h"

namespace test {

inline constexpr orv_tOid kFollowingThread{1, 0x00010102};
inline constexpr orv_tOid kFollower{2, 0x00010102};
inline constexpr orv_tOid kFollowed{7, 0x00010103};

}  // namespace test
