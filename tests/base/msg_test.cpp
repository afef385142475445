/*
 * Checks that status codes and message texts belong together, from the fixed numbers up to the
 * mapping of errno. The two helpers turn a code back into text, which the tables then compare with
 * the message definitions. Code values are pinned at compile time, the rest at run time.
 */
#include "base/msg.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/errh.h"

namespace {

std::string message(orv_tStatus sts, msg_mPart flags = msg_mPart_all) {
  char text[256];
  return msg_GetMessage(sts, flags, text, sizeof text);
}

std::string constant_name(orv_tStatus sts) {
  return message(sts, msg_mPart_facility) + "__" + message(sts, msg_mPart_name);
}

// Codes are stored and sent. The last row of a list pins the rows before it.
static_assert(QCOM__NOQ == 0x08118032 && IOM__UDP_UP == 0x088F8011 && HASH__SUCCESS == 0x086F8019);
static_assert(IO__TRV_NEXT == 0x088C821B && IO__SEARCHSTRING == 0x088C8292 && CSUP__SUCCESS == 0x08D38081);
static_assert(GDH__NODYNLOCOBJ == 0x086E821A && ERRNO__MEDIUMTYPE == 0x086684D2 && ORV__SRVSTARTUP == 0x08048050);

TEST(Messages, EveryCodeFindsItsOwnRow) {
  // The included list expands to one row per message, with #name giving the constant's name as
  // text. A code in the wrong facility would therefore be noticed as well.
  const struct {
    orv_tStatus sts;
    const char* name;
    const char* text;
  } rows[] = {
#define ORV_MESSAGE(name, facility, number, severity, text) {name, #name, text},
#include "base/messages/all.def"
#undef ORV_MESSAGE
  };

  for (const auto& row : rows) {
    EXPECT_EQ(constant_name(row.sts), row.name);
    EXPECT_EQ(message(row.sts, msg_mPart_text), row.text);
  }
}

TEST(Messages, FlagsChooseTheParts) {
  // Bit 1 selects the text, 2 the name, 4 the severity and 8 the facility, so 6 gives "E-NOQ". The
  // '%' appears when all four are chosen, and 16 puts ", " before a text that stands alone. An
  // unknown code still shows the severity in its low three bits.
  const struct {
    orv_tStatus sts;
    msg_mPart flags;
    const char* text;
  } cases[] = {
      {QCOM__NOQ, 15, "%QCOM-E-NOQ, queue does not exist"},
      {QCOM__NOQ, 14, "QCOM-E-NOQ"},
      {QCOM__NOQ, 11, "QCOM-NOQ, queue does not exist"},
      {QCOM__NOQ, 6, "E-NOQ"},
      {QCOM__NOQ, 3, "NOQ, queue does not exist"},
      {QCOM__NOQ, 17, ", queue does not exist"},
      {QCOM__NOQ, 0, ""},
      {QCOM__NOQ | 7, 4, "?"},
      {IO__ERRDEVICE, 15, "%IO-F-ERRDEVICE, device type '%s' number %d"},
      {0, 15, "%NONAME-W-NOMSG, Message number 00000000"},
      {-4094, 15, "%NONAME-E-NOMSG, Message number FFFFF002"},
      {0x086684DA, 14, "NONAME-E-NOMSG"},  // One past the last row.
      {0x08118001, 14, "NONAME-S-NOMSG"},  // Row 0.
  };
  for (const auto& c : cases) EXPECT_EQ(message(c.sts, c.flags), c.text);
}

TEST(Messages, AreCutToTheBuffer) {
  // Ten bytes hold nine characters and the terminator.
  char text[10];
  EXPECT_STREQ(errh_GetMsg(QCOM__NOQ, text, sizeof text), "%QCOM-E-N");
  EXPECT_STREQ(errh_GetText(QCOM__NOQ, text, sizeof text), "queue doe");
  EXPECT_STREQ(msg_GetMsg(QCOM__NOQ, text, 1), "");
}

TEST(ErrorNumbers, MapToTheErrorOfTheirName) {
  for (int number = 1; number <= 124; ++number) {
    const char* symbol = strerrorname_np(number);
    // Numbers without a name, such as 41 on Linux, are skipped here and tested below.
    if (symbol == nullptr) continue;

    EXPECT_EQ(message(errno_Status(number), 14), std::string("ERRNO-E-") + (symbol + 1));
  }
}

TEST(ErrorNumbers, WithoutAMessageStillFail) {
  // The low three bits are 2 in each of these, the severity E, so a number without a message still
  // counts as an error.
  EXPECT_EQ(errno_Status(41), 0x0866D002);
  EXPECT_EQ(errno_Status(58), 0x0867E002);
  EXPECT_EQ(errno_Status(125), 0x0867D002);
  EXPECT_EQ(errno_Status(-1), -4094);
}

TEST(ErrorNumbers, CountOnlyAfterAFailedCall) {
  // Left over from an earlier call: a result of 0 must ignore it, and -1 must use it.
  errno = ENOENT;
  EXPECT_EQ(errno_Pstatus(0), ERRNO__SUCCESS);
  EXPECT_EQ(errno_Pstatus(-1), ERRNO__NOENT);
  EXPECT_EQ(errno_ExitStatus(TIME__CLKCHANGE), 0);
  EXPECT_EQ(errno_ExitStatus(ERRNO__NOENT), ERRNO__NOENT);
}

}  // namespace
