/*
 * Sets and clears the flags of an event queue and checks who is woken by that and what is sent. A
 * waiter names two queues: it sleeps on its own queue, `waiting`, and watches the flags of
 * `events`. Anything that arrives in the first can therefore end a wait for the second. Tests with
 * a sleeping waiter first make sure that it sleeps, as a signal given earlier would not test the
 * wake-up.
 */
#include <unistd.h>

#include <cstring>

#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using testing::FieldsAre;

class EventFlags : public MessagingTest {
 protected:
  struct Waited {
    bool ended;
    orv_tStatus sts;
    int flags;
  };

  // The flags start at -1, which no test expects. A failed wait that gives 0 has therefore written
  // the value itself.
  Waited wait_for_any(int mask, int tmo) const {
    Waited waited{.flags = -1};
    waited.ended = qcom_WaitOr(&waited.sts, &waiting, &events, mask, tmo, &waited.flags);
    return waited;
  }

  const qcom_sQid events = make_queue(qcom_eQtype_event);
  const qcom_sQid waiting = make_queue();
};

TEST_F(EventFlags, StaySetUntilTheyAreCleared) {
  qcom_SignalOr(nullptr, &events, 0x204);
  qcom_SignalOr(nullptr, &events, 0x10);
  EXPECT_TRUE(qcom_WaitAnd(nullptr, &waiting, &events, 0x14, 0));
  // The flags are now 0x204 | 0x10 = 0x214. Of the mask 0x240 only 0x200 is set, and only that is
  // reported.
  EXPECT_THAT(wait_for_any(0x240, 0), FieldsAre(true, QCOM__SUCCESS, 0x200));

  // `qcom_SignalAnd` keeps the flags in its mask, so the complement clears one: 0x214 & ~0x4 =
  // 0x210.
  qcom_SignalAnd(nullptr, &events, ~0x4);
  EXPECT_EQ(qcom_EventMask(nullptr, &events), 0x210U);
  // A look without waiting that finds too little returns false but still reports success. Only a
  // wait that has run out gives `QCOM__TMO`.
  EXPECT_REFUSED(qcom_WaitAnd(&sts, &waiting, &events, 0x14, 0), QCOM__SUCCESS);
  EXPECT_THAT(wait_for_any(0x4, 0), FieldsAre(false, QCOM__SUCCESS, 0));
  EXPECT_THAT(wait_for_any(0x4, 10), FieldsAre(false, QCOM__TMO, 0));

  EXPECT_REFUSED(qcom_SignalOr(&sts, &kNoSuchQueue, 1), QCOM__NOQ);
  EXPECT_REFUSED(qcom_WaitAnd(&sts, &events, &events, 0x10, 0), QCOM__NOTOWNED);
}

TEST_F(EventFlags, WakeEachWaiterWhenItsOwnConditionHolds) {
  // The index is fixed so that both processes know it before the peer has created the queue.
  // Automatic indexes skip 100 to 199 and cannot collide with it.
  const qcom_sQid for_all{150, 0};
  ChildProcess all = start_peer([&] {
    qcom_sQid own = for_all;
    qcom_CreateQ(nullptr, &own, nullptr, "all");
    EXPECT_TRUE(qcom_WaitAnd(nullptr, &own, &events, 0x14, qcom_cTmoEternal));
    EXPECT_EQ(qcom_EventMask(nullptr, &events), 0x15U);
  });
  auto any = in_thread([&] { return wait_for_any(0x14, kLongWait); });
  ASSERT_TRUE(gets_a_sleeper(for_all) && gets_a_sleeper(waiting));

  // 0x1 is in neither mask, so both waiters have to go on sleeping.
  qcom_SignalOr(nullptr, &events, 0x1);
  ASSERT_TRUE(gets_a_sleeper(waiting));

  // 0x5 & 0x14 = 0x4 is enough for the waiter for any flag, but the one for all still lacks 0x10.
  qcom_SignalOr(nullptr, &events, 0x4);
  EXPECT_THAT(any.get(), FieldsAre(true, QCOM__SUCCESS, 0x4));
  ASSERT_TRUE(gets_a_sleeper(for_all));

  qcom_SignalOr(nullptr, &events, 0x10);
  EXPECT_EQ(all.wait(), 0) << all.output();
}

TEST_F(EventFlags, AreNoLongerAwaitedOnceAMessageArrives) {
  auto waiter = in_thread([&] { return wait_for_any(0x1, kLongWait); });
  ASSERT_TRUE(gets_a_sleeper(waiting));
  send(waiting, "knock");

  // The wait succeeds with no flags, which tells the caller to look into its own queue. The
  // message is still there to be read.
  EXPECT_THAT(waiter.get(), FieldsAre(true, QCOM__SUCCESS, 0));
  EXPECT_EQ(receive(waiting).text, "knock");
}

TEST_F(EventFlags, AreNotReadFromAQueueThatWasDeletedDuringTheWait) {
  auto waiter = in_thread([&] { return wait_for_any(0x1, kLongWait); });
  ASSERT_TRUE(gets_a_sleeper(waiting));
  qcom_DeleteQ(nullptr, &events);
  // The message wakes the waiter, which then has to find out that `events` is gone.
  send(waiting, "knock");

  EXPECT_THAT(waiter.get(), FieldsAre(false, QCOM__NOQ, 0));
}

TEST_F(EventFlags, AreSentToBoundQueuesAtEverySignal) {
  const qcom_sQid listener = subscribe(events);
  qcom_SignalOr(nullptr, &events, 0x6);
  qcom_SignalOr(nullptr, &events, 0x2);
  qcom_SignalAnd(nullptr, &events, 0x4);

  // The second signal changes nothing, 0x6 | 0x2 = 0x6, and is sent all the same. The last one
  // leaves 0x6 & 0x4 = 0x4.
  for (const int mask : {0x6, 0x6, 0x4}) {
    const Received received = receive(listener);
    EXPECT_EQ(received.get.type, (qcom_sType{qcom_eBtype_event, qcom_eStype{events.qix}}));
    EXPECT_EQ(received.get.receiver, (qcom_sQid{events.qix, 0}));

    qcom_sEvent body;
    ASSERT_EQ(received.text.size(), sizeof body);
    std::memcpy(&body, received.text.data(), sizeof body);
    EXPECT_THAT(body, FieldsAre(qcom_sAid{1, kOwnNode}, getpid(), mask));
  }
}

TEST_F(EventFlags, WakeTheirWaitersEvenWithoutRoomForTheMessage) {
  // Without a bound queue the signal would need no message and could not fail for lack of room.
  subscribe(events);
  auto waiter = in_thread([&] { return wait_for_any(0x1, kLongWait); });
  ASSERT_TRUE(gets_a_sleeper(waiting));

  const FullPool full;
  // The call reports the lost message, yet the flag is set and the waiter gets it.
  EXPECT_REFUSED(qcom_SignalOr(&sts, &events, 0x1), POOL__TOOBIG);
  EXPECT_THAT(waiter.get(), FieldsAre(true, QCOM__SUCCESS, 0x1));
}

}  // namespace
}  // namespace test
