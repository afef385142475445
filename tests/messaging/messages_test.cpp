/*
 * Follows single messages from the sender's buffer to the reader: what is told about them, who
 * owns the buffer at each moment, and how long a reader waits. A buffer of `qcom_Alloc` can travel
 * without being copied, so many tests compare addresses or try to free it. Leaks need no check
 * here, because the fixture compares the pool's item count after each test.
 */
#include <unistd.h>

#include <chrono>
#include <map>

#include "base/errh.h"
#include "messaging/queue_log.h"
#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using orv::messaging::put_handing_over;
using orv::messaging::ScopeLock;

class Messages : public MessagingTest {
 protected:
  const qcom_sQid queue = make_queue();
};

TEST_F(Messages, ArriveWithWhatTheSenderSaidAboutThem) {
  // The queue is addressed by another node id that also means this node. The reader must see the
  // receiver as the sender wrote it.
  const qcom_sQid as_named{queue.qix, 0x82000000};
  qcom_sPut put = message("hello", {7, 8});
  put.type = {qcom_eBtype{205}, qcom_eStype{9}};
  ASSERT_TRUE(qcom_Put(nullptr, &as_named, &put));

  const Received received = receive(queue);
  EXPECT_EQ(received.sts, QCOM__SUCCESS);
  EXPECT_EQ(received.text, "hello");
  EXPECT_EQ(received.get.sender, (qcom_sAid{1, kOwnNode}));
  EXPECT_EQ(received.get.pid, getpid());
  EXPECT_EQ(received.get.receiver, as_named);
  EXPECT_EQ(received.get.reply, put.reply);
  EXPECT_EQ(received.get.type, put.type);
  EXPECT_EQ(received.get.rid, 0);
}

TEST_F(Messages, AreHandedOverUnlessTheSenderAsksForACopy) {
  qcom_sPut put = allocated_message("data");
  void* const buffer = put.data;

  // With `allocate` set the reader gets a copy and `put.data` stays valid, which is why the same
  // `put` can be sent again below.
  put.allocate = 1;
  EXPECT_TRUE(put_handing_over(nullptr, &queue, &put));
  EXPECT_NE(receive(queue).get.data, buffer);

  put.allocate = 0;
  EXPECT_TRUE(put_handing_over(nullptr, &queue, &put));
  // The pointer is cleared because the buffer now belongs to the queue, and the reader gets that
  // very address.
  EXPECT_EQ(put.data, nullptr);
  EXPECT_EQ(receive(queue).get.data, buffer);
}

TEST_F(Messages, StayTheSendersWhenTheyCannotBeSent) {
  qcom_sPut put = allocated_message("data");
  EXPECT_REFUSED(put_handing_over(&sts, &qcom_cNQid, &put), QCOM__NOQ);

  // The size now claims 5 bytes of a buffer that was allocated for 4.
  ++put.size;
  const qcom_sGet request{.reply = queue};
  EXPECT_REFUSED(put_handing_over(&sts, &queue, &put), QCOM__BADARG);
  EXPECT_REFUSED(qcom_Request(&sts, &queue, &put, &queue, nullptr, 0, 0), QCOM__BADARG);
  EXPECT_REFUSED(qcom_Reply(&sts, &request, &put), QCOM__BADARG);

  // Freeing works only if none of the refused calls has taken or freed the buffer.
  EXPECT_TRUE(qcom_Free(nullptr, put.data));
  EXPECT_EQ(receive(queue).sts, QCOM__QEMPTY);
}

TEST_F(Messages, AreFreedOnlyByTheAddressOfTheirData) {
  auto* data = static_cast<char*>(qcom_Alloc(nullptr, 400));
  char on_stack[200];

  EXPECT_REFUSED(qcom_Free(&sts, nullptr), QCOM__NULLBUFF);
  // The addresses are one outside the pool, two inside the buffer but not at its start, and one
  // that cannot be mapped memory.
  for (char* wrong : {on_stack, data + 1, data + 200, reinterpret_cast<char*>(8)})
    EXPECT_REFUSED(qcom_Free(&sts, wrong), QCOM__NOTALLOC);

  EXPECT_TRUE(qcom_Free(nullptr, data));
  EXPECT_REFUSED(qcom_Free(&sts, data), QCOM__NOTALLOC);
}

TEST_F(Messages, OfAnImpossibleSizeOrKindAreNotAllocated) {
  // The size is so close to the top of 32 bits that adding a header of 16 bytes or more would wrap
  // round to a small number.
  EXPECT_REFUSED(qcom_Alloc(&sts, 0xFFFFFFF0), POOL__TOOBIG);

  // `qdb_Alloc` is called with the database locked, as in the helpers of the fixture.
  const ScopeLock lock;
  EXPECT_REFUSED(qdb_Alloc(&sts, qdb_eBuffer{4}, 1), QCOM__BADARG);
}

TEST_F(Messages, ReadInPlaceMustBeFreedBeforeTheNext) {
  send(queue, "one");
  send(queue, "two");

  qcom_sGet get{};
  ASSERT_NE(qcom_Get(nullptr, &queue, &get, 0), nullptr);
  // Only one message can be held in place at a time. The refused call leaves "two" in the queue.
  EXPECT_REFUSED(qcom_Get(&sts, &queue, nullptr, 0), QCOM__ALLOCQUOTA);

  qcom_Free(nullptr, get.data);
  // `get` still holds what the first call wrote into it and is refused as an argument. A read in
  // place starts from a cleared one, as in `receive`.
  EXPECT_REFUSED(qcom_Get(&sts, &queue, &get, 0), QCOM__BADARG);
  EXPECT_EQ(receive(queue).text, "two");
}

TEST_F(Messages, AreGatheredFromTheirSegmentsAndCutToTheReadersBuffer) {
  const struct {
    orv_tUInt32 capacity;
    orv_tStatus sts;
    // A capacity of 2 ends inside the first segment, 5 takes "abc" and two bytes of the second,
    // and 9 fits exactly.
    const char* text;
  } cases[] = {{2, QCOM__BUFOVRUN, "ab"}, {5, QCOM__BUFOVRUN, "abcde"}, {9, QCOM__SUCCESS, "abcdefghi"}};

  for (const auto& parts : {std::vector<std::string>{"abcdefghi"}, {"abc", "defg", "hi"}}) {
    for (const auto& c : cases) {
      import_message(queue, parts);
      const Received received = receive_copy(queue, c.capacity);
      EXPECT_EQ(received.sts, c.sts);
      EXPECT_EQ(received.text, c.text);
    }
    // Read in place, the segments have to come out as one continuous text as well.
    import_message(queue, parts);
    EXPECT_EQ(receive(queue).text, "abcdefghi");
  }
}

TEST_F(Messages, AreAwaitedToTheDeadlineWhateverElseWakesTheReader) {
  EXPECT_EQ(receive(queue, 0).sts, QCOM__QEMPTY);
  EXPECT_EQ(receive(queue, -2).sts, QCOM__TMO);

  const auto start = std::chrono::steady_clock::now();
  auto reader = in_thread([&] { return receive(queue, 100); });
  // The queue is signalled about every 5 ms without a message. A reader that took this for a
  // message would end too early, and one that started its 100 ms anew each time would never end.
  while (reader.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    // `record_of` takes the lock itself, so it is called before the lock of this scope.
    qdb_sQue* record = record_of(queue);
    const ScopeLock lock;
    qos_SignalQue(nullptr, record);
  }
  EXPECT_EQ(reader.get().sts, QCOM__TMO);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(Messages, CanBeAwaitedByAThreadThatIsCancelled) {
  const auto wait_for_ever = [](void* qid) {
    return qcom_Get(nullptr, static_cast<const qcom_sQid*>(qid), nullptr, qcom_cTmoEternal);
  };
  // The thread gets a pointer to this copy, which has to live until the join.
  qcom_sQid qid = queue;
  thread_s thread;
  thread_Create(&thread, "reader", wait_for_ever, &qid);
  ASSERT_TRUE(gets_a_sleeper(queue));

  thread_Cancel(&thread);
  pthread_join(thread, nullptr);

  // If the cancelled reader had kept the lock, this call would hang.
  send(queue, "afterwards");
  EXPECT_EQ(receive(queue).text, "afterwards");
}

TEST_F(Messages, FromSeveralProcessesAndThreadsKeepTheirOrderWhileThePoolGrows) {
  constexpr int kCount = 500;
  // Each message is longer than the last, from 1 byte up to 3 + 499 * 8 = 3995. One sender's
  // messages come to about a megabyte.
  const auto text = [](int number) { return std::to_string(number) + std::string(number * 8, '.'); };
  const auto send_all = [&] {
    for (int number = 0; number < kCount; ++number) EXPECT_EQ(send(queue, text(number)), QCOM__SUCCESS);
  };

  ChildProcess peers[] = {start_peer(send_all), start_peer(send_all)};
  // Nothing is read until the first peer has finished, so all its messages pile up in the pool.
  ASSERT_EQ(peers[0].wait(), 0);
  auto thread = in_thread(send_all);

  // Holds the number expected next from each process, starting at 0. Order is promised only within
  // one sender, so the three streams may mix freely.
  std::map<pid_t, int> next;
  for (int i = 0; i < 3 * kCount; ++i) {
    const Received received = receive(queue, kLongWait);
    ASSERT_EQ(received.text, text(next[received.get.pid]++));
  }
  EXPECT_EQ(peers[1].wait(), 0);
}

TEST_F(Messages, AreNeitherLostNorLeakedWhenThePoolIsFull) {
  const qcom_sQid source = make_queue(qcom_eQtype_forward);
  const qcom_sQid first = subscribe(source);
  const qcom_sQid second = subscribe(source);
  send(source, "shared");
  // This buffer is allocated before the pool is filled, so sending it later needs room only for
  // what the forwarding adds.
  const qcom_sPut later = allocated_message("later");
  {
    FullPool full;
    EXPECT_EQ(send(queue, "no room"), QDB__QUOTAEXCEEDED);
    // Taking a shared message in place needs a buffer while another reader still waits for it. The
    // failed attempt must leave it in the queue.
    EXPECT_EQ(receive(first).sts, POOL__TOOBIG);

    // The gap holds one buffer without data. That serves the first target and leaves nothing for
    // the second, so the put reports the failure although `first` receives "later".
    full.spare(0);
    EXPECT_REFUSED(qcom_Put(&sts, &source, &later), POOL__TOOBIG);
  }
  EXPECT_EQ(receive(first).text, "shared");
  EXPECT_EQ(receive(first).text, "later");
  EXPECT_EQ(receive(second).text, "shared");
  EXPECT_EQ(receive(second).sts, QCOM__QEMPTY);
}

TEST_F(Messages, CarryLogLinesForWhoeverAsks) {
  errh_sLog target{.send = true, .logQ = queue};
  errh_LogWarning(&target, "level %d", 5);
  // A target that does not send still has its line logged, as the last check shows.
  target.send = false;
  errh_LogError(&target, "unsent");
  errh_LogInfo(nullptr, "no target");

  const std::string line = receive(queue).text;
  EXPECT_THAT(line, testing::StartsWith("W "));
  // The terminating null is part of the message and counts in its size.
  EXPECT_TRUE(line.ends_with(std::string(" level 5") + '\0'));
  EXPECT_EQ(receive(queue).sts, QCOM__QEMPTY);
  EXPECT_THAT(log.lines(), testing::IsSupersetOf({"W level 5", "E unsent", "I no target"}));
}

}  // namespace
}  // namespace test
