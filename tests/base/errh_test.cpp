/*
 * Checks the log from the formatting of one line up to what reaches the message queue or standard
 * output. The format tests look at the text after the fixed header, and the log tests compare
 * captured lines. The queue tests create a queue named after the bus, log from a child process and
 * then read the messages back in the parent. A queue that is to be used must exist before the
 * child first logs.
 */
#include "base/errh.h"

#include <fcntl.h>
#include <mqueue.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include <gmock/gmock.h>

#include "base/bugcheck.h"
#include "base/descriptor.h"
#include "tests/base/time_zone.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"
#include "tests/support/isolated_test.h"
#include "tests/support/log_capture.h"

namespace {

using namespace std::string_literals;
using namespace test;
using namespace testing;

// A letter and a space take 2 characters, the padded name 16, the process number with its spaces
// 10 and the time stamp 21, which makes 49.
constexpr std::size_t kHeader = 49;

template <class... Arguments>
std::string formatted(const char* format, Arguments... arguments) {
  // Keeps the formatter away from a real queue, should it report something itself.
  const LogCapture no_queue_wanted;
  orv::LogLine line;
  return errh_Message(line, 'I', format, arguments...) + kHeader;
}

TEST(LogFormat, ConvertsTexts) {
  // Precision 2 cuts "abc" to "ab" and width 5 then pads it to "   ab". A null text is printed as
  // <NULL>.
  EXPECT_EQ(formatted("%5.2s|%-5s|%s|%.s|", "abc", "abc", nullptr, "abc"), "   ab|abc  |<NULL>||");
  EXPECT_EQ(formatted("%c%3c%-3c|", 'a', 'b', 'c'), "a  bc  |");
  // A negative width aligns left. A negative precision gives an empty text here, whereas printf in
  // C would ignore it.
  EXPECT_EQ(formatted("%*s|%.*s|%.*s|", -3, "a", 2, "abc", -1, "abc"), "a  |ab||");
  // The indent of two spaces follows a line break in the format, not one inside an argument.
  EXPECT_EQ(formatted("first\n%s", "second\nthird"), "first\n  second\nthird");
  EXPECT_EQ(formatted("%5.3m!", QCOM__NOQ), "%QCOM-E-NOQ, queue does not exist!");
}

TEST(LogFormat, ConvertsTheLow32BitsOfNumbers) {
  EXPECT_EQ(formatted("%d %i %u %hd", INT_MIN, 0, -1, 70000), "-2147483648 0 4294967295 70000");
  EXPECT_EQ(formatted("%4d|%-4d|%-04d|%+d|% d|%+u", -7, 7, 7, 7, 7, 7), "  -7|7   |7   |+7| 7|7");
  // Zero padding holds even with a precision, so -5 fills all eight places; C would ignore the 0
  // flag here.
  EXPECT_EQ(formatted("%08.3d|%6.3d", -5, 5), "-0000005|   005");
  EXPECT_EQ(formatted("%x %#x %#06X %o %#o %#x", 255, 255, 255, 8, 8, 0), "ff 0xff 0X00FF 10 010 0x0");
  // 4294967297 is 2^32 + 1, so its low 32 bits are 1. Without a width, a pointer is filled with
  // zeros to 16 digits.
  EXPECT_EQ(formatted("%ld %p %4p", 4294967297, 0x1122334455667788, 0xABUL), "1 0000000055667788   ab");
}

// The unknown %f takes no argument, so the 5 is still there for %d.
TEST(LogFormat, CopiesWhatItDoesNotKnow) { EXPECT_EQ(formatted("%f %d 100%% %", 5), "%f 5 100% %"); }

TEST(LogFormat, StoresTheLengthSoFar) {
  // The second element must stay -1, which shows that %n writes 32 bits; %ln has to overwrite all
  // 64 bits of `wide`.
  std::int32_t narrow[] = {-1, -1};
  std::int64_t wide = -1;
  formatted("abc%nde%ln", narrow, &wide);
  EXPECT_THAT(narrow, ElementsAre(3, -1));
  EXPECT_EQ(wide, 5);
}

TEST(LogFormat, CutsALongLine) {
  // A line ends at 999 characters, header included, so 950 remain for the text. The widths below
  // cannot be held or negated as an int, yet they too just fill the line.
  const std::string text(5000, 'x');
  EXPECT_EQ(formatted("%s%d%m\n", text.c_str(), 1, QCOM__NOQ), std::string(999 - kHeader, 'x'));
  EXPECT_EQ(formatted("%99999999999999999999d%*s", 1, INT_MIN, "a"), std::string(999 - kHeader, ' '));
}

TEST(Log, EachCallHasItsLetterAndKeepsErrno) {
  const LogCapture log;
  orv::LogLine line;
  errno = EPIPE;

  errh_Success("%d", 1);
  errh_Info("%d", 2);
  errh_Warning("%d", 3);
  errh_Error("%d", 4);
  errh_Fatal("%d", 5);
  EXPECT_STREQ(errh_Log(line, 'W', "%d", 6) + kHeader, "6");
  // Formats without logging, so 7 is absent from the captured lines.
  errh_Message(line, 'W', "%d", 7);

  EXPECT_EQ(errno, EPIPE);
  EXPECT_THAT(log.lines(), ElementsAre("S 1", "I 2", "W 3", "E 4", "F 5", "W 6"));
}

TEST(Log, RanksSeverities) {
  // Each status stands at the index of its expected rank. The low three bits hold the severity, so
  // setting all of them gives 7, which is no severity.
  const orv_tStatus rising[] = {0, GDH__SUCCESS, ORV__SRUN, ORV__SRVSTARTUP, QCOM__NOQ, ORV__SRVTERM};
  for (int rank = 0; rank <= 5; ++rank) EXPECT_EQ(errh_Severity(rising[rank]), rank);
  EXPECT_EQ(errh_Severity(QCOM__NOQ | 7), errh_eSeverity_Null);
}

TEST(Log, FillsAMessageFromRecordsThatNeedNotSuitIt) {
  const LogCapture log;
  // The records fill '%s' and '%d' in order, and a message record adds a line of its own. A
  // missing record or one of the wrong type leaves <NULL> or 0.
  errh_CErrLog(IO__ERRDEVICE, errh_ErrArgAF("Di"), errh_ErrArgL(3), errh_ErrArgMsg(QCOM__TMO), nullptr);
  errh_CErrLog(IO__ERRDEVICE, nullptr);
  errh_CErrLog(IO__ERRDEVICE, errh_ErrArgL(3), errh_ErrArgAF("Di"), nullptr);

  EXPECT_THAT(log.lines(), ElementsAre("F IO-ERRDEVICE, device type 'Di' number 3\n  %QCOM-E-TMO, time out",
                                       "F IO-ERRDEVICE, device type '<NULL>' number 0",
                                       "F IO-ERRDEVICE, device type '<NULL>' number 0"));
}

TEST(Log, UsesAtMost24Records) {
  const LogCapture log;
  // Expands to 30 message records in one call; each one used adds one line break.
  const auto log_statuses = []<std::size_t... Index>(std::index_sequence<Index...>) {
    errh_CErrLog(QCOM__NOQ, ((void)Index, errh_ErrArgMsg(QCOM__TMO))..., nullptr);
  };
  log_statuses(std::make_index_sequence<30>());

  EXPECT_THAT(log.lines(), ElementsAre(Contains('\n').Times(24)));
}

/// The queue opens once in a process, so each test logs from a child.
class LogQueue : public IsolatedTest {
 protected:
  static constexpr int kDepth = 5;

  void create_queue() {
    mq_attr attributes{.mq_maxmsg = kDepth, .mq_msgsize = 280};
    queue_.reset(mq_open(("/orvlogqueue_" + bus_id()).c_str(), O_RDONLY | O_CREAT | O_NONBLOCK, 0600, &attributes));
    ASSERT_TRUE(queue_);
  }

  /// Empty when there is no message.
  std::string receive() {
    // mq_receive fails if the buffer is smaller than the queue's mq_msgsize.
    char bytes[280];
    unsigned priority = 0;
    const ssize_t size = mq_receive(queue_.get(), bytes, sizeof bytes, &priority);
    if (size < 0) return "";

    EXPECT_EQ(priority, 32767U);
    return {bytes, bytes + size};
  }

 private:
  orv::Descriptor queue_;
};

TEST_F(LogQueue, CarriesLinesAndStatusesInTheReadersFormat) {
  create_queue();
  const TimeZone zone(kBerlin);
  FakeClock clock;
  // This is 03:47:26 UTC, an hour later in Berlin in winter. The fraction is cut to .13, not
  // rounded to .14.
  clock.set_wall({1797824846, 139'999'999});

  ChildProcess child([] {
    errh_Init("orv_plc", errh_eAnix_plc);
    errh_Info("value %d", 5);
    errh_SetAnix(errh_eAnix_plc2);
    errh_SetStatus(ORV__SRVSTARTUP);
    errh_SetName("a_name_of_20_letters");
    errh_Error("%s", std::string(300, 'x').c_str());
    errh_Init("", errh_eNAnix);
    errh_CErrLog(QCOM__TMO, nullptr);
  });
  ASSERT_EQ(child.wait(), 0);

  char pid[16];
  std::snprintf(pid, sizeof pid, " %8d ", child.pid());
  const std::string stamp = pid + "26-12-21 04:47:26.13 "s;
  // Four 32-bit numbers come first: 1 for a line or 2 for a status, a zero, the status, and the
  // sender's index. A line adds its severity letter and then the text with its header. The s
  // suffix keeps the zero bytes in the expected string.
  EXPECT_EQ(receive(), "\1\0\0\0\0\0\0\0\0\0\0\0\x11\0\0\0II orv_plc         "s + stamp + "value 5");
  EXPECT_EQ(receive(), "\2\0\0\0\0\0\0\0\x50\x80\x04\x08\x2A\0\0\0"s);
  EXPECT_EQ(receive(), "\1\0\0\0\0\0\0\0\0\0\0\0\x2A\0\0\0EE a_name_of_20_le "s + stamp + std::string(189, 'x'));
  EXPECT_EQ(receive(), "\1\0\0\0\0\0\0\0\xDA\x80\x11\x08\0\0\0\0EE Unknown name    "s + stamp + "QCOM-TMO, time out");
  EXPECT_EQ(child.output(), "");
}

TEST_F(LogQueue, WhenFullLosesLinesAndSaysSoOnce) {
  create_queue();
  const Outcome outcome = run_in_child([] {
    for (int i = 0; i < 3 * kDepth; ++i) errh_Info("line %d", i);
  });

  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "mq_send: Resource temporarily unavailable\n");
  // The oldest lines stay in the queue and the later ones are lost.
  EXPECT_THAT(receive(), EndsWith("line 0"));
}

TEST_F(LogQueue, WhenMissingLeavesLinesToStandardOutput) {
  const struct {
    std::string bus;
    const char* reason;
  } cases[] = {{bus_id(), "No such file or directory"}, {std::string(300, '9'), "File name too long"}};

  for (const auto& c : cases) {
    const standin::ScopedVariable bus("ORV_BUS_ID", c.bus.c_str());
    const Outcome outcome = run_in_child([] {
      errh_Warning("first");
      errh_SetStatus(ORV__SRUN);
      errh_Init("orv_plc", errh_eAnix_plc);
      errh_Info("second");
    });
    EXPECT_THAT(outcome.output,
                MatchesRegex("E Unknown name .{34}Open messageQ, mq_open\\(/orvlogqueue_" + c.bus + "\\)\n  " +
                             c.reason + "\nW Unknown name .{34}first\nI orv_plc .{39}second\n"));
  }
}

TEST_F(LogQueue, GetsOnlyStatusesAndMessagesFromAnInteractiveProcess) {
  create_queue();
  const Outcome outcome = run_in_child([] {
    errh_Interactive();
    errh_Info("value %d", 5);
    errh_SetStatus(ORV__SRUN);
    errh_CErrLog(QCOM__TMO, nullptr);
  });

  EXPECT_EQ(outcome.output, "I value 5\n");
  // A status message is just the four numbers, 16 bytes without text.
  EXPECT_THAT(receive(), SizeIs(16));
  EXPECT_THAT(receive(), EndsWith("QCOM-TMO, time out"));
  EXPECT_EQ(receive(), "");
}

TEST(Bugcheck, LogsAndExitsWithTheStatus) {
  const LogCapture log;
  const Outcome outcome = run_in_child([] { orv::Module{"rt_qdb"}.bugcheck(QCOM__NOQ, "no queue", 12); });

  // The exit code keeps the low byte of the status: 0x08118032 gives 0x32.
  EXPECT_EQ(outcome.exit_code, 0x32);
  EXPECT_EQ(outcome.output,
            "F orv bugcheck: <no queue>, in file rt_qdb, at line 12\n  %QCOM-E-NOQ, queue does not exist\n");
}

}  // namespace
