/*
 * Checks the passes over a tree of agents, racks and cards: init, input, output, swap and close.
 * The recording classes note their calls in a shared trace, which the tests compare with strings
 * such as "Read:A Read:R", so that both the choice of objects and their order are fixed. Taking
 * the trace also empties it; without a take between two passes their calls run together. A scan is
 * an input pass followed by an output pass.
 */
#include <future>
#include <set>

#include <gmock/gmock.h>

#include "db/lock.h"
#include "tests/io/recording_driver.h"
#include "tests/support/heap_shortage.h"

namespace test {
namespace {

class Passes : public RecordingTest {
 protected:
  /// Agent A with rack R, which holds cards C1 and C2.
  void add_small_tree() {
    add_unit<RecordedAgent>("Node-A");
    rack = add_unit<RecordedRack>("Node-A-R");
    card = add_unit<RecordedCard>("Node-A-R-C1");
    add_unit<RecordedCard>("Node-A-R-C2");
  }

  standin::Object<RecordedRack> rack;
  standin::Object<RecordedCard> card;
};

// Racks directly below the node come first, then those under IO, then agent A with its own,
// whatever the order of creation. Init, input and swap go from parent to child; output and close
// finish the cards before their rack and the rack before its agent.
TEST_F(Passes, CallTheThreadsObjectsInTheFixedOrder) {
  plant.add<orv_sNodeHier>("Node-Buses");
  const orv_tOid objects[] = {
      add_unit<RecordedAgent>("Node-Buses-A").oid(),
      add_unit<RecordedRack>("Node-Buses-A-RA").oid(),
      add_unit<RecordedCard>("Node-Buses-A-RA-C3").oid(),
      plant.add<orv_sNodeHier>("Node-IO").oid(),
      add_unit<RecordedRack>("Node-IO-RIO").oid(),
      add_unit<RecordedRack>("Node-R").oid(),
      add_unit<RecordedCard>("Node-R-C1").oid(),
      add_unit<RecordedCard>("Node-R-C2").oid(),
      plant.node().oid(),
  };
  // A rack under Buses without an agent is not picked up, and Foreign belongs to another thread,
  // so neither shows in the traces.
  add_unit<RecordedRack>("Node-Buses-Stray");
  add_unit<RecordedRack>("Node-Foreign")->ThreadObject.oix += 1;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Init:R Init:C1 Init:C2 Init:RIO Init:A Init:RA Init:C3");
  // The node is an agent as well, but its methods leave no notes in the trace, so the log has to
  // show its init.
  EXPECT_TRUE(log.contains("I Init of IO agent Plant:Node"));
  EXPECT_EQ(rack_record(objects[1]).AgentControlled, 1);
  EXPECT_EQ(card_record(objects[6]).AgentControlled, 0);

  EXPECT_EQ(read_inputs(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Read:R Read:C1 Read:C2 Read:RIO Read:A Read:RA Read:C3");
  EXPECT_EQ(write_outputs(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Write:C1 Write:C2 Write:R Write:RIO Write:C3 Write:RA Write:A");
  EXPECT_EQ(swap_io(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Break:R Break:C1 Break:C2 Break:RIO Break:A Break:RA Break:C3");
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Close:C1 Close:C2 Close:R Close:RIO Close:C3 Close:RA Close:A");
  for (const orv_tOid oid : objects) EXPECT_EQ(links_to(oid), 0);

  thread.oix += 1;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Init:Foreign");
}

TEST_F(Passes, ServeEachObjectAtItsOwnInterval) {
  const orv_tCid reader = record(define_recorded<Recorded>("Reader"), {"IoCardInit", "IoCardRead"});
  const orv_tCid writer = record(define_recorded<Recorded>("Writer"), {"IoCardWrite"});
  add_rack("Node-R");
  // In scans of 0.1 s, 0.25 gives an interval of 2, 0.05 is raised to 1 and 0.3 gives 3. The first
  // scan serves them all; after that Two is due in scan 3 and Three in scan 4.
  add_unit<RecordedCard>("Node-R-Two")->ScanTime = 0.25F;
  add_unit<Recorded>("Node-R-One", {.cid = reader})->ScanTime = 0.05F;
  add_unit<Recorded>("Node-R-Three", {.cid = writer})->ScanTime = 0.3F;
  const auto slow = add_unit<RecordedCard>("Node-R-Seven");
  // As floats, 0.7 lies just below and 0.1 just above its decimal value, so the exact quotient is
  // a little under 7. Cutting it off would give 6.
  slow->ScanTime = 0.7F;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(card_record(slow.oid()).scan_interval, 7);
  // Keeps this card out of the traces, since just its interval matters here.
  card_record(slow.oid()).MethodDisabled = 1;
  trace.take();

  for (const char* calls :
       {"Read:Two Read:One Write:Two Write:Three", "Read:One", "Read:Two Read:One Write:Two", "Read:One Write:Three"}) {
    scan();
    EXPECT_EQ(trace.take(), calls);
  }

  // An input pass without an output pass counts as a scan.
  read_inputs();
  // The lone input pass was scan 5, so this is scan 6, where neither Two nor Three is due. If
  // output passes counted their own runs, this would be the fifth, and Write:Two would show.
  scan();
  EXPECT_EQ(trace.take(), "Read:Two Read:One Read:One");
}

TEST_F(Passes, SelectObjectsByProcessAndThread) {
  // Process has 16 bits with Neighbour right behind it. The ones in Neighbour would spoil the
  // value if Process were read as 32 bits.
  struct Narrow {
    orv_tUInt16 Process;
    orv_tUInt16 Neighbour;
    orv_tOid ThreadObject;
  };
  using Body = Narrow;
  record(define<Body>("Narrow").with({ORV_MEMBER(Process), ORV_MEMBER(Neighbour), ORV_MEMBER(ThreadObject)}),
         {"IoCardInit"});
  // These classes declare neither Process nor ThreadObject. The cases below serve such a card for
  // io_mProcess_User, and such an agent for all three processes.
  const auto bare = [&](const char* name, const char* action) {
    return standin::ObjectOptions{.cid = record(define<Body>(name).with({ORV_MEMBER(Neighbour)}), {action})};
  };
  // The first argument is there for its type alone, which picks the class to add.
  const auto add = [&]<class Kind>(Kind, const char* name, io_mProcess process, orv_tOid owner) {
    *plant.add<Kind>(name) = {{process, owner, 0}};
  };
  const orv_tOid foreign = {thread.oix + 1, thread.vid};

  add_rack("Node-R");
  add_unit<Narrow>("Node-R-Narrow")->Neighbour = 0xffff;
  plant.add<Narrow>("Node-R-BareCard", bare("BareCard", "IoCardInit"));
  add(RecordedCard{}, "Node-R-ForeignCard", io_mProcess_Plc, foreign);
  add(RecordedCard{}, "Node-R-TwoBitCard", io_mProcess_Plc | io_mProcess_User, thread);
  add(RecordedCard{}, "Node-R-UserCard", io_mProcess_User, foreign);
  add(RecordedRack{}, "Node-TwoBitRack", io_mProcess_Plc | io_mProcess_User, thread);
  add(RecordedRack{}, "Node-ForeignRack", io_mProcess_Plc | io_mProcess_Profibus, foreign);
  add(RecordedAgent{}, "Node-ForeignAgent", io_mProcess_Plc | io_mProcess_Profibus, foreign);
  plant.add<Narrow>("Node-BareAgent", bare("BareAgent", "IoAgentInit"));

  // A card's Process must equal the wanted one, so TwoBitCard appears nowhere; for TwoBitRack one
  // common bit is enough. The thread decides for Plc, but UserCard is served under User and
  // ForeignAgent under Profibus although another thread owns them.
  const std::pair<io_mProcess, const char*> cases[] = {
      {io_mProcess_Plc, "Init:Narrow Init:TwoBitRack Init:BareAgent"},
      {io_mProcess_User, "Init:BareCard Init:UserCard Init:TwoBitRack Init:BareAgent"},
      {io_mProcess_Profibus, "Init:ForeignAgent Init:BareAgent"},
  };
  for (const auto& [process, calls] : cases) {
    init_io(kScanTime, process);
    EXPECT_EQ(trace.take(), calls);
    close_io();
    trace.take();
  }
}

TEST_F(Passes, EndAtTheFirstFailingMethod) {
  add_small_tree();
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // One context serves all four cases, so a pass that failed must leave it usable for the next.
  const struct {
    const char* failing;
    std::function<orv_tStatus()> pass;
    const char* calls;
  } cases[] = {
      {"Read:C1", [&] { return read_inputs(); }, "Read:A Read:R Read:C1"},
      {"Write:R", [&] { return scan(); }, "Read:A Read:R Read:C1 Read:C2 Write:C1 Write:C2 Write:R"},
      {"Break:R", [&] { return swap_io(); }, "Break:A Break:R"},
      {"Close:C2", [&] { return io_close(ctx); }, "Close:C1 Close:C2"},
  };
  for (const auto& c : cases) {
    trace.take();
    // Replaces the failure of the case before: Read:C1 fails in the first case and goes through in
    // the second.
    trace.failing_call = c.failing;
    EXPECT_EQ(c.pass(), IO__ERRDEVICE);
    EXPECT_EQ(trace.take(), c.calls);
  }
  // The close ended at C2, before the link to C1 was released.
  EXPECT_EQ(links_to(card.oid()), 1);
}

TEST_F(Passes, LeaveOutWhatAFailedInitDidNotInitialise) {
  add_small_tree();
  trace.failing_call = "Init:C1";
  ASSERT_EQ(init_io(), IO__ERRDEVICE);
  EXPECT_EQ(trace.take(), "Init:A Init:R Init:C1");

  // Init ended at C1, so neither card is called, while the agent and the rack, whose Init
  // succeeded, are.
  scan();
  EXPECT_EQ(trace.take(), "Read:A Read:R Write:R Write:A");
  close_io();
  // Close reaches both cards all the same, so a Close method has to cope with a card whose Init
  // failed or was not called.
  EXPECT_EQ(trace.take(), "Close:C1 Close:C2 Close:R Close:A");
}

// Every allocation of the context's Init fails in turn: the framework's own give IO__ALLOC, a method's IO__ERRINIDEVICE
// (the recording methods allocate their notes), none lets an exception out, and what was made can be closed.
TEST_F(Passes, TurnAnExhaustedHeapIntoAStatus) {
  add_small_tree();
  add_point<AiPoint>("Node-A-R-C1-Level");
  ASSERT_EQ(init_io(), IO__SUCCESS);

  const auto start_afresh = [&] {
    // An init that fails early leaves no context, and then there is nothing to close.
    if (ctx != nullptr) close_io();
    trace.take();
  };
  std::set<orv_tStatus> failures;
  start_afresh();
  const orv_tStatus sts = fail_each_allocation([&] { return io_init(io_mProcess_Plc, thread, &ctx, 0, kScanTime); },
                                               [&](orv_tStatus short_sts, long) {
                                                 if (orv::failed(short_sts)) failures.insert(short_sts);
                                                 start_afresh();
                                               });
  EXPECT_EQ(sts, IO__SUCCESS);
  EXPECT_TRUE(failures.contains(IO__ALLOC));
  EXPECT_TRUE(failures.contains(IO__ERRINIDEVICE));

  EXPECT_EQ(trace.take(), "Init:A Init:R Init:C1 Init:C2");
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Read:A Read:R Read:C1 Read:C2 Write:C1 Write:C2 Write:R Write:A");
}

// A Swap method that runs out of heap, at each of its allocations in turn, fails its swap as an Init would.
TEST_F(Passes, TurnAnExhaustedHeapInASwapIntoAStatus) {
  add_small_tree();
  ASSERT_EQ(init_io(), IO__SUCCESS);

  int shortages = 0;
  trace.take();
  const orv_tStatus sts = fail_each_allocation([&] { return swap_io(io_eEvent_IoCommSwap); },
                                               [&](orv_tStatus short_sts, long) {
                                                 EXPECT_EQ(short_sts, IO__ERRINIDEVICE);
                                                 ++shortages;
                                                 trace.take();
                                               });
  EXPECT_EQ(sts, IO__SUCCESS);
  // Without a single shortage the check in the callback would not have run, and the test would
  // prove nothing.
  EXPECT_GT(shortages, 0);
}

TEST_F(Passes, CallNothingButTheEmergencyBreakWhileIoIsStopped) {
  add_small_tree();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  // A disabled rack is passed over, but its cards are still called, hence the traces with A, C1
  // and C2 and no R.
  rack_record(rack.oid()).MethodDisabled = 1;

  // The flags stop I/O with opposite values, EmergBreakTrue with 1 and IOReadWriteFlag with 0, so
  // flipping the bit serves both. The second flip starts I/O again without a new init.
  for (orv_tBoolean* flag : {&plant.node()->EmergBreakTrue, &io_handler->IOReadWriteFlag}) {
    trace.take();
    *flag ^= 1;
    EXPECT_EQ(read_inputs(), IO__IS_STOPPED);
    EXPECT_EQ(write_outputs(), IO__IS_STOPPED);
    EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__IS_STOPPED);
    EXPECT_EQ(swap_io(io_eEvent_IoCommEmergencyBreak), IO__SUCCESS);
    EXPECT_EQ(trace.take(), "CommBreak:A CommBreak:C1 CommBreak:C2");

    *flag ^= 1;
    EXPECT_EQ(read_inputs(), IO__SUCCESS);
    EXPECT_EQ(trace.take(), "Read:A Read:C1 Read:C2");
  }
}

TEST_F(Passes, InitTellsWhyThereIsNothingToDo) {
  EXPECT_EQ(init_io(0), IO__TIMEINVALID);
  EXPECT_EQ(ctx, nullptr);

  EXPECT_EQ(init_io(), IO__NO_RWACTION);
  EXPECT_TRUE(log.contains("I IO init: no read or write actions found for this process"));

  // Here a context is made, unlike after the invalid scan time, but it holds no agents.
  io_handler->IOReadWriteFlag = 0;
  EXPECT_EQ(init_io(), IO__IS_STOPPED);
  EXPECT_EQ(ctx->agentlist, nullptr);
}

TEST_F(Passes, AnObjectThatCannotBeLinkedIsLoggedAndTheOtherRacksGoOn) {
  add_small_tree();
  add_unit<RecordedRack>("Node-A-R2");
  start();
  // Keeps init from linking C1. C2 in the same rack is then not reached either, while the next
  // rack, R2, is.
  ASSERT_TRUE(orv::ok(gdh_SetObjectReadOnly(card.oid())));

  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Init:A Init:R Init:R2");
  EXPECT_EQ(log.count("E IO init error: configuration incomplete at Plant:Node-A-R-C1, %GDH-E-READONLY"), 1);
}

TEST_F(Passes, ALongNameIsCutInTheRecordOnly) {
  std::string name = "Node";
  // Seven levels of 30 characters after "Node" make 214, and "Plant:" brings them to 220, more
  // than the 199 that the record keeps. The interval of 0.5 / 0.1 = 5 shows that the object's
  // attributes are still found.
  for (int level = 0; level < 7; ++level) plant.add<orv_sNodeHier>(name += '-' + std::string(29, 'H'));
  const auto agent = add_unit<RecordedAgent>(name + "-A");
  agent->ScanTime = 0.5F;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(agent_record(agent.oid()).Name, ("Plant:" + name).substr(0, 199));
  EXPECT_EQ(agent_record(agent.oid()).scan_interval, 5);
}

TEST_F(Passes, ASwapContextHoldsOnlyWhatSwaps) {
  // Has no Swap method and must therefore be missing from the swap calls below.
  const orv_tCid reader = record(define_recorded<Recorded>("Reader"), {"IoCardRead", "IoCardClose"});
  add_small_tree();
  add_unit<Recorded>("Node-A-R-Reader", {.cid = reader});
  // Local is set to the User process and still gets its Swap call.
  add_unit<RecordedRack>("Node-Local")->Process = io_mProcess_User;
  add_point<DiPoint>("Node-A-R-C1-Ch");

  ASSERT_EQ(init_swap_io(), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "SwapInit:A");
  // A swap context does not set up channels, although C1 has one.
  EXPECT_EQ(card_record(card.oid()).chanlist[0].cop, nullptr);

  // The trace is not taken between these two calls, so the comparison also shows that the scan
  // reached no method.
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  EXPECT_EQ(trace.take(), "Swap:Local Swap:A Swap:R Swap:C1 Swap:C2");
}

TEST_F(Passes, RunWhileTheDatabaseIsLocked) {
  add_small_tree();
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Declared before the lock so that it is destroyed after it. The destructor of a future from
  // std::async waits for its task, so with the other order a scan that needed the lock would hang
  // the test instead of failing it after ten seconds.
  std::future<orv_tStatus> scanned;
  const orv::db::ScopeLock lock;
  scanned = std::async(std::launch::async, [&] { return scan(); });
  EXPECT_EQ(scanned.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace test
