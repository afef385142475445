// The identities and bodies of the PROFIBUS classes. docs/profibus.md says what the attributes mean to a user.
#pragma once

#include "classes/channels.h"
#include "classes/plc.h"
#include "drivers/enumerations.h"

inline constexpr orv_tCid orv_eClass_Pb_Ai = 0xfa070010;
inline constexpr orv_tCid orv_eClass_Pb_Ao = 0xfa070018;
inline constexpr orv_tCid orv_eClass_Pb_Di = 0xfa070020;
inline constexpr orv_tCid orv_eClass_Pb_Do = 0xfa070028;
inline constexpr orv_tCid orv_eClass_Pb_DP_Slave = 0xfa070030;
inline constexpr orv_tCid orv_eClass_Pb_Ii = 0xfa070048;
inline constexpr orv_tCid orv_eClass_Pb_Io = 0xfa070050;
inline constexpr orv_tCid orv_eClass_Pb_Module = 0xfa070058;
inline constexpr orv_tCid orv_eClass_Pb_FDL_SAP = 0xfa0700a0;

// These are our own choice.
inline constexpr orv_tCid orv_eClass_Pb_Profiboard = 0xfa077800;
inline constexpr orv_tCid orv_eClass_Pb_Hilscher = 0xfa077808;
inline constexpr orv_tCid orv_eClass_Pb_FDL_DataTransfer = 0xfa077810;
inline constexpr orv_tCid orv_eClass_Siemens_DiagRepeater = 0xfa077818;
inline constexpr orv_tCid orv_eClass_Siemens_DR_SegmStatus = 0xfa077820;

enum orv_ePbNumberRep : orv_tEnum {
  orv_ePbNumberRep_Unsigned = 0,
  orv_ePbNumberRep_Signed = 1,
};

enum orv_ePbFDLDataTransferTypeEnum : orv_tEnum {
  orv_ePbFDLDataTransferTypeEnum_FDLIF_SDA = 0,  ///< Send data with acknowledge.
  orv_ePbFDLDataTransferTypeEnum_FDLIF_SDN = 1,  ///< Send data with no acknowledge.
  orv_ePbFDLDataTransferTypeEnum_FDLIF_SRD = 2,  ///< Send and request data.
  orv_ePbFDLDataTransferTypeEnum_FDLIF_RU = 3,   ///< Reply update.
  orv_ePbFDLDataTransferTypeEnum_FDLIF_RUM = 4,  ///< Reply update, for any number of requests.
};

// The first three bytes of a slave's diagnosis, and those of their bits that decide its `Status`.

using orv_mPbStationStatus1Mask = orv_tBitMask;
inline constexpr orv_mPbStationStatus1Mask orv_mPbStationStatus1Mask_NonExistent = 0x01;
inline constexpr orv_mPbStationStatus1Mask orv_mPbStationStatus1Mask_ConfigFault = 0x04;
inline constexpr orv_mPbStationStatus1Mask orv_mPbStationStatus1Mask_ExternalDiag = 0x08;
inline constexpr orv_mPbStationStatus1Mask orv_mPbStationStatus1Mask_ParamFault = 0x40;
inline constexpr orv_mPbStationStatus1Mask orv_mPbStationStatus1Mask_MasterLock = 0x80;

using orv_mPbStationStatus2Mask = orv_tBitMask;
inline constexpr orv_mPbStationStatus2Mask orv_mPbStationStatus2Mask_NewParamsRequested = 0x01;
inline constexpr orv_mPbStationStatus2Mask orv_mPbStationStatus2Mask_Default = 0x04;
inline constexpr orv_mPbStationStatus2Mask orv_mPbStationStatus2Mask_ResponseMonitoringOn = 0x08;

using orv_mPbStationStatus3Mask = orv_tBitMask;

using orv_tSiemDR_ErrCause = orv_tMask;

namespace orv::profibus {

/// The size of every byte array in these bodies.
inline constexpr std::size_t kAreaSize = 256;

/// What the bodies of both masters begin with.
struct MasterHead {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_tStatus Status;
  orv_tUInt8 DisableBus;
};

/// The body of a `Pb_Ai` or a `Pb_Ii`.
template <orv_tCid>
struct InputModule {
  orv_tString80 Description;
  orv_tUInt16 Process;
  orv_tObjid ThreadObject;
  orv_ePbNumberRep NumberRepresentation;
  orv_tUInt8 NumberOfChannels;
  orv_tUInt8 BytesPerChannel;
  orv_tUInt8 Status;  ///< 1: placed and usable.
  orv_tUInt16 BytesOfInput;
  orv_tUInt16 OffsetInputs;
};

/// The body of a `Pb_Ao` or a `Pb_Io`.
template <orv_tCid>
struct OutputModule {
  orv_tString80 Description;
  orv_tUInt16 Process;
  orv_tObjid ThreadObject;
  orv_ePbNumberRep NumberRepresentation;
  orv_tUInt8 NumberOfChannels;
  orv_tUInt8 BytesPerChannel;
  orv_tUInt8 Status;  ///< 1: placed and usable.
  orv_tUInt16 BytesOfOutput;
  orv_tUInt16 OffsetOutputs;
};

}  // namespace orv::profibus

/// A master on a Softing board.
struct orv_sClass_Pb_Profiboard {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_tStatus Status;
  orv_tUInt8 DisableBus;
  orv_tUInt16 NumberSlaves;
  orv_tUInt16 BusNumber;     ///< The board, counted from 1.
  orv_tUInt16 SlaveAddress;  ///< The master's own.
  orv_tUInt16 MaxNumberSlaves;
  orv_tUInt16 MaxSlaveOutputLen;
  orv_tUInt16 MaxSlaveInputLen;
  orv_tUInt16 MaxSlaveDiagLen;
  orv_tUInt16 BaudRate;  ///< In kbit/s.
  orv_tUInt16 StallTime;
  orv_tUInt16 Tsl;
  orv_tUInt16 MinTsdr;
  orv_tUInt16 MaxTsdr;
  orv_tUInt8 Tqui;
  orv_tUInt8 Tset;
  orv_tUInt32 Ttr;
  orv_tUInt8 G;
  orv_tUInt8 Hsa;
  orv_tUInt8 MaxRetryLimit;
  orv_tUInt8 BpFlag;
  orv_tUInt16 MinSlaveInterval;
  orv_tUInt16 PollTimeout;
  orv_tUInt16 DataControlTime;
  orv_tUInt8 Diag[orv::profibus::kAreaSize];  ///< Four counters and switches of the event thread.
};

/// A master on a Hilscher CIF board.
struct orv_sClass_Pb_Hilscher {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_tStatus Status;
  orv_tUInt8 DisableBus;
  orv_tUInt16 NumberSlaves;
  orv_tUInt16 BusNumber;  ///< The board, counted from 1.
  orv_tUInt16 BaudRate;   ///< In kbit/s.
  orv_tUInt16 StallTime;  ///< The time of the board's watchdog over this process.
  orv_tUInt16 Tsl;
  orv_tUInt16 MinTsdr;
  orv_tUInt16 MaxTsdr;
  orv_tUInt8 Tqui;
  orv_tUInt8 Tset;
  orv_tUInt32 Ttr;
  orv_tUInt8 G;
  orv_tUInt8 Hsa;
  orv_tUInt8 MaxRetryLimit;
  orv_tUInt8 BpFlag;
  orv_tUInt16 MinSlaveInterval;
  orv_tUInt16 PollTimeout;
  orv_tUInt16 DataControlTime;
  orv_tUInt8 Diag[orv::profibus::kAreaSize];
};

static_assert(offsetof(orv_sClass_Pb_Profiboard, DisableBus) == offsetof(orv::profibus::MasterHead, DisableBus));
static_assert(offsetof(orv_sClass_Pb_Hilscher, DisableBus) == offsetof(orv::profibus::MasterHead, DisableBus));

struct orv_sClass_Pb_DP_Slave {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tURL DataSheet;
  orv_tString80 GSDfile;
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_tUInt16 SlaveAddress;
  orv_eByteOrderingEnum ByteOrdering;
  orv_eFloatRepEnum FloatRepresentation;
  orv_ePbStallAction StallAction;
  orv_tUInt8 DisableSlave;
  orv_tUInt16 ErrorCount;
  orv_tUInt16 ErrorSoftLimit;
  orv_tUInt16 ErrorHardLimit;
  orv_tString80 VendorName;
  orv_tString80 ModelName;
  orv_tString80 Revision;
  orv_tString80 HardwareRelease;
  orv_tString80 SoftwareRelease;
  orv_tUInt32 PNOIdent;
  orv_tUInt8 GroupIdent;
  orv_tUInt8 WdFact1;
  orv_tUInt8 WdFact2;
  orv_tFloat32 StartupTime;  ///< In seconds.
  orv_tUInt16 PrmUserDataLen;
  orv_tUInt8 PrmUserData[orv::profibus::kAreaSize];
  orv_tUInt8 AutoConfigure;
  orv_tUInt16 ConfigDataLen;
  orv_tUInt8 ConfigData[orv::profibus::kAreaSize];  ///< Begins with the block's own two-byte length.
  orv_tUInt16 SlaveUserDataLen;
  orv_tUInt8 SlaveUserData[orv::profibus::kAreaSize];
  orv_tUInt16 BytesOfInput;
  orv_tUInt16 BytesOfOutput;
  orv_tUInt16 BytesOfDiag;   ///< As the slave reported it, which may be more than `Diag` was given.
  orv_tUInt16 OffsetInputs;  ///< In the board's process image.
  orv_tUInt16 OffsetOutputs;
  orv_tUInt16 NumberModules;
  orv_tUInt8 Inputs[orv::profibus::kAreaSize];
  orv_tUInt8 Outputs[orv::profibus::kAreaSize];
  orv_tUInt8 Diag[orv::profibus::kAreaSize];  ///< The last diagnosis, without its six standard bytes.
  orv_mPbStationStatus1Mask StationStatus1;
  orv_mPbStationStatus2Mask StationStatus2;
  orv_mPbStationStatus3Mask StationStatus3;
};

/// What a diagnostic repeater knows of one bus segment.
struct orv_sClass_Siemens_DR_SegmStatus {
  orv_tUInt16 SlotNr;
  orv_tBoolean LineDiag;
  orv_tBoolean TopologyON;
  orv_tBoolean SegmentON;
  orv_tUInt16 FaultRate;
  orv_tUInt16 SlaveX;  ///< The fault lies between stations X and Y.
  orv_tUInt16 SlaveY;
  orv_tUInt16 X_Dist;  ///< The fault's distance from X, from Y and from the repeater.
  orv_tUInt16 Y_Dist;
  orv_tUInt16 DR_Dist;
  orv_tSiemDR_ErrCause ErrCause;
};

struct orv_sClass_Siemens_DiagRepeater {
  orv_sClass_Pb_DP_Slave Super;
  orv_sClass_Siemens_DR_SegmStatus DP1;
  orv_sClass_Siemens_DR_SegmStatus DP2;
  orv_sClass_Siemens_DR_SegmStatus DP3;
  orv_sClass_Siemens_DR_SegmStatus PG;
};

/// A module with channels of any kind.
struct orv_sClass_Pb_Module {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tString40 ModuleName;
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_tStatus Status;
  orv_tURL DataSheet;
};

// The single-type modules. The slave's Init writes their `Status`, their size and their offset in the slave's area.

using orv_sClass_Pb_Ai = orv::profibus::InputModule<orv_eClass_Pb_Ai>;
using orv_sClass_Pb_Ii = orv::profibus::InputModule<orv_eClass_Pb_Ii>;
using orv_sClass_Pb_Ao = orv::profibus::OutputModule<orv_eClass_Pb_Ao>;
using orv_sClass_Pb_Io = orv::profibus::OutputModule<orv_eClass_Pb_Io>;

struct orv_sClass_Pb_Di {
  orv_tString80 Description;
  orv_tUInt16 Process;
  orv_tObjid ThreadObject;
  orv_tUInt32 Orientation;  ///< The size in bits, 16 or 32, of the words that a big-endian slave sends reversed.
  orv_tUInt8 NumberOfChannels;
  orv_tUInt8 Status;
  orv_tUInt16 ConvMask1;
  orv_tUInt16 ConvMask2;
  orv_tUInt16 InvMask1;
  orv_tUInt16 InvMask2;
  orv_tUInt16 BytesOfInput;
  orv_tUInt16 OffsetInputs;
};

struct orv_sClass_Pb_Do {
  orv_tString80 Description;
  orv_tUInt16 Process;
  orv_tObjid ThreadObject;
  orv_tUInt32 Orientation;
  orv_tUInt8 NumberOfChannels;
  orv_tUInt8 Status;
  orv_tUInt16 TestMask1;
  orv_tUInt16 TestMask2;
  orv_tUInt16 InvMask1;
  orv_tUInt16 InvMask2;
  orv_tUInt16 TestValue1;
  orv_tUInt16 TestValue2;
  orv_tUInt16 FixedOutValue1;
  orv_tUInt16 FixedOutValue2;
  orv_tUInt16 BytesOfOutput;
  orv_tUInt16 OffsetOutputs;
};

/// A service access point, through which telegrams are exchanged with one remote station.
struct orv_sClass_Pb_FDL_SAP {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tURL DataSheet;
  orv_tUInt16 SAP_Nr;
  orv_tBoolean Responder;    ///< Its cards prepare replies, and send no requests.
  orv_tUInt16 SlaveAddress;  ///< The remote station.
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_eByteOrderingEnum ByteOrdering;
  orv_eFloatRepEnum FloatRepresentation;
  orv_ePbStallAction StallAction;
  orv_tUInt8 DisableSlave;
  orv_tUInt16 ErrorCount;
  orv_tUInt16 ErrorSoftLimit;
  orv_tUInt16 ErrorHardLimit;
  orv_tUInt16 NumberModules;
};

struct orv_sClass_Pb_FDL_DataTransfer {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tUInt16 DestSAP;
  orv_ePbFDLDataTransferTypeEnum Type;
  orv_tUInt32 Result;    ///< Of the last confirmation: 0, or the board's error code.
  orv_tBoolean SendReq;  ///< Set by the application to send once.
  orv_tIoProcessMask Process;
  orv_tObjid ThreadObject;
  orv_tStatus Status;
  orv_tURL DataSheet;
};
