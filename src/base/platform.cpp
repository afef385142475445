/*
 * Describes the platform the program is built for, and translates operating system codes into
 * names and directories. The format functions pack byte order and float type into one word, and
 * `co_GetOwnFormat` does so with the values of the same constant that `co_GetOwnPlatform` copies
 * out.
 */
#include "base/platform.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace {

constexpr co_sPlatform kOwnPlatform{co_eOS_Linux, co_eHW_x86_64, co_eBO_little, co_eFT_ieeeS};
// The byte order above is a fixed constant, so a big-endian build must stop here.
static_assert(std::endian::native == std::endian::little);

struct PlatformNames {
  orv_mOpSys opsys;
  const char* name;
  const char* directory;
};

constexpr PlatformNames kPlatformNames[] = {
    {orv_mOpSys_PPC_LINUX, "ppc_linux", "os_linux/hw_ppc"},
    {orv_mOpSys_X86_LINUX, "x86_linux", "os_linux/hw_x86"},
    {orv_mOpSys_X86_64_LINUX, "x86_64_linux", "os_linux/hw_x86_64"},
    {orv_mOpSys_X86_64_MACOS, "x86_64_macos", "os_macos/hw_x86_64"},
    {orv_mOpSys_ARM_LINUX, "arm_linux", "os_linux/hw_arm"},
    {orv_mOpSys_X86_64_FREEBSD, "x86_64_freebsd", "os_freebsd/hw_x86_64"},
    {orv_mOpSys_X86_64_OPENBSD, "x86_64_openbsd", "os_openbsd/hw_x86_64"},
    {orv_mOpSys_X86_CYGWIN, "x86_cygwin", "os_cygwin/hw_x86"},
    {orv_mOpSys_ARM64_LINUX, "arm64_linux", "os_linux/hw_arm64"},
};

// Matches the whole value, so several bits combined find nothing. An unlisted code gives empty
// strings, never null.
PlatformNames names_of(orv_mOpSys opsys) {
  const auto* found = std::ranges::find(kPlatformNames, opsys, &PlatformNames::opsys);
  return found != std::end(kPlatformNames) ? *found : PlatformNames{opsys, "", ""};
}

// Shifts `value` up to the lowest set bit of `mask` and drops what does not fit: 3 under mask 0xF0
// gives 0x30. The mask must not be 0.
constexpr co_mFormat in_field(co_mFormat mask, orv_tUInt32 value) { return (value << std::countr_zero(mask)) & mask; }

}  // namespace

co_sPlatform* co_GetOwnPlatform(co_sPlatform* platform) {
  *platform = kOwnPlatform;
  return platform;
}

co_mFormat* co_GetOwnFormat(co_mFormat* format) { return co_SetFormat(format, kOwnPlatform.bo, kOwnPlatform.ft); }

// Replaces the whole word; nothing of the old `*format` is kept.
co_mFormat* co_SetFormat(co_mFormat* format, co_eBO bo, co_eFT ft) {
  *format = in_field(co_mFormat_bo, bo) | in_field(co_mFormat_ct, 1) | in_field(co_mFormat_ft, ft);
  return format;
}

const char* cdh_OpSysToStr(orv_mOpSys opsys) { return names_of(opsys).name; }

const char* cdh_OpSysToDirStr(orv_mOpSys opsys) { return names_of(opsys).directory; }
