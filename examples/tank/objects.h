// What the tank's program and the description of its node agree on: the objects that the program binds.
#pragma once

#include "classes/plc.h"

namespace tank {

inline constexpr orv_tVid kVolume = 0x00010102;

inline constexpr orv_tOid kControlThread{1, kVolume};
inline constexpr orv_tOid kPanelThread{2, kVolume};
inline constexpr orv_tOid kFieldThread{3, kVolume};

inline constexpr orv_tOid kLevel{10, kVolume};  ///< In percent, as is the set-point.
inline constexpr orv_tOid kSetPoint{11, kVolume};
inline constexpr orv_tOid kPump{12, kVolume};
inline constexpr orv_tOid kPumpRest{13, kVolume};
inline constexpr orv_tOid kLevelIsKnown{14, kVolume};  ///< False while `kLevel` may be old.
inline constexpr orv_tOid kStopping{15, kVolume};      ///< Set by the node before it stops the PLC: pump off.

// What the panel's clients read, and what they write.
inline constexpr orv_tOid kShownLevel{20, kVolume};
inline constexpr orv_tOid kShownPump{21, kVolume};
inline constexpr orv_tOid kShownSetPoint{22, kVolume};
inline constexpr orv_tOid kWantedSetPoint{23, kVolume};
inline constexpr orv_tOid kShownLevelIsKnown{24, kVolume};  ///< 0 while the level shown may be old.

// The tank's Modbus device, as a slave of the PLC, and the module that reads its level and writes its pump.
inline constexpr orv_tOid kDevice{30, kVolume};
inline constexpr orv_tOid kDeviceIo{31, kVolume};

/// A class of the project's own: `Active` for `Timer.TimerTime` seconds after it has been started.
struct Pulse {
  orv_tBoolean Active;
  plc_sTimer Timer;
};
inline constexpr orv_tCid kPulseClass = 0x00100008;

}  // namespace tank
