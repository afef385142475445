/*
 * Checks the packing of the format word and the names of platforms, where a mask without a name
 * gives an empty string.
 */
#include "base/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(Platform, PacksTheFormatWord) {
  // Starts with all bits set, so that any left over would show.
  co_mFormat format = ~0U;
  EXPECT_EQ(*co_GetOwnFormat(&format), 0x0112U);
  EXPECT_EQ(*co_SetFormat(&format, co_eBO{0xF1}, co_eFT_ieeeT), 0x0211U);
}

TEST(Platform, NamesSinglePlatformsOnly) {
  EXPECT_STREQ(cdh_OpSysToStr(128), "x86_64_linux");
  EXPECT_STREQ(cdh_OpSysToDirStr(16384), "os_linux/hw_arm64");
  EXPECT_STREQ(cdh_OpSysToStr(orv_mOpSys_X86_64_CYGWIN), "");
  EXPECT_STREQ(cdh_OpSysToDirStr(64 | 128), "");
}

}  // namespace
