// What the tank's program and the description of its node agree on: the objects that the program binds.
#pragma once

#include "classes/plc.h"

namespace tank {

inline constexpr orv_tVid kVolume = 0x00010102;

inline constexpr orv_tOid kControlThread{1, kVolume};
inline constexpr orv_tOid kSimulationThread{2, kVolume};

inline constexpr orv_tOid kLevel{10, kVolume};  ///< In percent, as are the limits.
inline constexpr orv_tOid kLowLimit{11, kVolume};
inline constexpr orv_tOid kHighLimit{12, kVolume};
inline constexpr orv_tOid kPump{13, kVolume};
inline constexpr orv_tOid kPumpRest{14, kVolume};

/// A class of the project's own: `Active` for `Timer.TimerTime` seconds after it has been started.
struct Pulse {
  orv_tBoolean Active;
  plc_sTimer Timer;
};
inline constexpr orv_tCid kPulseClass = 0x00100008;

}  // namespace tank
