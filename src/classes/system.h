// The bodies of the classes that the database itself is made of.
#pragma once

#include "base/types.h"

/// A pointer attribute as a body holds it: a reference into the real-time pool, the same in every process, or 0.
/// `gdh_TranslateRtdbPointer` turns it into an address.
using orv_tRtdbRef = orv_tUInt64;

/// The body of a volume object. All kinds of volume have the same.
struct orv_sClassVolume {
  orv_tString80 Description;
  orv_tTime RtCreTime;
  orv_tUInt8 Filler[112];
};

union orv_uVolume {
  orv_sClassVolume ClassVolume;
};
static_assert(sizeof(orv_uVolume) == 208 && offsetof(orv_sClassVolume, RtCreTime) == 80);

struct orv_sPlantHier {
  orv_tString80 Description;
};

struct orv_sNodeHier {
  orv_tString80 Description;
};

/// Stands for an object of another volume.
struct orv_sMountObject {
  orv_tString80 Description;
  orv_tOid Object;
};

/// Stands for an object that is created at run time, and so is known only by name.
struct orv_s_MountDynObject {
  orv_tString80 Description;
  orv_tString256 Object;
};
static_assert(offsetof(orv_s_MountDynObject, Object) == 80);

/// The body of a type's definition object.
struct orv_sType {
  orv_tTid Type;  ///< The base type.
};

/// One value of an enumeration type.
struct orv_sValue {
  orv_tString80 Text;
  orv_tPgmName PgmName;
  orv_tInt32 Value;
};

/// One bit of a mask type.
struct orv_sBit {
  orv_tString80 Text;
  orv_tPgmName PgmName;
  orv_tUInt32 Value;
};
static_assert(sizeof(orv_sValue) == 116 && sizeof(orv_sBit) == 116);

/// Binds one action of an I/O class to a driver's function.
struct orv_sMethod {
  orv_tString80 MethodName;  ///< The row of a method table, "-", and the entry in that row.
  orv_tString40 MethodArguments[5];
};
static_assert(sizeof(orv_sMethod) == 280);

struct orv_sSecurity {
  orv_tMask DefaultWebPriv;
  orv_tMask DefaultZvqPriv;
  orv_tBoolean ZvqUseOpsysUser;
  orv_tString80 WebSystemGroup;
};

/// A node's role towards its twin.
enum orv_eRedundancyState : orv_tEnum {
  orv_eRedundancyState_Off = 0,
  orv_eRedundancyState_Passive = 1,
  orv_eRedundancyState_Active = 2,
  orv_eRedundancyState_Init = 3,
};

/// What an emergency break does, besides stopping the node's I/O.
enum orv_eEmergBreakSelect : orv_tUInt32 {
  orv_eEmergBreakSelect_No = 0,
  orv_eEmergBreakSelect_Reboot = 1,
  orv_eEmergBreakSelect_FixedOutput = 2,
  orv_eEmergBreakSelect_StopIO = 3,
};

/// A process has the slot of its application index, less one.
inline constexpr int orv_cProcessSlots = 110;

struct orv_sNode {
  orv_tString80 Description;
  orv_tTime SystemTime;      ///< Written by every scan.
  orv_tTime CurrentVersion;  ///< Of the loaded PLC program.
  orv_tStatus SystemStatus;
  orv_tUInt32 Restarts;
  orv_tBoolean EmergBreakTrue;
  orv_eEmergBreakSelect EmergBreakSelect;
  orv_eRedundancyState RedundancyState;
  orv_tStatus ProcStatus[orv_cProcessSlots];
  orv_tOid ProcObject[orv_cProcessSlots];
  orv_tTime ProcTimeStamp[orv_cProcessSlots];  ///< When each process has promised its next sign of life.
};
