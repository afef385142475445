// What a node runs on, which decides whether data that it exchanges with another node must be converted.
#pragma once

#include "base/types.h"

// In each of the four enumerations 0 means not set.

enum co_eOS : orv_tInt32 {
  co_eOS__ = 0,
  co_eOS_Lynx = 1,
  co_eOS_WNT = 2,
  co_eOS_W95 = 3,
  co_eOS_Amiga = 4,
  co_eOS_Linux = 5,
  co_eOS_MacOS = 6,
  co_eOS_FreeBSD = 7,
  co_eOS_OpenBSD = 8,
  co_eOS_Cygwin = 9,
};

enum co_eHW : orv_tInt32 {
  co_eHW__ = 0,
  co_eHW_x86 = 1,
  co_eHW_68k = 2,
  co_eHW_PPC = 3,
  co_eHW_x86_64 = 4,
  co_eHW_ARM = 5,
};

/// Byte order.
enum co_eBO : orv_tInt32 {
  co_eBO__ = 0,
  co_eBO_big = 1,
  co_eBO_little = 2,
  co_eBO_middle = 3,
};

/// Floating-point format.
enum co_eFT : orv_tInt32 {
  co_eFT__ = 0,
  co_eFT_ieeeS = 1,
  co_eFT_ieeeT = 2,
  co_eFT_ieeeK = 3,
};

struct co_sPlatform {
  co_eOS os;
  co_eHW hw;
  co_eBO bo;
  co_eFT ft;
};
static_assert(sizeof(co_sPlatform) == 16);

/// The format of data in one word; the constants mask its fields.
using co_mFormat = orv_tBitMask;
inline constexpr co_mFormat co_mFormat_bo = 0x0000000F;  ///< A `co_eBO`.
inline constexpr co_mFormat co_mFormat_ct = 0x000000F0;  ///< The character type: always 1.
inline constexpr co_mFormat co_mFormat_ft = 0x0000FF00;  ///< A `co_eFT`.
inline constexpr co_mFormat co_mFormat_reserved1 = 0x00FF0000;
inline constexpr co_mFormat co_mFormat_reserved2 = 0xFF000000;

/// Each fills and returns its first argument.
co_sPlatform* co_GetOwnPlatform(co_sPlatform* platform);
co_mFormat* co_GetOwnFormat(co_mFormat* format);
co_mFormat* co_SetFormat(co_mFormat* format, co_eBO bo, co_eFT ft);

/// The platforms that a node can be built for. The first and the last constant bound the set.
using orv_mOpSys = orv_tBitMask;
inline constexpr orv_mOpSys orv_mOpSys__ = 0;
inline constexpr orv_mOpSys orv_mOpSys_CustomBuild = 1U << 0;
inline constexpr orv_mOpSys orv_mOpSys_PPC_LINUX = 1U << 5;
inline constexpr orv_mOpSys orv_mOpSys_X86_LINUX = 1U << 6;
inline constexpr orv_mOpSys orv_mOpSys_X86_64_LINUX = 1U << 7;
inline constexpr orv_mOpSys orv_mOpSys_X86_64_MACOS = 1U << 8;
inline constexpr orv_mOpSys orv_mOpSys_ARM_LINUX = 1U << 9;
inline constexpr orv_mOpSys orv_mOpSys_X86_64_FREEBSD = 1U << 10;
inline constexpr orv_mOpSys orv_mOpSys_X86_64_OPENBSD = 1U << 11;
inline constexpr orv_mOpSys orv_mOpSys_X86_CYGWIN = 1U << 12;
inline constexpr orv_mOpSys orv_mOpSys_X86_64_CYGWIN = 1U << 13;
inline constexpr orv_mOpSys orv_mOpSys_ARM64_LINUX = 1U << 14;
inline constexpr orv_mOpSys orv_mOpSys_ = 1U << 15;

/// The name ("x86_64_linux") and the directory ("os_linux/hw_x86_64") of one platform; empty if it has none.
const char* cdh_OpSysToStr(orv_mOpSys opsys);
const char* cdh_OpSysToDirStr(orv_mOpSys opsys);
