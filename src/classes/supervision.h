// The bodies of the objects that watch a signal or a scan thread.
//
// A signal's supervision sets `DetectSend` and `ReturnSend` for whoever reports alarms. It detects once, until that
// reporter sets `AlarmCheck` again.
#pragma once

#include "classes/plc.h"

/// Watches the analog signal above it against a limit.
struct orv_sClass_ASup {
  orv_tString80 Description;
  orv_tFloat32 ActualValue;  ///< The value at the last detection.
  orv_tBoolean Action;       ///< The supervised condition holds.
  orv_tBoolean Acked;
  orv_tBoolean Blocked;
  orv_tBoolean DetectOn;
  orv_tBoolean AlarmCheck;
  orv_tBoolean DetectCheck;
  orv_tBoolean DetectSend;
  orv_tBoolean ReturnCheck;
  orv_tBoolean ReturnSend;
  orv_tTime DetectTime;
  orv_tTime ReturnTime;
  orv_tFloat32 CtrlLimit;
  orv_tFloat32 Hysteres;
  orv_tBoolean High;  ///< The limit is an upper one.
  plc_sTimer Timer;
};

/// Watches the digital signal above it for one position.
struct orv_sClass_DSup {
  orv_tString80 Description;
  orv_tBoolean ActualValue;  ///< The value at the last detection.
  orv_tBoolean Action;       ///< The supervised condition holds.
  orv_tBoolean Acked;
  orv_tBoolean Blocked;
  orv_tBoolean DetectOn;
  orv_tBoolean AlarmCheck;
  orv_tBoolean DetectCheck;
  orv_tBoolean DetectSend;
  orv_tBoolean ReturnCheck;
  orv_tBoolean ReturnSend;
  orv_tTime DetectTime;
  orv_tTime ReturnTime;
  orv_tBoolean CtrlPosition;
  plc_sTimer Timer;
};

using orv_tSupDelayActionEnum = orv_tEnum;
inline constexpr orv_tSupDelayActionEnum orv_eSupDelayActionEnum_No = 0;
inline constexpr orv_tSupDelayActionEnum orv_eSupDelayActionEnum_StopIO = 2;

/// Watches that the scans of the thread above it end within `MaxDelay` seconds of their period's start.
struct orv_sClass_CycleSup {
  orv_tString80 Description;
  orv_tFloat32 MaxDelay;
  orv_tSupDelayActionEnum DelayAction;
  orv_tDeltaTime DelayLimit;
  orv_tDeltaTime NextLimit;  ///< On the monotonic clock. No seconds mean no limit, as before the first supervised scan.
  orv_tUInt32 CycleCount;
  orv_tUInt32 DelayCount;
  orv_tBoolean Delayed;
  orv_tBoolean Timely;
  orv_tTime LastDelay;
  orv_tTime DelayedTime;
  orv_tTime TimelyTime;
  plc_sTimer Timer;
};
