// The bodies of the objects that configure the PLC process and show how it runs.
#pragma once

#include "classes/system.h"

/// The processes that serve an I/O object: bits of `io_mProcess`.
using orv_tIoProcessMask = orv_tMask;

/// The node's switch for all I/O, and the number of signals of each kind.
struct orv_sClass_IOHandler {
  orv_tFloat32 CycleTimeBus;
  orv_tFloat32 CycleTimeSerial;
  orv_tBoolean IOReadWriteFlag;  ///< While it is clear, no driver reads or writes.
  orv_tBoolean IOSimulFlag;      ///< The scan threads obey the SimulateConfig object.
  orv_tUInt32 DiCount;
  orv_tUInt32 DoCount;  ///< Po signals included.
  orv_tUInt32 AiCount;
  orv_tUInt32 AoCount;
  orv_tUInt32 AvCount;
  orv_tUInt32 DvCount;
  orv_tUInt32 CoCount;
  orv_tUInt32 IiCount;
  orv_tUInt32 IoCount;
  orv_tUInt32 IvCount;
  orv_tUInt32 ATvCount;  ///< One more than there are signals: element 0 is the system time.
  orv_tUInt32 DTvCount;
  orv_tUInt32 SvCount;
  orv_tUInt32 BiCount;  ///< Elements, not signals.
  orv_tUInt32 BoCount;
  orv_tUInt32 BiSize;  ///< In bytes.
  orv_tUInt32 BoSize;
  orv_tBoolean CardErrorSoftLimit;
  orv_tBoolean CardErrorHardLimit;
  orv_sAttrRef ErrorSoftLimitObject;
  orv_sAttrRef ErrorHardLimitObject;
  orv_tUInt32 Filler;
};
static_assert(sizeof(orv_sClass_IOHandler) == 144);

struct orv_sClass_PlcProcess {
  orv_tString80 Description;
  orv_tFloat32 SubscriptionInterval;  ///< In seconds.
  orv_tMask CpuMask;                  ///< Bit n lets the process run on CPU n; 0 leaves it free.
  orv_tUInt32 ChgCount;
  orv_tDeltaTime StartTime;  ///< The machine's uptime at the start.
  orv_tDeltaTime StopTime;
  orv_tOid PlcThreadObjects[20];
};

/// What a thread does when a scan ends after the next period has begun. Without options it skips the period.
using orv_mThreadOptionsMask = orv_tMask;
inline constexpr orv_mThreadOptionsMask orv_mThreadOptionsMask_OverExecScanAlways = 1U << 0;  ///< Scan at once.
inline constexpr orv_mThreadOptionsMask orv_mThreadOptionsMask_OverExecScanSingle = 1U << 1;  ///< So, ten times over.

/// A scan thread's settings and statistics. Times are in seconds.
struct orv_sClass_PlcThread {
  orv_tString80 Description;
  orv_tInt32 Prio;
  orv_tFloat32 ScanTime;
  orv_tFloat32 Deadline;  ///< Above 0: deadline scheduling in place of a fixed priority.
  orv_mThreadOptionsMask Options;
  orv_tIoProcessMask IoProcess;

  // The time from the start of one scan to the start of the next.
  orv_tFloat32 ActualScanTime;
  orv_tFloat32 ScanTimeMin;
  orv_tFloat32 ScanTimeMean;
  orv_tFloat32 ScanTimeMax;
  orv_tUInt32 ScanTimeMeanCount;

  // The time that a scan takes.
  orv_tUInt32 Count;
  orv_tFloat32 Last;
  orv_tFloat32 Sum;
  orv_tFloat32 Min;
  orv_tFloat32 Mean;
  orv_tFloat32 Coverage;  ///< The load, in percent of the scan time.
  orv_tFloat32 Max;

  // A histogram of that time: `Count_1_8` counts the scans below `Limit_1_8`, an eighth of the scan time, and so on.
  orv_tUInt32 Count_1_8;
  orv_tUInt32 Count_1_4;
  orv_tUInt32 Count_1_2;
  orv_tUInt32 Count_1_1;
  orv_tUInt32 Count_2_1;
  orv_tUInt32 Count_4_1;
  orv_tUInt32 Count_8_1;
  orv_tUInt32 CountHigh;
  orv_tUInt32 SlipCount;  ///< Periods that began before the previous scan had ended.
  orv_tFloat32 Limit_1_8;
  orv_tFloat32 Limit_1_4;
  orv_tFloat32 Limit_1_2;
  orv_tFloat32 Limit_1_1;
  orv_tFloat32 Limit_2_1;
  orv_tFloat32 Limit_4_1;
  orv_tFloat32 Limit_8_1;

  orv_tDlid Dlid;
  orv_tTime ScanTimeStart;
  orv_tRtdbRef TimerStart;  ///< The first running `plc_sTimer`.
};

/// The timer that an object with a delay has at the end of its body.
struct plc_sTimer {
  orv_tBoolean TimerFlag;  ///< It is running.
  orv_tRtdbRef TimerNext;  ///< The thread's next running timer.
  orv_tUInt32 TimerCount;  ///< Periods left.
  orv_tBoolean* TimerDO;   ///< Cleared when the timer ends. An address in the PLC process, or null.
  orv_tFloat32 TimerTime;  ///< In seconds.
  orv_tBoolean TimerDODum;
  orv_tObjid TimerObjDId;
  orv_tInt32 TimerAcc;
  orv_tFloat32 TimerMin;
  orv_tFloat32 TimerMax;
};

/// The step at which a GRAFCET sequence starts.
struct orv_sClass_initstep {
  orv_tBoolean Status[4];
  orv_tBoolean StatusInit;
};

inline constexpr int orv_cSimulatedThreads = 30;

/// Where a simulator gives its orders. An order is a count, which the threads that obey it take down.
struct orv_sClass_SimulateConfig {
  orv_tString80 Description;
  orv_tBoolean Disable;
  orv_tBoolean InitDone;
  orv_tInt32 PlcHaltOrder;
  orv_tInt32 PlcContinueOrder;
  orv_tInt32 PlcStepOrder;
  orv_tInt32 PlcLoadOrder;
  orv_tOid PlcThreads[orv_cSimulatedThreads];
  orv_tBoolean ThreadSelected[orv_cSimulatedThreads];
  orv_tStatus ThreadStatus[orv_cSimulatedThreads];
};

/// Where a change of the node's role is asked for.
struct orv_sClass_RedcomConfig {
  orv_tString80 Description;
  orv_tBoolean SetActive;
  orv_tBoolean SetPassive;
  orv_tBoolean SetOff;
};

/// What the thread above it mirrors to the passive twin.
struct orv_sClass_RedcomPacket {
  orv_tString80 Description;
  orv_tInt32 Prio;  ///< 1 to 10, and different for every packet of a node.
  orv_tObjid Hierarchies[40];
  orv_tUInt32 TransmitCnt;
  orv_tUInt32 ReceiveCnt;
  orv_tUInt32 PacketSize;
  orv_tUInt32 TablePacketSize;
  orv_tStatus TableStatus;
  orv_tTime TableVersion;
  orv_tUInt32 Attributes;
  orv_tFloat32 PackTime;
  orv_tFloat32 UnpackTime;
  orv_tFloat32 Coverage;
};
