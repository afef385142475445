/*
 * Checks how a process joins the messaging system, and what remains of it when it exits, is
 * interrupted or is killed. A test starts a peer that works on the shared database, often waits
 * until it has reached a known point, lets it end, and then looks at exit code, events, queues and
 * records from its own process. Peers that leave in order clean up after themselves; for killed
 * ones the test calls `remove_application`, whose result tells whether there was something to
 * remove.
 */
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using orv::messaging::ScopeLock;
using testing::HasSubstr;

// A fixed identity lets the test name the peer's queue without being told it.
constexpr qcom_sQid kPeerQueue{150, 0};

using Applications = MessagingTest;

void create_peer_queue() {
  // `qcom_CreateQ` takes a pointer to an id it may change, so the constant is copied.
  qcom_sQid qid = kPeerQueue;
  ASSERT_TRUE(qcom_CreateQ(nullptr, &qid, nullptr, "peer"));
}

// The tests send nothing to this queue, so the wait ends only with the process. They learn from
// `gets_a_sleeper` that it has begun.
void wait_for_ever() {
  create_peer_queue();
  receive(kPeerQueue, qcom_cTmoEternal);
}

// In the stat line the state letter follows the process name in parentheses, and S is an
// interruptible sleep. The name may hold spaces, so the search is tied to the closing bracket. A
// process that is gone gives an empty line and thus false.
bool sleeps_in_kernel(pid_t pid) {
  std::string status;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), status);
  return status.find(") S ") != std::string::npos;
}

// The receiver is the event queue that was sent to, not the subscriber's own. The body is copied
// out because the bytes of a string need not be aligned for the struct.
void expect_event(const qcom_sQid& queue, qcom_eStype event, const qcom_sAid& aid, pid_t pid) {
  const Received received = receive(queue);
  ASSERT_EQ(received.text.size(), 12U);
  EXPECT_EQ(received.get.type, (qcom_sType{qcom_eBtype_qcom, event}));
  EXPECT_EQ(received.get.receiver, (qcom_sQid{qcom_cQnetEvent.qix, kOwnNode}));

  qcom_sAppl body;
  std::memcpy(&body, received.text.data(), sizeof body);
  EXPECT_EQ(body.aid, aid);
  EXPECT_EQ(body.pid, pid);
}

TEST_F(Applications, AnnounceThemselvesOnceAndTakeAllTheirThingsAtExit) {
  const qcom_sQid events = subscribe(qcom_cQnetEvent);

  ChildProcess peer([] {
    // The child starts with its parent's handle; it has to drop it to register as an application
    // of its own.
    orv::messaging::drop_handle();
    orv_tStatus sts = 0;
    qcom_sAid aid{};
    EXPECT_TRUE(qcom_Init(&sts, &aid, nullptr));
    EXPECT_EQ(aid, (qcom_sAid{2, kOwnNode}));

    // A second call succeeds but changes nothing: the id stays cleared and the first name holds.
    aid = {};
    EXPECT_TRUE(qcom_Init(&sts, &aid, "again"));
    EXPECT_EQ(sts, QCOM__SUCCESS);
    EXPECT_EQ(aid, qcom_cNAid);
    EXPECT_STREQ(qdb->ap->name, "\"unknown name\"");

    // Leaves a queue, a binding, an unread message and a buffer for the exit to take back.
    create_peer_queue();
    qcom_Bind(nullptr, &kPeerQueue, &qcom_cQnetEvent);
    send(kPeerQueue, "unread");
    qcom_Alloc(nullptr, 10);
    // Failed expectations in the child reach the test through its exit code.
    std::exit(HasFailure() ? 1 : 0);
  });
  ASSERT_EQ(peer.wait(), 0) << peer.output();

  expect_event(events, qcom_eStype_applConnect, {2, kOwnNode}, peer.pid());
  expect_event(events, qcom_eStype_applDisconnect, {2, kOwnNode}, peer.pid());
  // One connect and one disconnect are all, so the second `qcom_Init` announced nothing.
  EXPECT_EQ(receive(events).sts, QCOM__QEMPTY);
}

TEST_F(Applications, ReplaceWhatAProcessWithTheSameIdentityLeft) {
  const qcom_sQid events = subscribe(qcom_cQnetEvent);

  ChildProcess peer = start_peer([] {
    create_peer_queue();
    // Forgets the registration but leaves its record and queue behind, under the same process id.
    orv::messaging::drop_handle();

    // The 100 characters are cut to 79, and the old queue goes with the old record.
    ASSERT_TRUE(qcom_Init(nullptr, nullptr, std::string(100, 'n').c_str()));
    EXPECT_EQ(qdb->ap->name, std::string(79, 'n'));
    EXPECT_EQ(record_of(kPeerQueue), nullptr);
  });
  ASSERT_EQ(peer.wait(), 0) << peer.output();

  expect_event(events, qcom_eStype_applConnect, {2, kOwnNode}, peer.pid());
  // The old identity is signed off before the new one, 3, is announced.
  expect_event(events, qcom_eStype_applDisconnect, {2, kOwnNode}, peer.pid());
  expect_event(events, qcom_eStype_applConnect, {3, kOwnNode}, peer.pid());
}

TEST_F(Applications, AreRefusedAfterLeavingUntilTheyRegisterAgain) {
  const qcom_sQid bound = make_queue(qcom_eQtype_event);
  subscribe(bound);

  ChildProcess peer = start_peer([&] {
    // Copied before leaving, while `qdb->ap` is still this peer's record.
    const qcom_sAid first = qdb->ap->aid;
    qcom_Exit(nullptr);

    const qcom_sQid* qid = &system.queue();
    const qcom_sPut put = message("x");
    qcom_sGet get{};
    EXPECT_REFUSED(qcom_CreateQ(&sts, nullptr, nullptr, nullptr), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_DeleteQ(&sts, qid), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_AttachQ(&sts, qid), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Bind(&sts, qid, qid), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Unbind(&sts, qid, qid), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Alloc(&sts, 1), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Free(&sts, &get), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Put(&sts, qid, &put), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Get(&sts, qid, &get, 0), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Request(&sts, qid, &put, qid, &get, 0, 0), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_Reply(&sts, &get, &put), QCOM__NOTINITED);
    EXPECT_REFUSED(qcom_SignalOr(&sts, &bound, 1), QCOM__NOTINITED);
    // Two calls differ from the rest: the wait fails on ownership, and `qcom_cQini` can be
    // signalled without a registration.
    EXPECT_REFUSED(qcom_WaitAnd(&sts, qid, &qcom_cQini, 1, 0), QCOM__NOTOWNED);
    EXPECT_TRUE(qcom_SignalOr(nullptr, &qcom_cQini, 1));

    qcom_sAid second{};
    EXPECT_TRUE(qcom_Init(nullptr, &second, "peer"));
    EXPECT_EQ(second, first);
  });
  ASSERT_EQ(peer.wait(), 0) << peer.output();

  // The refused signal left no bit behind, while the one to `qcom_cQini` arrived.
  EXPECT_EQ(qcom_EventMask(nullptr, &bound), 0U);
  EXPECT_EQ(qcom_EventMask(nullptr, &qcom_cQini), 1U);
}

TEST_F(Applications, KeepTheirRegistrationWhenAForkedChildExits) {
  // `std::exit` runs the exit handlers that the child got from its parent, and they must not sign
  // off the parent.
  EXPECT_EQ(run_in_child([] { std::exit(0); }).exit_code, 0);
  EXPECT_NE(record_of(system.queue()), nullptr);
}

TEST_F(Applications, LeaveWhenASignalInterruptsAWait) {
  for (const int signal : {SIGINT, SIGHUP}) {
    ChildProcess peer = start_peer(wait_for_ever);
    ASSERT_TRUE(gets_a_sleeper(kPeerQueue));

    // ThreadSanitizer loses track of the wait mutex if a handler runs on the way into the wait.
    ASSERT_TRUE(eventually([&] { return sleeps_in_kernel(peer.pid()); }));
    peer.signal(signal);
    ASSERT_EQ(peer.wait(), 0) << peer.output();
    // False means that the peer had left nothing to remove.
    EXPECT_FALSE(system.remove_application(peer.pid()));
  }
}

TEST_F(Applications, LeaveWhileAnotherOfTheirThreadsWaits) {
  ChildProcess peer = start_peer([] {
    // Detached, as the thread never returns. The exit must not hang on it or on the queue where it
    // sleeps.
    std::thread(wait_for_ever).detach();
    ASSERT_TRUE(gets_a_sleeper(kPeerQueue));
    std::exit(0);
  });
  EXPECT_EQ(peer.wait(), 0) << peer.output();
}

TEST_F(Applications, LeaveTheListsWholeWhereverAnInterruptFindsThem) {
  const qcom_sQid sink = make_queue(qcom_eQtype_private, 5);

  for (int round = 0; round < 30; ++round) {
    ChildProcess peer = start_peer([&] {
      create_peer_queue();
      const qcom_sPut put = message("on and on");
      while (true) {
        qcom_Put(nullptr, &sink, &put);
        qcom_Put(nullptr, &kPeerQueue, &put);
        qcom_Free(nullptr, qcom_Get(nullptr, &kPeerQueue, nullptr, 0));
      }
    });
    // Takes one message more in each round, so the interrupt strikes after a different number of
    // turns through the put and get loop.
    for (int i = 0; i <= round; ++i) ASSERT_EQ(receive(sink, kLongWait).text, "on and on");

    peer.signal(SIGINT);
    ASSERT_EQ(peer.wait(), 0) << peer.output();
    EXPECT_FALSE(system.remove_application(peer.pid()));
    while (receive(sink).sts == QCOM__SUCCESS) continue;
  }
}

TEST_F(Applications, ThatDieInsideTheLockDoNotStopTheOthers) {
  // The exit code of a process keeps only the low eight bits of a status.
  constexpr int kLockCheck = QDB__LOCKCHECK & 0xFF;
  const struct {
    void (*misstep)();
    int exit_code;
    const char* output;
  } cases[] = {
      {[] { qdb_Lock(); }, kLockCheck, "<qdb_Lock was taken>"},
      {[] { qdb_Unlock(), qdb_Unlock(); }, kLockCheck, "<qdb_Lock was not taken>"},
      {[] { qdb_Unlock(), qdb_AddQue(nullptr, 0); }, kLockCheck, "<qdb_AssumeLocked>"},
      {[] { qdb_Put(nullptr, nullptr, nullptr); }, 1, "(bp != NULL) failed,\n    in file rt_qdb"},
      {[] { raise(SIGINT), raise(SIGINT), pause(); }, 0, ""},
      {[] { raise(SIGKILL); }, killed_by(SIGKILL), ""},
  };
  for (const auto& c : cases) {
    ChildProcess peer = start_peer([&] {
      // The peer holds the lock when the misstep begins; the cases about a lock that is not taken
      // release it first.
      qdb_Lock();
      c.misstep();
    });
    EXPECT_EQ(peer.wait(), c.exit_code) << c.output;
    EXPECT_THAT(peer.output(), HasSubstr(c.output));
    // Clears away what the peer left before the next one takes the lock.
    system.remove_application(peer.pid());
  }
}

TEST_F(Applications, ThatAreKilledInAWaitLeaveTheQueueUsable) {
  ChildProcess waiting = start_peer([] { take_exported(qcom_cTmoEternal); });
  ASSERT_TRUE(gets_a_sleeper(qdb_cQexport));
  waiting.kill();
  EXPECT_TRUE(system.remove_application(waiting.pid()));

  ChildProcess holding = start_peer([] {
    // Dies as owner of the queue's mutex, so whoever locks it next must take it over from a dead
    // owner.
    pthread_mutex_lock(&record_of(qdb_cQexport)->lock.mutex);
    raise(SIGKILL);
  });
  EXPECT_EQ(holding.wait(), killed_by(SIGKILL));
  EXPECT_TRUE(system.remove_application(holding.pid()));

  send(kRemoteQueue, "first");
  EXPECT_EQ(take_exported().text, "first");

  // The first message was there before anyone asked for it. This thread is asleep when the second
  // arrives, so it also shows that wake-ups still work after a sleeper has died.
  auto successor = in_thread([] { return take_exported(kLongWait); });
  ASSERT_TRUE(gets_a_sleeper(qdb_cQexport));
  send(kRemoteQueue, "second");
  EXPECT_EQ(successor.get().text, "second");
}

// This queue belongs to the peer and goes with it, unlike `qdb_cQexport`, which has to survive.
TEST_F(Applications, ThatAreKilledInAWaitAreRemovedWithTheirQueue) {
  ChildProcess peer = start_peer(wait_for_ever);
  ASSERT_TRUE(gets_a_sleeper(kPeerQueue));
  peer.kill();

  EXPECT_TRUE(system.remove_application(peer.pid()));
  EXPECT_EQ(record_of(kPeerQueue), nullptr);
}

TEST_F(Applications, HaveOneRecordEachBesideAnySystemRecords) {
  // The `qdb_` calls below expect their caller to hold the lock.
  const ScopeLock lock;
  EXPECT_REFUSED(qdb_AddAppl(&sts, false), QDB__DUPLADD);

  // A system record has no application id and is no duplicate of the process's own, so it may
  // stand beside it.
  qdb_sAppl* record = qdb_AddAppl(nullptr, true);
  EXPECT_STREQ(record->name, "orv_system");
  EXPECT_EQ(record->aid, qcom_cNAid);
  qdb_RemoveAppl(nullptr, record);
}

}  // namespace
}  // namespace test
