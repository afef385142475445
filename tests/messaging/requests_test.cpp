/*
 * Sends requests through message queues and checks what the waiting client and the replier get
 * back, whether the exchange works or is refused. A client puts its request on one queue and
 * blocks on another, so it runs in a thread or a child process wherever the test body has to
 * answer it. The reply finds its way by the queue and the rid that came with the request. For a
 * remote node the test plays the other end itself, importing messages and taking exported ones.
 */
#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using orv::messaging::request_handing_over;

class Requests : public MessagingTest {
 protected:
  // Only request.get steers the reply, so a request can be answered long after it was received,
  // and so can a made-up one that holds just a reply queue.
  static orv_tStatus answer(const Received& request, std::string_view text) {
    orv_tStatus sts = 0;
    const qcom_sPut put = message(text);
    qcom_Reply(&sts, &request.get, &put);
    return sts;
  }

  const qcom_sQid server = make_queue();
  const qcom_sQid waiting = make_queue();
};

TEST_F(Requests, AreAnsweredByAnotherProcessInTheirOwnBuffer) {
  ChildProcess client = start_peer([&] {
    qcom_sQid own{};
    qcom_CreateQ(nullptr, &own, nullptr, "client");
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ask(server, own, "?" + std::to_string(i)).text, "!" + std::to_string(i));

    // The reply is the five characters !abcd, of which three fit. The call still returns the
    // buffer, the status tells of the cut, and get.size is the 3 bytes stored.
    char text[3];
    const qcom_sPut put = message("?abcd", own);
    qcom_sGet get{.maxSize = sizeof text, .data = text};
    orv_tStatus sts = 0;
    EXPECT_EQ(qcom_Request(&sts, &server, &put, &own, &get, kLongWait, 0), text);
    EXPECT_EQ(sts, QCOM__BUFOVRUN);
    EXPECT_EQ(std::string(text, get.size), "!ab");
  });

  // Serves 201 requests: the 200 numbered ones and the last one with the short buffer.
  for (int i = 0; i <= 200; ++i) {
    qcom_sGet request{};
    ASSERT_NE(qcom_Get(nullptr, &server, &request, kLongWait), nullptr);
    *static_cast<char*>(request.data) = '!';
    const qcom_sPut reply{.size = request.size, .data = request.data};
    ASSERT_TRUE(qcom_Reply(nullptr, &request, &reply));
  }
  EXPECT_EQ(client.wait(), 0) << client.output();
}

TEST_F(Requests, WaitForTheirOwnReplyPastOtherMessagesAndLateReplies) {
  EXPECT_EQ(ask(server, waiting, "first", 10).sts, QCOM__TMO);
  const Received first = receive(server);
  EXPECT_EQ(answer(first, "nobody waits"), QCOM__SUCCESS);

  auto client = in_thread([&] { return ask(server, waiting, "second"); });
  const Received second = receive(server, kLongWait);
  send(waiting, "ordinary");
  EXPECT_EQ(answer(first, "too late"), QCOM__SUCCESS);
  // The client must be asleep again here: it has then passed over both the ordinary message and
  // the late reply before its own answer arrives.
  ASSERT_TRUE(gets_a_sleeper(waiting));
  answer(second, "in time");

  EXPECT_EQ(client.get().text, "in time");
  EXPECT_EQ(receive(waiting).text, "ordinary");
  EXPECT_EQ(receive(waiting).sts, QCOM__QEMPTY);
}

TEST_F(Requests, NeverGetTheIdentityOfAPlainMessage) {
  // The rid wraps from the largest to the smallest value but steps from -1 to 1, leaving out 0,
  // which would look like a plain message.
  for (const auto& [last, next] : {std::pair{INT32_MAX, INT32_MIN}, {-1, 1}}) {
    qdb->g->rid = last;
    EXPECT_EQ(ask(server, waiting, "?", 0).sts, QCOM__QEMPTY);
    EXPECT_EQ(receive(server).get.rid, next);
  }
}

TEST_F(Requests, SayWhetherTheyTookTheBufferWhenTheyFail) {
  const qcom_sQid forward = make_queue(qcom_eQtype_forward);
  const qcom_sQid full = make_queue(qcom_eQtype_private, 1);
  send(full, "filler");

  const struct {
    qcom_sQid target;
    qcom_sQid waiting;
    int tmo;
    orv_tStatus sts;
    // Who owns the buffer after the failure: a bad timeout, an unknown target or a foreign waiting
    // queue leaves it with the caller, while a wrong queue type, a full queue or an expired wait
    // has used it up.
    bool taken;
  } cases[] = {
      {server, waiting, -1, QCOM__HIGHTMO, false},  {kNoSuchQueue, waiting, 1, QCOM__NOQ, false},
      {server, forward, 1, QCOM__NOTOWNED, false},  {forward, waiting, 1, QCOM__QTYPE, true},
      {full, waiting, 1, QDB__QUOTAEXCEEDED, true}, {server, waiting, 1, QCOM__TMO, true},
  };
  for (const auto& c : cases) {
    qcom_sPut put = allocated_message("request", waiting);
    EXPECT_REFUSED(request_handing_over(&sts, &c.target, &put, &c.waiting, nullptr, c.tmo, 0), c.sts);
    // Freeing serves as the probe: it succeeds only while the buffer is still the caller's.
    EXPECT_EQ(qcom_Free(nullptr, put.data), !c.taken) << c.sts;

    send(waiting, "still an ordinary queue");
    EXPECT_EQ(receive(waiting).sts, QCOM__SUCCESS) << c.sts;
  }
}

TEST_F(Requests, MayHoldSeveralRepliesAndPassThemOnAsPlainMessages) {
  auto answering = in_thread([&] {
    for (const char* text : {"one", "two"}) answer(receive(server, kLongWait), text);
  });

  const qcom_sPut put = message("?", waiting);
  void* one = qcom_Request(nullptr, &server, &put, &waiting, nullptr, kLongWait, 0);
  // The first reply is still held while this one is fetched, hence the flag; both are used
  // afterwards.
  void* two = qcom_Request(nullptr, &server, &put, &waiting, nullptr, kLongWait, qdb_mGet_multipleGet);
  answering.get();

  for (void* reply : {one, two}) {
    const qcom_sPut passed_on{.size = 3, .data = reply};
    EXPECT_TRUE(qcom_Put(nullptr, &server, &passed_on));
  }
  EXPECT_EQ(receive(server).text, "one");
  EXPECT_EQ(receive(server).text, "two");
}

TEST_F(Requests, LeaveARefusedReplyWithTheReplierOnlyIfItWasItsBuffer) {
  const Received request{.get = {.reply = make_queue(qcom_eQtype_private, 1)}};
  send(request.get.reply, "filler");

  EXPECT_EQ(answer(request, "copied"), QDB__QUOTAEXCEEDED);

  const qcom_sPut own = allocated_message("handed over");
  EXPECT_REFUSED(qcom_Reply(&sts, &request.get, &own), QDB__QUOTAEXCEEDED);
  EXPECT_TRUE(qcom_Free(nullptr, own.data));
}

TEST_F(Requests, ToAnotherNodeEndWithTheStatusOfItsReply) {
  for (const auto& [status, text] : {std::pair{QCOM__SUCCESS, "in pieces"}, {QCOM__NOTBOUND, ""}}) {
    auto client = in_thread([&] { return ask(kRemoteQueue, waiting, "far"); });

    const Exported request = take_exported(kLongWait);
    EXPECT_EQ(request.text, "far");
    EXPECT_EQ(request.header.c.flags, qdb_mBuffer_remote | qdb_mBuffer_request);
    // The rid of the exported request matches this reply to the waiting client. Both rounds send
    // the same two parts: with success they arrive joined, with a failure status the client gets
    // that status and no text.
    import_message(waiting, {"in ", "pieces"}, qdb_mBuffer_reply, {.rid = request.header.info.rid, .status = status});

    const Received reply = client.get();
    EXPECT_EQ(reply.sts, status);
    EXPECT_EQ(reply.text, text);
  }
}

TEST_F(Requests, LeaveNoReplyBehindThatTheyCouldNotDeliver) {
  const qcom_sQid limited = make_queue(qcom_eQtype_private, 1);
  auto client = in_thread([&] { return ask(kRemoteQueue, limited, "far"); });
  const Exported request = take_exported(kLongWait);
  {
    // Room for the two parts of the reply, and none for the copy that reading it in place takes.
    FullPool full;
    full.spare(sizeof(pool_sEntry) + sizeof(qdb_sBuffer));
    import_message(limited, {"", ""}, qdb_mBuffer_reply, {.rid = request.header.info.rid});
    EXPECT_EQ(client.get().sts, POOL__TOOBIG);
  }
  // The queue has room for one message, so this succeeds only if the undelivered reply has given
  // up its place.
  EXPECT_EQ(send(limited, "next"), QCOM__SUCCESS);
}

TEST_F(Requests, FromAnotherNodeAreAnsweredThroughTheExportQueue) {
  import_message(server, {"far"}, qdb_mBuffer_request, {.reply = kRemoteQueue, .rid = 77});
  EXPECT_EQ(answer(receive(server), "back"), QCOM__SUCCESS);

  const Exported reply = take_exported();
  EXPECT_EQ(reply.text, "back");
  EXPECT_EQ(reply.header.c.flags, qdb_mBuffer_remote | qdb_mBuffer_reply);
  EXPECT_EQ(reply.header.info.flags, qdb_mBuffer_reply);
  EXPECT_EQ(reply.header.info.receiver, kRemoteQueue);
  EXPECT_EQ(reply.header.info.rid, 77);
  EXPECT_EQ(reply.header.info.status, QCOM__SUCCESS);
}

}  // namespace
}  // namespace test
