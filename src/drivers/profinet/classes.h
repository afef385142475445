// The identities and bodies of the PROFINET classes: a controller (agent), its devices (racks) and their modules
// (cards).
#pragma once

#include "classes/channels.h"
#include "classes/plc.h"
#include "drivers/enumerations.h"

inline constexpr orv_tCid orv_eClass_PnModule = 0xfa070088;
inline constexpr orv_tCid orv_eClass_PnControllerSoftingPNAK = 0xfa077908;
inline constexpr orv_tCid orv_eClass_PnDevice = 0xfa077910;
inline constexpr orv_tCid orv_eClass_PnAlarm = 0xfa077918;
inline constexpr orv_tCid orv_eClass_PnWriteReq = 0xfa077920;

struct orv_sClass_PnControllerSoftingPNAK {
  orv_tString80 Description;
  orv_tString40 EthernetDevice;  ///< The network interface, such as "eth0".
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tStatus Status;
};

/// A device's last alarm.
struct orv_sClass_PnAlarm {
  orv_tUInt16 Type;
  orv_tUInt16 Prio;
  orv_tUInt16 Remaining;
  orv_tUInt32 SlotNumber;
  orv_tUInt32 SubslotNumber;
  orv_tUInt32 ModuleIdentNumber;
  orv_tUInt32 SubmoduleIdentNumber;
  orv_tUInt16 Specifier;
  orv_tUInt16 ManuSpecLength;  ///< As the device sent it, which may be more than `Data` holds.
  orv_tUInt8 Data[200];
};

/// A parameter record that the user wants written to a submodule.
struct orv_sClass_PnWriteReq {
  orv_tUInt32 Api;
  orv_tUInt16 SlotNumber;
  orv_tUInt16 SubslotNumber;
  orv_tUInt16 Index;
  orv_tUInt16 Length;
  orv_tUInt8 Data[256];
  orv_tBoolean SendReq;  ///< Set last, by the user; cleared by the controller.
};

struct orv_sClass_PnDevice {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tURL DataSheet;
  orv_tString80 GSDMLfile;
  orv_tStatus Status;
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_ePbStallAction StallAction;
  orv_tFloat32 StartupTime;  ///< Seconds during which no errors are counted.
  orv_tUInt16 ErrorCount;
  orv_tUInt16 ErrorSoftLimit;
  orv_tUInt16 ErrorHardLimit;
  orv_tUInt32 State;  ///< The stack's number for it.

  // How the device differs from its configuration, and the first module that does.
  orv_tUInt16 NoDiffModules;
  orv_tUInt16 ErrSlotNumber;
  orv_tUInt32 ErrModuleState;
  orv_tUInt16 PhysIdentNumber;  ///< The low half of the ident number of the module that is really there.

  orv_eByteOrderingEnum ByteOrdering;
  orv_eFloatRepEnum FloatRepresentation;
  orv_sClass_PnAlarm Alarm;
  orv_sClass_PnWriteReq WriteReq;
};

struct orv_sClass_PnModule {
  orv_tString80 Description;
  orv_tString80 Specification;
  orv_tString80 ModuleName;
  orv_tUInt32 Slot;  ///< For the reader only: the order of the cards decides where their channels lie.
  orv_tIoProcessMask Process;
  orv_tOid ThreadObject;
  orv_tStatus Status;
  orv_tURL DataSheet;
};
