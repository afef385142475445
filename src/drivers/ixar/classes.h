// The identities and bodies of the Ixar racks and cards, and of the PidX object that a PID card runs.
#pragma once

#include "classes/channels.h"
#include "classes/plc.h"
#include "drivers/enumerations.h"

// Class volume 0.0.250.5.
inline constexpr orv_tCid orv_eClass_Rack_IXAR = 0xfa050008;
inline constexpr orv_tCid orv_eClass_Ixar_RemoteRack = 0xfa050010;
inline constexpr orv_tCid orv_eClass_Ai_KN58mX = 0xfa050018;
inline constexpr orv_tCid orv_eClass_Ai_RSKN58 = 0xfa050020;
inline constexpr orv_tCid orv_eClass_Ao_RSKT6 = 0xfa050028;
inline constexpr orv_tCid orv_eClass_Ao_KT7mX = 0xfa050030;
inline constexpr orv_tCid orv_eClass_Ixar_AimX = 0xfa050038;
inline constexpr orv_tCid orv_eClass_Ixar_AomX = 0xfa050040;
inline constexpr orv_tCid orv_eClass_Di_GFY7 = 0xfa050048;
inline constexpr orv_tCid orv_eClass_Ixar_Di = 0xfa050050;
inline constexpr orv_tCid orv_eClass_Do_RSGE58 = 0xfa050058;
inline constexpr orv_tCid orv_eClass_Ixar_Do = 0xfa050060;
inline constexpr orv_tCid orv_eClass_Co_GL57WE = 0xfa050068;
inline constexpr orv_tCid orv_eClass_Co_ZE6mX = 0xfa050070;
inline constexpr orv_tCid orv_eClass_Ixar_Co = 0xfa050078;
inline constexpr orv_tCid orv_eClass_Ixar_MIOmX = 0xfa050080;
inline constexpr orv_tCid orv_eClass_Ixar_PIDmX = 0xfa050088;
inline constexpr orv_tCid orv_eClass_PidX = 0xfa050090;

using orv_eIxarStallAction = orv_eStallActionEnum;
using orv_tIxarStallActionEnum = orv_eIxarStallAction;

// The value of these three is the number itself.
using orv_tIxarCoNoOfBitsEnum = orv_tEnum;  ///< 16 or 24.
using orv_tIxarCoMulCountEnum = orv_tEnum;  ///< 2 doubles the count.
using orv_tIxarCoDivCountEnum = orv_tEnum;  ///< 16 divides it.

inline constexpr int orv_cIxarCounters = 4;

struct orv_sClass_Rack_IXAR {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
};

struct orv_sClass_Ixar_RemoteRack {
  orv_tString80 Description;
  orv_tString80 Address;  ///< IPv4, dotted.
  orv_tUInt16 LocalPort;  ///< 0: the system chooses.
  orv_tUInt16 RemotePort;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tIxarStallActionEnum StallAction;
  orv_tStatus Status;
  orv_tUInt32 RX_packets;
  orv_tUInt32 TX_packets;
};

// On every card, `RegAddress` is the bus address of the first register. `DevName`, `SwitchSettings`, `DevPolyCoef0`,
// `DevPolyCoef1` and `DataSheet` are notes for people: no driver reads them.

struct orv_sClass_Ai_KN58mX {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
};

struct orv_sClass_Ai_RSKN58 {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tFloat32 DevPolyCoef0;
  orv_tFloat32 DevPolyCoef1;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
};

struct orv_sClass_Ao_RSKT6 : orv_sClass_Ai_RSKN58 {};
struct orv_sClass_Ao_KT7mX : orv_sClass_Ao_RSKT6 {};

template <class Channel, int kChannels>
struct orv_sClass_Ixar_BaseACard {
  orv_tString80 Description;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
  Channel Channels[kChannels];
};
using orv_sClass_Ixar_AimX = orv_sClass_Ixar_BaseACard<orv_sClass_ChanAi, 32>;
using orv_sClass_Ixar_AomX = orv_sClass_Ixar_BaseACard<orv_sClass_ChanAo, 16>;

// On the digital cards, an attribute that ends in 1 is for channels 0 to 15, one that ends in 2 for channels 16 to 31.
// Only the low 16 bits of a mask count.

struct orv_sClass_Di_GFY7 {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tMask ConvMask1;  ///< The channels whose signals are updated.
  orv_tMask ConvMask2;
  orv_tMask InvMask1;
  orv_tMask InvMask2;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
};

struct orv_sClass_Ixar_BaseDiCard {
  orv_tString80 Description;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
  orv_sClass_ChanDi Channels[32];
  orv_tMask ConvMask1;
  orv_tMask ConvMask2;
  orv_tMask InvMask1;
  orv_tMask InvMask2;
};
using orv_sClass_Ixar_Di = orv_sClass_Ixar_BaseDiCard;

struct orv_sClass_Do_RSGE58 {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tMask InvMask1;
  orv_tMask InvMask2;
  orv_tMask TestMask1;  ///< The bits that `TestValue1` overrides.
  orv_tMask TestMask2;
  orv_tUInt16 TestValue1;
  orv_tUInt16 TestValue2;
  orv_tUInt16 FixedOutValue1;
  orv_tUInt16 FixedOutValue2;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
};

struct orv_sClass_Ixar_BaseDoCard {
  orv_tString80 Description;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt16 MaxNoOfChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
  orv_sClass_ChanDo Channels[32];
  orv_tMask InvMask1;
  orv_tMask InvMask2;
  orv_tMask TestMask1;
  orv_tMask TestMask2;
  orv_tMask TestValue1;
  orv_tMask TestValue2;
  orv_tMask FixedOutValue1;
  orv_tMask FixedOutValue2;
};
using orv_sClass_Ixar_Do = orv_sClass_Ixar_BaseDoCard;

struct orv_sClass_Co_GL57WE {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tMask ConvMask;  ///< The counters that are read.
  orv_tUInt16 MaxNoOfCounters;
  orv_tBoolean COAbsFlag[orv_cIxarCounters];  ///< Keep the signal's absolute value.
  orv_tIxarCoNoOfBitsEnum NoOfBits[orv_cIxarCounters];
  orv_tBoolean COWrFlag[orv_cIxarCounters];  ///< An order: load the preset and the control bits in the next read.
  orv_tIxarCoMulCountEnum MulCount[orv_cIxarCounters];
  orv_tIxarCoDivCountEnum DivCount[orv_cIxarCounters];
  orv_tBoolean CopWrRough[orv_cIxarCounters];
  orv_tBoolean CopWrFine[orv_cIxarCounters];
  orv_tBoolean LoadWrReg[orv_cIxarCounters];  ///< The counter starts from the preset.
  orv_tBoolean LengthMeasurement[orv_cIxarCounters];
  orv_tBoolean SpeedMeasurement[orv_cIxarCounters];
  orv_tUInt32 SyncRawValue[orv_cIxarCounters];  ///< The preset.
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
};

struct orv_sClass_Co_ZE6mX : orv_sClass_Co_GL57WE {};

struct orv_sClass_Ixar_ZE6mX {
  orv_tString80 Description;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tMask ConvMask;
  orv_tUInt16 MaxNoOfCounters;
  orv_tBoolean COAbsFlag[orv_cIxarCounters];
  orv_tIxarCoNoOfBitsEnum NoOfBits[orv_cIxarCounters];
  orv_tBoolean COWrFlag[orv_cIxarCounters];
  orv_tIxarCoMulCountEnum MulCount[orv_cIxarCounters];
  orv_tIxarCoDivCountEnum DivCount[orv_cIxarCounters];
  orv_tBoolean CopWrRough[orv_cIxarCounters];
  orv_tBoolean CopWrFine[orv_cIxarCounters];
  orv_tBoolean LoadWrReg[orv_cIxarCounters];
  orv_tBoolean LengthMeasurement[orv_cIxarCounters];
  orv_tBoolean SpeedMeasurement[orv_cIxarCounters];
  orv_tUInt32 SyncRawValue[orv_cIxarCounters];
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
  orv_sClass_ChanCo Ch1;
  orv_sClass_ChanCo Ch2;
  orv_sClass_ChanCo Ch3;
  orv_sClass_ChanCo Ch4;
};
using orv_sClass_Ixar_Co = orv_sClass_Ixar_ZE6mX;

/// The driver reads no digital inputs, so the three attributes for them have no effect.
struct orv_sClass_Ixar_BaseMCard {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt16 MaxNoOfAiChannels;
  orv_tUInt16 MaxNoOfAoChannels;
  orv_tUInt16 MaxNoOfDiChannels;
  orv_tUInt16 MaxNoOfDoChannels;
  orv_tUInt32 RegAddress;
  orv_tString40 SwitchSettings;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
  orv_sClass_ChanAi AiChannels[2];
  orv_sClass_ChanAo AoChannels[2];
  orv_sClass_ChanDo DoChannels[16];
  orv_tMask DiConvMask;
  orv_tMask DiInvMask;
  orv_tMask DoInvMask;
  orv_tMask DoTestMask;
  orv_tMask DoTestValue;
  orv_tMask DoFixedOutValue;
};
using orv_sClass_Ixar_MIOmX = orv_sClass_Ixar_BaseMCard;

struct orv_sClass_Ixar_PIDmX {
  orv_tString80 Description;
  orv_tString40 DevName;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt32 RegAddress;
  orv_tOid PidXCon;  ///< The PidX object that the card runs.
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tURL DataSheet;
};

/// A control loop that a PID card runs for the PLC program. `Force`, `IntOff`, `Inverse`, `EndMax` and `EndMin` hold
/// whole numbers: the card has one word for each.
struct orv_sClass_PidX {
  // The dynamic values. The card gives `Bias` back while `BiasGain` is not 0.
  orv_tFloat32 SetVal;
  orv_tFloat32 Bias;
  orv_tFloat32 ForcVal;
  orv_tFloat32 Force;
  orv_tFloat32 IntOff;

  // The parameters.
  orv_tEnum PidAlg;
  orv_tFloat32 Inverse;
  orv_tFloat32 PidGain;
  orv_tFloat32 IntTime;
  orv_tFloat32 DerTime;
  orv_tFloat32 DerGain;
  orv_tFloat32 MinOut;
  orv_tFloat32 MaxOut;
  orv_tFloat32 EndHys;
  orv_tFloat32 BiasGain;
  orv_tBoolean UseDynBias;
  orv_tFloat32 ProcMax;
  orv_tFloat32 ProcMin;
  orv_tFloat32 ProcFiltTime;
  orv_tInt32 ProcRawMax;
  orv_tInt32 ProcRawMin;
  orv_tFloat32 BiasMax;
  orv_tFloat32 BiasMin;
  orv_tFloat32 BiasFiltTime;
  orv_tInt32 BiasRawMax;
  orv_tInt32 BiasRawMin;
  orv_tBoolean UseAo;
  orv_tFloat32 AoMax;
  orv_tFloat32 AoMin;
  orv_tInt32 AoRawMax;
  orv_tInt32 AoRawMin;
  orv_tBoolean UsePos3p;
  orv_tFloat32 PosMax;
  orv_tFloat32 PosMin;
  orv_tFloat32 PosFiltTime;
  orv_tInt32 PosRawMax;
  orv_tInt32 PosRawMin;
  orv_tFloat32 ErrSta;
  orv_tFloat32 ErrSto;
  orv_tFloat32 Pos3pGain;
  orv_tBoolean UseInc3p;
  orv_tFloat32 Inc3pGain;
  orv_tFloat32 MinTim;
  orv_tFloat32 MaxTim;
  orv_tFloat32 MaxInteg;

  // What the card reports.
  orv_tFloat32 PosVal;
  orv_tFloat32 ProcVal;
  orv_tFloat32 OutVal;
  orv_tFloat32 ControlDiff;
  orv_tFloat32 EndMax;
  orv_tFloat32 EndMin;

  orv_tOid Pid1mXCon;  ///< A note of the card. The driver goes by the card's `PidXCon`.
};
