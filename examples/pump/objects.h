// What the pump's program and its node agree on: the objects that the program binds.
#pragma once

#include "base/types.h"

namespace pump {

inline constexpr orv_tVid kVolume = 0x00010102;  ///< The node's root volume, whose identity is the node's.

inline constexpr orv_tOid kThread{1, kVolume};
inline constexpr orv_tOid kLevel{10, kVolume};    ///< In percent, as a Modbus client writes it.
inline constexpr orv_tOid kPump{11, kVolume};     ///< 1 while the pump runs.
inline constexpr orv_tOid kRunTime{12, kVolume};  ///< The seconds that the pump has run.

}  // namespace pump
