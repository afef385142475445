/*
 * Checks that a reader of the log queue hands on what other processes write, in their order, and
 * removes the queue when it goes. Children do the logging, lower limits or remove queues, so none
 * of that is done by the test's own process. Reader and writers meet through the queue's name
 * alone, which is why the last test asks whether the name still leads to the queue being read.
 */
#include "standin/log_reader.h"

#include <fcntl.h>
#include <mqueue.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <atomic>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>

#include "tests/support/child_process.h"
#include "tests/support/isolated_test.h"
#include "tests/support/wait.h"

namespace {

using namespace testing;
using LogReader = test::IsolatedTest;

TEST_F(LogReader, HandsOnWhatAnotherProcessLogsAndRemovesTheQueue) {
  std::vector<standin::LogMessage> messages;
  // The callback runs while the test thread polls, so the count is atomic and goes up only after
  // the push. The vector itself is read once the reader has gone.
  std::atomic<int> count = 0;
  {
    const standin::LogReader reader([&](const standin::LogMessage& message) {
      messages.push_back(message);
      ++count;
    });
    test::run_in_child([] {
      errh_Init("orv_plc", errh_eAnix_plc1);
      errh_Warning("%s", std::string(300, 'x').c_str());
      errh_Info("short");
      errh_SetStatus(ORV__SRUN);
    });
    ASSERT_TRUE(test::eventually([&] { return count == 3; }));
  }

  // The 300 x's arrive cut to 238 characters; a status comes with its code, a severity of 0 and no
  // text.
  EXPECT_THAT(messages, ElementsAre(FieldsAre(errh_eMsgType_Log, 0, errh_eAnix_plc1, 'W', SizeIs(238)),
                                    Property(&standin::LogMessage::text, "short"),
                                    FieldsAre(errh_eMsgType_Status, ORV__SRUN, errh_eAnix_plc1, 0, "")));
  EXPECT_EQ(mq_open(orv::log_queue_name().c_str(), O_WRONLY), -1);
}

TEST_F(LogReader, SaysWhatLeftNoRoomForItsQueue) {
  // The limit is set in a child, as it would stay with the process.
  const test::Outcome outcome = test::run_in_child([] {
    const rlimit no_bytes{0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_MSGQUEUE, &no_bytes), 0);
    EXPECT_THAT([] { const standin::LogReader reader([](const standin::LogMessage&) {}); },
                ThrowsMessage<std::system_error>(HasSubstr("(ulimit -q, or descriptors): Too many open files")));
  });
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

TEST_F(LogReader, ReadsTheQueueUnderItsNameThoughUnheldOnesAreRemovedMeanwhile) {
  // Other nodes' starts remove the queues that nobody holds, which a new one is until its reader locks it. The moment
  // is short: it takes many attempts to meet it.
  std::vector<test::ChildProcess> removers;
  for (int remover = 0; remover < 2; ++remover) {
    removers.emplace_back([] {
      std::puts("removing");
      std::fflush(stdout);
      for (;;) standin::remove_unheld_log_queue();
    });
    ASSERT_TRUE(removers.back().prints("removing")) << removers.back().output();
  }
  for (int attempt = 0; attempt < 10000; ++attempt) {
    try {
      const standin::LogReader reader([](const standin::LogMessage&) {});
      const orv::Descriptor named(mq_open(orv::log_queue_name().c_str(), O_WRONLY | O_NONBLOCK));
      ASSERT_TRUE(named) << "no writer finds the queue of attempt " << attempt;
      // The reader keeps its queue locked, so a lock obtained here would mean that the name leads
      // to another queue.
      EXPECT_NE(flock(named.get(), LOCK_EX | LOCK_NB), 0)
          << "the queue of attempt " << attempt << " is not the one read";
    } catch (const standin::BusTaken&) {
      // The remover held the new queue's lock for a moment.
    }
  }
}

}  // namespace
