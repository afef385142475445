// The identities and bodies of the Modbus classes. docs/modbus.md says what their attributes do.
#pragma once

#include "classes/plc.h"
#include "drivers/enumerations.h"

inline constexpr orv_tCid orv_eClass_Modbus_TCP_Slave = 0xfa0a0018;
inline constexpr orv_tCid orv_eClass_Modbus_Module = 0xfa0a0020;
inline constexpr orv_tCid orv_eClass_Modbus_ModuleReadWrite = 0xfa0a00d8;
inline constexpr orv_tCid orv_eClass_Modbus_RTU_Slave = 0xfa0a00f0;
inline constexpr orv_tCid orv_eClass_Modbus_RTU_Module = 0xfa0a00f8;
inline constexpr orv_tCid orv_eClass_Modbus_RTU_ServerModule = 0xfa0a0108;

// No driver compares these, so a class volume is free to number them otherwise.
inline constexpr orv_tCid orv_eClass_Modbus_Master = 0xfa0a0808;
inline constexpr orv_tCid orv_eClass_Modbus_ModuleMsg = 0xfa0a0810;
inline constexpr orv_tCid orv_eClass_Modbus_RTU_Master = 0xfa0a0818;
inline constexpr orv_tCid orv_eClass_Modbus_TCP_Server = 0xfa0a0820;
inline constexpr orv_tCid orv_eClass_Modbus_TCP_ServerModule = 0xfa0a0828;
inline constexpr orv_tCid orv_eClass_Modbus_RTU_Server = 0xfa0a0830;

/// The size of `Inputs` and `Outputs`.
inline constexpr std::size_t orv_cModbusAreaSize = 256;

enum orv_tModbus_FCEnum : orv_tEnum {
  orv_eModbus_FCEnum_ReadCoils = 1,
  orv_eModbus_FCEnum_ReadDiscreteInputs = 2,
  orv_eModbus_FCEnum_ReadHoldingRegisters = 3,
  orv_eModbus_FCEnum_ReadInputRegisters = 4,
  orv_eModbus_FCEnum_WriteSingleCoil = 5,
  orv_eModbus_FCEnum_WriteSingleRegister = 6,
  orv_eModbus_FCEnum_WriteMultipleCoils = 15,
  orv_eModbus_FCEnum_WriteMultipleRegisters = 16,
};

/// The outcome of a request. The values between the first and the last are the protocol's exception codes.
enum orv_tModbusModule_StatusEnum : orv_tEnum {
  orv_eModbusModule_StatusEnum_OK = 0,
  orv_eModbusModule_StatusEnum_IllegalFunction = 1,
  orv_eModbusModule_StatusEnum_IllegalDataAddress = 2,
  orv_eModbusModule_StatusEnum_IllegalDataValue = 3,
  orv_eModbusModule_StatusEnum_SlaveServiceFailure = 4,
  orv_eModbusModule_StatusEnum_StatusUnknown = 5,
};
using orv_tModbusSever_StatusEnum = orv_tModbusModule_StatusEnum;

enum orv_tModbus_DisableEnum : orv_tEnum {
  orv_eModbus_DisableEnum_No = 0,
  orv_eModbus_DisableEnum_Yes = 1,         ///< The connection stays open.
  orv_eModbus_DisableEnum_Disconnect = 2,  ///< The driver closes it, and sets `Yes`.
};

enum orv_tParityEnum : orv_tEnum {
  orv_eParityEnum_None = 0,
  orv_eParityEnum_Odd = 1,
  orv_eParityEnum_Even = 2,
};

// The value of these two is the number of bits.
using orv_tStopBitsEnum = orv_tEnum;
using orv_tDataBitsEnum = orv_tEnum;

struct orv_sClass_Modbus_Master {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
};

struct orv_sClass_Modbus_TCP_Slave {
  orv_tString80 Description;
  orv_tURL DataSheet;
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tString80 Address;
  orv_tUInt32 Port;  ///< 0: 502.
  orv_tModbus_DisableEnum DisableSlave;
  orv_tStallActionEnum StallAction;  ///< Has no effect.
  orv_tBoolean ByteOrderingLE;
  orv_tUInt16 ErrorCount;      ///< Scans in a row without a connection.
  orv_tUInt16 ErrorLimit;      ///< Above it, `Inputs` is cleared.
  orv_tUInt16 ReconnectCount;  ///< Failed attempts in a row.
  orv_tUInt16 ReconnectLimit;  ///< The wait for a connection, in milliseconds; at least 200 are waited.
  orv_tUInt16 ResponseTime;    ///< The wait for an answer, in milliseconds.
  orv_tFloat32 MaxTimeout;     ///< Seconds without answers after which the connection is down. 0: 2.
  orv_tYesNoEnum SingleOp;     ///< A module's answers are awaited before the next module's requests go.
  orv_tUInt32 RX_packets;
  orv_tUInt32 TX_packets;
  orv_tUInt8 Inputs[orv_cModbusAreaSize];
  orv_tUInt8 Outputs[orv_cModbusAreaSize];
};

/// The description of one request.
struct orv_sClass_Modbus_ModuleMsg {
  orv_tModbus_FCEnum FunctionCode;
  orv_tUInt16 Address;
  orv_tUInt16 UnitId;
  orv_tModbusModule_StatusEnum Status;
  orv_tYesNoEnum Continous;
  orv_tBoolean SendOp;  ///< Send once; cleared when that is done.
  orv_tUInt32 ScanInterval;
};

/// From `FunctionCode` to `ScanInterval` it lies as a request description.
struct orv_sClass_Modbus_Module {
  orv_tString80 Description;
  orv_tModbus_FCEnum FunctionCode;
  orv_tUInt16 Address;
  orv_tUInt16 UnitId;
  orv_tModbusModule_StatusEnum Status;
  orv_tYesNoEnum Continous;
  orv_tBoolean SendOp;
  orv_tUInt32 ScanInterval;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
};
static_assert(offsetof(orv_sClass_Modbus_Module, Process) - offsetof(orv_sClass_Modbus_Module, FunctionCode) ==
              sizeof(orv_sClass_Modbus_ModuleMsg));

struct orv_sClass_Modbus_ModuleReadWrite {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_sClass_Modbus_ModuleMsg Read;
  orv_sClass_Modbus_ModuleMsg Write;
};

struct orv_sClass_Modbus_RTU_Master {
  orv_tString80 Description;
  orv_tBoolean Disable;  ///< Has no effect.
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tString40 Device;
  orv_tUInt32 Speed;
  orv_tParityEnum Parity;
  orv_tStopBitsEnum StopBits;
  orv_tDataBitsEnum DataBits;
  orv_tFloat32 CharTimeout;     ///< The silence that ends an answer, in seconds.
  orv_tFloat32 FrameTimeout;    ///< The silence between two modules' exchanges.
  orv_tFloat32 ReceiveTimeout;  ///< The wait for the first byte of an answer.
  orv_tBoolean Debug;
};

struct orv_sClass_Modbus_RTU_Slave {
  orv_tString80 Description;
  orv_tURL DataSheet;
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tStallActionEnum StallAction;
  orv_tYesNoEnum DisableSlave;
  orv_tUInt16 ErrorCount;  ///< Failures since the start: the driver never resets it.
  orv_tUInt16 ErrorLimit;  ///< From it on, the stall action is taken.
  orv_tUInt32 RX_packets;
  orv_tUInt32 TX_packets;
  orv_tUInt8 Inputs[orv_cModbusAreaSize];
  orv_tUInt8 Outputs[orv_cModbusAreaSize];
};

/// A class of its own, with the same attributes.
struct orv_sClass_Modbus_RTU_Module : orv_sClass_Modbus_Module {};

struct orv_sClass_Modbus_TCP_Server {
  orv_tString80 Description;
  orv_tURL DataSheet;
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tUInt32 Port;  ///< 0: 502.
  orv_tYesNoEnum DisableServer;
  orv_tUInt16 ErrorCount;
  orv_tUInt16 ErrorLimit;  ///< Has no effect.
  orv_tUInt32 Connections;
  orv_tUInt32 RX_packets;
  orv_tUInt32 TX_packets;
  orv_tUInt8 Inputs[orv_cModbusAreaSize];  ///< With `Outputs`: the beginning of the server's data, for display.
  orv_tUInt8 Outputs[orv_cModbusAreaSize];
};

struct orv_sClass_Modbus_TCP_ServerModule {
  orv_tString80 Description;
  orv_tUInt32 ReadRegAddress;
  orv_tUInt32 WriteRegAddress;
  orv_tUInt32 ReadDigAddress;
  orv_tUInt32 WriteDigAddress;
  orv_tUInt16 UnitId;
  orv_tModbusSever_StatusEnum Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
};

struct orv_sClass_Modbus_RTU_Server {
  orv_tString80 Description;
  orv_tURL DataSheet;
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tString40 Device;
  orv_tUInt32 Speed;
  orv_tParityEnum Parity;
  orv_tStopBitsEnum StopBits;
  orv_tDataBitsEnum DataBits;
  orv_tYesNoEnum DisableServer;
  orv_tUInt16 ErrorCount;
  orv_tUInt16 ErrorLimit;     ///< Has no effect.
  orv_tFloat32 CharTimeout;   ///< The silence that ends a request, in seconds.
  orv_tFloat32 FrameTimeout;  ///< The pause before an answer.
  orv_tUInt32 RX_packets;
  orv_tUInt32 TX_packets;
  orv_tUInt8 Inputs[orv_cModbusAreaSize];  ///< With `Outputs`: the server's data themselves.
  orv_tUInt8 Outputs[orv_cModbusAreaSize];
  orv_tBoolean Debug;
};

struct orv_sClass_Modbus_RTU_ServerModule {
  orv_tString80 Description;
  orv_tUInt32 ReadAddress;
  orv_tUInt32 WriteAddress;
  orv_tUInt16 UnitId;
  orv_tModbusSever_StatusEnum Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
};

static_assert(sizeof(orv_sClass_Modbus_TCP_Slave) == 892);
static_assert(sizeof(orv_sClass_Modbus_Module) == 116 && sizeof(orv_sClass_Modbus_RTU_Module) == 116);
static_assert(sizeof(orv_sClass_Modbus_ModuleReadWrite) == 140);
static_assert(sizeof(orv_sClass_Modbus_RTU_Master) == 168);
static_assert(sizeof(orv_sClass_Modbus_RTU_Slave) == 788);
static_assert(sizeof(orv_sClass_Modbus_TCP_Server) == 792);
static_assert(sizeof(orv_sClass_Modbus_TCP_ServerModule) == 116);
static_assert(sizeof(orv_sClass_Modbus_RTU_Server) == 852);
static_assert(sizeof(orv_sClass_Modbus_RTU_ServerModule) == 108);
