/*
 * Checks the rules of queues: their indexes and owners, what each kind refuses, how quotas count
 * and what happens to messages when a queue is deleted. Most tests build a forwarding source with
 * `subscribe` and read each target separately. Forwarded messages share one buffer, so the tests
 * follow who may still read it and who has to free it. The fixture's count of pool items at the
 * end shows whether the last user did.
 */
#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using Queues = MessagingTest;

TEST_F(Queues, GetAutomaticIndexesAroundTheReservedOnes) {
  // The node 0 stands for the own one, and creation writes the full identity back.
  qcom_sQid wanted{3, 0};
  ASSERT_TRUE(qcom_CreateQ(nullptr, &wanted, nullptr, nullptr));
  EXPECT_EQ(wanted, (qcom_sQid{3, kOwnNode}));
  EXPECT_STREQ(record_of(wanted)->name, "\"unknown name\"");
  EXPECT_REFUSED(qcom_CreateQ(&sts, &wanted, nullptr, "twice"), QCOM__QALLREXIST);

  EXPECT_EQ(make_queue().qix, 2);
  // The counter runs into the index 3 taken above. The call fails but has used the number up, so
  // the next queue gets 4.
  EXPECT_REFUSED(qcom_CreateQ(&sts, nullptr, nullptr, "draws 3"), HASH__DUPLICATE);
  for (int qix = 4; qix < 100; ++qix) EXPECT_EQ(make_queue().qix, qix);
  // After 99 the automatic indexes jump to 200 and leave 100 to 199 for fixed ones.
  EXPECT_EQ(make_queue().qix, 200);
  EXPECT_EQ(make_queue().qix, 201);

  EXPECT_TRUE(qcom_DeleteQ(nullptr, &wanted));
}

TEST_F(Queues, RefuseWhatTheirKindDoesNotAllow) {
  const qcom_sQid plain = make_queue();
  const qcom_sQid forward = make_queue(qcom_eQtype_forward);
  const qcom_sQattr unknown_kind{qcom_eQtype{5}, 0};

  EXPECT_REFUSED(qcom_CreateQ(&sts, nullptr, &unknown_kind, "x"), QCOM__QTYPE);
  EXPECT_REFUSED(qcom_DeleteQ(&sts, &kNoSuchQueue), QCOM__NOQ);
  EXPECT_REFUSED(qcom_DeleteQ(&sts, &kRemoteQueue), QCOM__NOQ);
  // Creating a queue attaches it to its maker already.
  EXPECT_REFUSED(qcom_AttachQ(&sts, &plain), QCOM__ALLRATTACHED);
  EXPECT_REFUSED(qcom_AttachQ(&sts, &qcom_cQini), QCOM__NOTATTACHABLE);
  // Only a queue that forwards can be a source, and as the next line shows, such a queue cannot be
  // a target.
  EXPECT_REFUSED(qcom_Bind(&sts, &plain, &plain), QCOM__NOTBINDABLE);
  EXPECT_REFUSED(qcom_Bind(&sts, &forward, &forward), QCOM__NOTBINDABLE);
  EXPECT_REFUSED(qcom_Bind(&sts, &kNoSuchQueue, &forward), QCOM__NOQ);
  EXPECT_REFUSED(qcom_Unbind(&sts, &forward, &plain), QCOM__NOTBOUND);
  EXPECT_REFUSED(qcom_Get(&sts, &forward, nullptr, 0), QCOM__NOTOWNED);
  EXPECT_REFUSED(qcom_Get(&sts, &kRemoteQueue, nullptr, 0), QCOM__QNOTLOCAL);
}

TEST_F(Queues, WithoutOwnerAreReadByWhoeverAdoptsThem) {
  // A queue without owner accepts messages and keeps them, but nobody can read them until it is
  // attached.
  send(qdb_cQexport, "kept");
  EXPECT_EQ(receive(qdb_cQexport).sts, QCOM__NOTOWNED);

  EXPECT_TRUE(qcom_AttachQ(nullptr, &qdb_cQexport));
  EXPECT_EQ(receive(qdb_cQexport).text, "kept");
}

TEST_F(Queues, ForwardOnlyWhileBound) {
  const qcom_sQid source = make_queue(qcom_eQtype_forward);
  // With no target bound, sending succeeds and the message is dropped at once.
  EXPECT_EQ(send(source, "to nobody"), QCOM__SUCCESS);

  const qcom_sQid target = subscribe(source);
  EXPECT_REFUSED(qcom_Bind(&sts, &target, &source), QCOM__ALRBOUND);
  send(source, "bound");
  // `qcom_Unbind` takes the source first, whereas `qcom_Bind` takes the target first.
  EXPECT_TRUE(qcom_Unbind(nullptr, &source, &target));
  send(source, "unbound");

  EXPECT_EQ(receive(target).text, "bound");
  EXPECT_EQ(receive(target).sts, QCOM__QEMPTY);
}

TEST_F(Queues, ForwardOneBufferThatItsLastReaderTakesOver) {
  const qcom_sQid source = make_queue(qcom_eQtype_forward);
  const qcom_sQid targets[] = {subscribe(source), subscribe(source), subscribe(source)};
  const unsigned items = pool_items();

  // Each bit says whether one reader brings a buffer of its own.
  for (unsigned copying = 0; copying < 8; ++copying) {
    // The buffer is handed over and not copied, so its address can be recognised at the readers.
    const qcom_sPut put = allocated_message("to all");
    qcom_Put(nullptr, &source, &put);

    for (unsigned reader = 0; reader < 3; ++reader) {
      // For `copying` = 5, binary 101, the readers 0 and 2 copy and reader 1 reads in place.
      const bool copies = copying & (1U << reader);
      const Received received = copies ? receive_copy(targets[reader]) : receive(targets[reader]);
      EXPECT_EQ(received.text, "to all");
      EXPECT_EQ(received.get.receiver, source);
      // As long as somebody still has to read it, the shared buffer cannot be given away. Only the
      // last reader gets it, and only if it reads in place.
      EXPECT_EQ(received.get.data == put.data, reader == 2 && !copies);
    }
    EXPECT_EQ(pool_items(), items) << copying;
  }
}

TEST_F(Queues, KeepAForwardedMessageExactlyAsLongAsSomebodyCanReadIt) {
  const qcom_sQid source = make_queue(qcom_eQtype_forward);
  const qcom_sQid survivor = subscribe(source);
  send(source, "outlives its queue");
  // The source goes while its message still waits in `survivor`, which must keep the shared buffer
  // alive.
  qcom_DeleteQ(nullptr, &source);
  EXPECT_EQ(receive(survivor).text, "outlives its queue");

  // The fixed queue stays, so a base that was left in it would show as a leak.
  subscribe(qcom_cQnacp);
  subscribe(qcom_cQnacp);
  send(qcom_cQnacp, "never read");
}

TEST_F(Queues, LeaveWhatTheirOwnerHasReadInPlaceWithItWhenAnotherDeletesThem) {
  const qcom_sQid queue = make_queue();
  const qcom_sQid other = make_queue();
  send(queue, "held");
  void* held = qcom_Get(nullptr, &queue, nullptr, 0);

  ChildProcess peer = start_peer([&] { EXPECT_TRUE(qcom_DeleteQ(nullptr, &queue)); });
  ASSERT_EQ(peer.wait(), 0) << peer.output();
  // If the deletion had freed the held buffer, this message could take its memory and the text
  // below would differ.
  send(other, "next");

  EXPECT_EQ(std::string(static_cast<const char*>(held), 4), "held");
  EXPECT_TRUE(qcom_Free(nullptr, held));
  // A new message can be read only after the held one is freed, even though its queue is gone.
  EXPECT_EQ(receive(other).text, "next");
}

TEST_F(Queues, RefuseMessagesBeyondTheirQuota) {
  const qcom_sQid queue = make_queue(qcom_eQtype_private, 2);
  send(queue, "one");
  send(queue, "two");

  const qcom_sPut handed_over = allocated_message("three");
  // The test does not free this buffer. The item count at the end is right only if the refused put
  // has released it.
  EXPECT_REFUSED(qcom_Put(&sts, &queue, &handed_over), QDB__QUOTAEXCEEDED);
  EXPECT_EQ(send(queue, "three"), QDB__QUOTAEXCEEDED);

  EXPECT_EQ(receive(queue).text, "one");
  EXPECT_EQ(send(queue, "four"), QCOM__SUCCESS);
}

// The source may have two messages outstanding and `slow` holds one. "2" to "4" skip `slow` and
// are gone once `quick` has read them, so only "1" still counts. Unread, "5" is the second one,
// and "6" is refused.
TEST_F(Queues, ForwardPastAFullTargetAndCountOnlyWhatStillWaits) {
  const qcom_sQid source = make_queue(qcom_eQtype_forward, 2);
  const qcom_sQid slow = subscribe(source, 1);
  const qcom_sQid quick = subscribe(source);

  for (const char* text : {"1", "2", "3", "4"}) {
    EXPECT_EQ(send(source, text), QCOM__SUCCESS);
    EXPECT_EQ(receive(quick).text, text);
  }

  EXPECT_EQ(send(source, "5"), QCOM__SUCCESS);
  EXPECT_EQ(send(source, "6"), QDB__QUOTAEXCEEDED);
  EXPECT_EQ(receive(quick).text, "5");
  EXPECT_EQ(receive(quick).sts, QCOM__QEMPTY);
  EXPECT_EQ(receive(slow).text, "1");
  // What was sent while the target was full is not delivered later.
  EXPECT_EQ(receive(slow).sts, QCOM__QEMPTY);
}

TEST_F(Queues, BroadcastToOtherNodesExceptWhatCameFromThere) {
  const qcom_sQid source = make_queue(qcom_eQtype_broadcast);
  const qcom_sQid local = subscribe(source);
  send(source, "ours");
  // An imported message reaches the local targets but is not exported again, or it would travel
  // back to the nodes it came from.
  import_message(source, {"theirs"});

  EXPECT_EQ(receive(local).text, "ours");
  EXPECT_EQ(receive(local).text, "theirs");

  const Exported exported = take_exported();
  EXPECT_EQ(exported.text, "ours");
  EXPECT_EQ(exported.header.c.flags, qdb_mBuffer_broadcast);
  EXPECT_EQ(take_exported().text, "");
}

TEST_F(Queues, WakeWhoeverWaitsOnThemWhenTheyAreDeleted) {
  const qcom_sQid server = make_queue();
  const std::function<orv_tStatus(qcom_sQid)> waits[] = {
      [](qcom_sQid qid) { return receive(qid, qcom_cTmoEternal).sts; },
      [&](qcom_sQid qid) { return ask(server, qid, "unanswered").sts; },
      [](qcom_sQid qid) {
        orv_tStatus sts = 0;
        // Nobody sets this flag, so only the deletion can end the wait.
        EXPECT_FALSE(qcom_WaitAnd(&sts, &qid, &qcom_cQini, 1, qcom_cTmoEternal));
        return sts;
      },
  };
  for (const auto& wait : waits) {
    const qcom_sQid queue = make_queue();
    auto waiter = in_thread([&] { return wait(queue); });
    // Deleting the queue before the waiter sleeps would test a call on a missing queue and not the
    // wake-up.
    ASSERT_TRUE(gets_a_sleeper(queue));

    qcom_DeleteQ(nullptr, &queue);
    EXPECT_EQ(waiter.get(), QCOM__NOQ);
  }
}

}  // namespace
}  // namespace test
