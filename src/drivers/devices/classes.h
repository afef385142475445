// The identities and bodies of the small boards and Linux devices. docs/devices.md says what the attributes mean.
#pragma once

#include "classes/channels.h"
#include "classes/plc.h"
#include "drivers/enumerations.h"

inline constexpr orv_tCid orv_eClass_BaseIOCard = 0xfa0a7800;
inline constexpr orv_tCid orv_eClass_Arduino_Uno = 0xfa0a7808;
inline constexpr orv_tCid orv_eClass_Gertboard = 0xfa0a7810;
inline constexpr orv_tCid orv_eClass_GPIO = 0xfa0a7818;
inline constexpr orv_tCid orv_eClass_GPIO_Module = 0xfa0a7820;
inline constexpr orv_tCid orv_eClass_Maxim_DS18B20 = 0xfa0a7828;
inline constexpr orv_tCid orv_eClass_OneWire_AiDevice = 0xfa0a7830;
inline constexpr orv_tCid orv_eClass_OneWire_AoDevice = 0xfa0a7838;
inline constexpr orv_tCid orv_eClass_SPI_Slave = 0xfa0a7840;
inline constexpr orv_tCid orv_eClass_UDP_IO = 0xfa0a7848;
inline constexpr orv_tCid orv_eClass_USB_Joystick = 0xfa0a7850;
inline constexpr orv_tCid orv_eClass_MotionControl_USB = 0xfa0a7858;
inline constexpr orv_tCid orv_eClass_MotionControl_USBIO = 0xfa0a7860;
inline constexpr orv_tCid orv_eClass_BaseIORack = 0xfa0a7868;

/// A rack without a driver, for the cards that lie in any rack. Without `Process` and `ThreadObject` it is every
/// thread's: its cards say which one serves them.
struct orv_sClass_BaseIORack {
  orv_tString80 Description;
};

/// The superclass of the one-wire and USB-IO cards.
struct orv_sClass_BaseIOCard {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tURL DataSheet;
  orv_tUInt32 Address;  ///< The device's serial number.
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt16 MaxNoOfChannels;
};

// Arduino

/// The board sends these numbers, too.
enum orv_eArduino_StatusEnum : orv_tEnum {
  orv_eArduino_StatusEnum_Success = 1,
  orv_eArduino_StatusEnum_DiConfigureError = 2,
  orv_eArduino_StatusEnum_DoConfigureError = 4,
  orv_eArduino_StatusEnum_AiConfigureError = 6,
  orv_eArduino_StatusEnum_AoConfigureError = 8,
  orv_eArduino_StatusEnum_CommError = 10,
  orv_eArduino_StatusEnum_MsgSize = 12,
  orv_eArduino_StatusEnum_NoMessage = 14,
  orv_eArduino_StatusEnum_ChecksumError = 16,
  orv_eArduino_StatusEnum_NoSuchDevice = 18,
  orv_eArduino_StatusEnum_DeviceSetupError = 20,
  orv_eArduino_StatusEnum_ConnectionTimeout = 22,
};

using orv_mArduino_OptionsMask = orv_tBitMask;
/// Write sends the next poll, so that its answer is waiting for Read.
inline constexpr orv_mArduino_OptionsMask orv_mArduino_OptionsMask_OptimizedDiPoll = 1U << 0;
/// The board is asked for its version before it is configured, and to reconnect.
inline constexpr orv_mArduino_OptionsMask orv_mArduino_OptionsMask_ConnectionRequest = 1U << 1;
inline constexpr orv_mArduino_OptionsMask orv_mArduino_OptionsMask_Ao16Bit = 1U << 2;
inline constexpr orv_mArduino_OptionsMask orv_mArduino_OptionsMask_Checksum = 1U << 3;
/// A poll of digital inputs that gets no answer starts a reconnect.
inline constexpr orv_mArduino_OptionsMask orv_mArduino_OptionsMask_SerialPort = 1U << 4;

struct orv_sClass_Arduino_Uno {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tURL DataSheet;
  orv_tString40 Device;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_eArduino_StatusEnum Status;
  orv_tFloat32 WatchdogTime;  ///< Seconds; 0 for none.
  orv_tUInt32 BaudRate;
  orv_mArduino_OptionsMask Options;
  orv_tUInt32 AiScanInterval;
  orv_tUInt32 AoScanInterval;
  orv_tStallActionEnum StallAction;
  orv_tFloat32 Timeout;  ///< Seconds, for each wait on the board.
  orv_tString132 FirmwareVersion;
};

// Gertboard and sysfs GPIO

struct orv_sClass_Gertboard {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tStatus Status;
  orv_sClass_ChanD Buf1, Buf2, Buf3, Buf4, Buf5, Buf6, Buf7, Buf8, Buf9, Buf10, Buf11, Buf12;
  orv_sClass_ChanAi AD0, AD1;
  orv_sClass_ChanAo DA0, DA1;
};

struct orv_sClass_GPIO {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tStatus Status;
};

struct orv_sClass_GPIO_Module {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tStatus Status;
  orv_tUInt32 ScanInterval;
};

// One-wire devices

struct orv_sClass_Maxim_DS18B20 {
  orv_sClass_BaseIOCard Super;
  orv_tStatus Status;
  orv_tUInt32 Family;
  orv_tUInt32 Resolution;
  orv_tUInt32 ScanInterval;
  orv_sClass_ChanAi ChAi;
};

struct orv_sClass_OneWire_AiDevice {
  orv_sClass_BaseIOCard Super;
  orv_tStatus Status;
  orv_tUInt32 Family;
  orv_tUInt32 Resolution;
  orv_tUInt32 ScanInterval;
  orv_tString256 DataFile;  ///< Every "%s" stands for the device's identity.
  orv_tString80 ValueSearchString;
  orv_tFloat32 ErrorValue;
  orv_sClass_ChanAi ChAi;
};

struct orv_sClass_OneWire_AoDevice {
  orv_sClass_BaseIOCard Super;
  orv_tStatus Status;
  orv_tUInt32 Family;
  orv_tUInt32 Resolution;
  orv_tUInt32 ScanInterval;
  orv_tString256 DataFile;  ///< Every "%s" stands for the device's identity.
  orv_tString80 Format;
  orv_tFloat32 ErrorValue;
  orv_sClass_ChanAo ChAo;
};

// Byte areas over SPI and UDP

enum orv_eSPI_ModeEnum : orv_tEnum {
  orv_eSPI_ModeEnum_Mode0 = 0,
  orv_eSPI_ModeEnum_Mode1 = 1,
  orv_eSPI_ModeEnum_Mode2 = 2,
  orv_eSPI_ModeEnum_Mode3 = 3,
};

struct orv_sClass_SPI_Slave {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tString32 Device;
  orv_eSPI_ModeEnum Mode;
  orv_tUInt32 BitsPerWord;
  orv_tBoolean LSB_First;
  orv_tUInt32 MaxSpeed;  ///< Hz; 0 leaves the device's own.
  orv_eByteOrderingEnum ByteOrdering;
  orv_eFloatRepEnum FloatRepresentation;
  orv_tStatus Status;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt32 InputAreaSize;
  orv_tUInt32 OutputAreaSize;
};

struct orv_sClass_UDP_IO {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tString40 Device;
  orv_tString40 RemoteHostName;
  orv_tString40 RemoteAddress;
  orv_tUInt16 RemotePort;
  orv_tUInt16 LocalPort;  ///< 0: whichever the system picks at the first send.
  orv_eByteOrderingEnum ByteOrdering;
  orv_eFloatRepEnum FloatRepresentation;
  orv_tUpDownEnum Link;
  orv_tFloat32 LinkTimeout;    ///< Seconds.
  orv_tFloat32 ReconnectTime;  ///< Seconds.
  orv_tStatus Status;
  orv_tUInt32 RX_Packets;
  orv_tUInt32 TX_Packets;
  orv_tBoolean EnableHeader;
  orv_tUInt16 MessageId[2];
  orv_tBoolean UseKeepAlive;
  orv_tFloat32 KeepAliveTime;
  orv_tInt32 KeepAliveDiff;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tUInt32 InputAreaSize;
  orv_tUInt32 OutputAreaSize;
};

// USB devices

struct orv_sClass_USB_Joystick {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tURL DataSheet;
  orv_tString40 Device;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tUInt32 ErrorCount;
  orv_tUInt32 ErrorSoftLimit;
  orv_tUInt32 ErrorHardLimit;
  orv_tStatus Status;
};

/// The results of the USB-IO library's calls.
enum orv_eMotionControl_StatusEnum : orv_tEnum {
  orv_eMotionControl_StatusEnum_Success = 0,
  orv_eMotionControl_StatusEnum_FindDevice = 1,
  orv_eMotionControl_StatusEnum_ConnectDevice = 2,
  orv_eMotionControl_StatusEnum_NotConnected = 8,
  orv_eMotionControl_StatusEnum_Write = 10,
  orv_eMotionControl_StatusEnum_WriteFind = 11,
  orv_eMotionControl_StatusEnum_Read = 12,
  orv_eMotionControl_StatusEnum_ReadTimeout = 13,
  orv_eMotionControl_StatusEnum_CommandReply = 14,
  orv_eMotionControl_StatusEnum_Command = 15,
  orv_eMotionControl_StatusEnum_Parameter = 16,
  orv_eMotionControl_StatusEnum_Function = 17,
  orv_eMotionControl_StatusEnum_NotActivated = 18,
  orv_eMotionControl_StatusEnum_Checksum = 19,
  orv_eMotionControl_StatusEnum_SPI = 21,
  orv_eMotionControl_StatusEnum_ADSwitch = 22,
  orv_eMotionControl_StatusEnum_Hardware = 23,
  orv_eMotionControl_StatusEnum_Unknown = 30,
};
using orv_tMotionControl_StatusEnum = orv_tEnum;

struct orv_sClass_MotionControl_USB {
  orv_tString80 Description;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tMotionControl_StatusEnum Status;
};

struct orv_sClass_MotionControl_USBIO {
  orv_sClass_BaseIOCard Super;
  orv_tMotionControl_StatusEnum Status;
  orv_tFloat32 WatchdogTime;  ///< Seconds; 0 for none.
};
