// One twin, with the test in the place of the relay.
#include <fstream>

#include "messaging/qdb.h"
#include "plc/redu.h"
#include "plc/scan.h"
#include "plc/twin.h"
#include "tests/plc/plc_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

/// A message as its 32-bit words. A time is four of them, a table element seven.
using Words = std::vector<orv_tUInt32>;

constexpr orv_tUInt32 kVersion = 77;
constexpr orv_tVid kVolume = standin::Description::kDefaultNode;
constexpr orv_tCid kMotorClass = 0x00100008;
constexpr orv_tUInt32 kMotor = 20;
constexpr orv_tUInt32 kCount = 21;

// Sixteen bytes: Speed at offset 0, Local at 4 and Limits from 8 to 15. The offsets and sizes in
// the tables and messages below follow from this.
struct Motor {
  orv_tInt32 Speed;
  orv_tInt32 Local;
  orv_tInt32 Limits[2];
};

struct Sent {
  Words words;
  orv_tUInt32 msg_id;

  bool operator==(const Sent&) const = default;
};

/// The table of "Motor.Limits" and the Iv "Motor-Count", with one word changed if asked for.
Words table(std::size_t changed = 0, orv_tUInt32 word = 0) {
  // The header is words 0 to 7, with type 0, 56 bytes of elements, 2 elements, and the version
  // from word 4 on. The elements start at words 8 and 15, each with object, volume, class, offset,
  // size, flags and the number of bytes to transfer. Limits is 8 bytes at offset 8. The count is 4
  // bytes reached through the pointer at offset 80, which flag 1 marks.
  Words words = {0,      56,      2, 0,  kVersion, 0, 0, 0,  //
                 kMotor, kVolume, 0, 8,  8,        0, 8,     //
                 kCount, kVolume, 0, 80, 4,        1, 4};
  words[changed] = word;
  return words;
}

Words table(std::initializer_list<std::pair<std::size_t, orv_tUInt32>> changes) {
  Words words = table();
  for (const auto& [changed, word] : changes) words[changed] = word;
  return words;
}

class Redundancy : public PlcTest {
 protected:
  Redundancy() {
    using Body = Motor;
    // Local is not flagged, so it stays out of the table and the twin's value never replaces it.
    plant.classes.define<Body>("Motor", kMotorClass)
        .with({mirrored(ORV_MEMBER(Speed)), ORV_MEMBER(Local), mirrored(ORV_MEMBER(Limits))});
    motor = plant.add<Motor>("Motor", {.oix = kMotor});
    count = plant.add<orv_sClass_Iv>("Motor-Count", {.oix = kCount});

    packet->Prio = 3;
    packet->Hierarchies[2] = motor.oid();
    plant.node()->CurrentVersion = {kVersion, 0};
  }

  static standin::Attribute mirrored(const standin::Attribute& member) {
    return member.flagged(orv_mAdef_redutransfer);
  }

  void start_as(orv_eRedundancyState role) {
    // The role is set before the start-up, so the thread begins in it. The queue keeps the
    // thread's messages until sent() takes them.
    plant.node()->RedundancyState = role;
    start_scanning();
    qcom_sQid queue = orv::messaging::fixed_queue(0x80000004);
    ASSERT_TRUE(qcom_CreateQ(nullptr, &queue, nullptr, "relay"));
  }

  /// Puts a message into the receive queue of the thread whose packet has the priority `prio`.
  static void arrives(const Words& words, std::size_t bytes_missing = 0, int prio = 3) {
    const qcom_sQid queue = orv::plc::receive_queue(prio);
    // The size alone is cut, not the words: nine words with one byte missing make a message of 35
    // bytes.
    const qcom_sPut put{.size = static_cast<orv_tUInt32>(words.size() * 4 - bytes_missing),
                        .data = const_cast<orv_tUInt32*>(words.data())};
    ASSERT_TRUE(qcom_Put(nullptr, &queue, &put));
  }

  orv_tStatus receive(const Words& words, std::size_t bytes_missing = 0) {
    arrives(words, bytes_missing);
    return plc_redu_receive(&thread, 0);
  }

  static std::vector<Sent> sent() {
    std::vector<Sent> messages;
    // Empties the queue without waiting, so each call returns what was sent since the one before.
    // The get block is reset in each round, so nothing of the former message carries over.
    for (qcom_sGet get{}; qcom_Get(nullptr, &redu_cQredcom, &get, 0) != nullptr; get = {}) {
      const auto* words = static_cast<orv_tUInt32*>(get.data);
      // The queue's own header lies directly before the data and holds the priority and the
      // message id.
      const qdb_sBuffer& header = static_cast<qdb_sBuffer*>(get.data)[-1];
      EXPECT_EQ(header.b.prio, 3U);
      messages.push_back({{words, words + get.size / 4}, header.b.msg_id});
      qcom_Free(nullptr, get.data);
    }
    return messages;
  }

  static Words sent_types() {
    Words types;
    for (const Sent& message : sent()) types.push_back(message.words[0]);
    return types;
  }

  std::string printed_table() {
    testing::internal::CaptureStdout();
    redu_print_table(thread.redu);
    return testing::internal::GetCapturedStdout();
  }

  std::array<orv_tInt32, 5> values() {
    return {motor->Speed, motor->Local, motor->Limits[0], motor->Limits[1], get<orv_tInt32>("Motor-Count.ActualValue")};
  }

  // 1/4096 s is less than a millisecond, so the scan time in whole milliseconds comes out as 0.
  // The thread is declared before the packet because the packet lies below it in the plant.
  TestThread& thread = add_thread("A", 0x1p-12F);
  standin::Object<orv_sClass_RedcomPacket> packet = plant.add<orv_sClass_RedcomPacket>("Node-Plc-A-Packet");
  standin::Object<Motor> motor;
  standin::Object<orv_sClass_Iv> count;
};

TEST_F(Redundancy, TheActiveSideSendsItsTableOnceAndItsValuesAfterEveryScan) {
  start_as(orv_eRedundancyState_Active);
  *motor = {1, 2, {3, 4}};
  thread.code = [&] { ++cell<orv_tInt32>(count->ActualValue); };

  scan(thread, 2);
  const orv_tUInt32 iv = orv_eClass_Iv + 1;
  // Three elements of 28 bytes give 84, and with 32 bytes of header a table packet of 116. The
  // values take 4 + 8 + 4 = 16 bytes, and with 24 bytes of header 40. They are 1, 3, 4 and the
  // count, which the code raises before each sending; Local's 2 is missing. TransmitCnt is 2, as
  // the table is not counted.
  EXPECT_THAT(sent(), ElementsAre(Sent{{0,      84,       3,
                                        0,      kVersion, 0,
                                        0,      0,  //
                                        kMotor, kVolume,  kMotorClass + 1,
                                        0,      4,        0,
                                        4,  //
                                        kMotor, kVolume,  kMotorClass + 1,
                                        8,      8,        8,
                                        8,  //
                                        kCount, kVolume,  iv,
                                        80,     4,        1,
                                        4},
                                       1003},
                                  Sent{{1, 16, kVersion, 0, 0, 0, 1, 3, 4, 1}, 3},
                                  Sent{{1, 16, kVersion, 0, 0, 0, 1, 3, 4, 2}, 3}));
  EXPECT_EQ(packet->TableStatus, REDU__TABLESENT);
  EXPECT_THAT((Words{packet->TablePacketSize, packet->Attributes, packet->PacketSize, packet->TransmitCnt}),
              ElementsAre(116, 3, 40, 2));

  arrives({3});
  scan(thread);
  // The answer goes out ahead of the values of the same scan, hence the look at the first message
  // alone.
  EXPECT_EQ(sent().at(0), (Sent{{4, 0, kVersion, 0, 0, 0}, 0}));
}

TEST_F(Redundancy, TheTableFollowsComponentsSubclassesAndSharedMounts) {
  struct Body {
    Motor Super;
    orv_tInt64 Speed;
    orv_tInt32 Virtual;
    orv_sClass_Iv Counts[2];
  };
  plant.classes.define<Body>("Line", 0x00100010)
      .with({ORV_MEMBER(Super), mirrored(ORV_MEMBER(Speed)), ORV_MEMBER(Counts),
             mirrored(ORV_MEMBER(Virtual)).flagged(orv_mAdef_rtvirtual)});
  plant.add_volume("Shared", 0x00010201, orv_eClass_SharedVolume);
  const auto line = plant.add<Body>("Line");
  plant.add_mount("Line-Shared", plant.add<orv_sClass_Av>("Shared:Level").oid());
  plant.add_mount("Line-Own", motor.oid());
  const auto unplaced = plant.add<orv_sClass_Iv>("Line-Unplaced");
  packet->Hierarchies[2] = line.oid();
  start_as(orv_eRedundancyState_Active);
  // Cleared after the start-up, which gives the signals their pointers. An Iv without one gets no
  // line in the table.
  unplaced->ActualValue = 0;

  ASSERT_EQ(redu_create_table(thread.redu), REDU__TABLECREATED);
  // Each offset adds up the sizes before it: 0, 4, 12, 20, 24, 28. The inherited Speed is spelled
  // with Super because the subclass has a Speed too, while Limits needs no prefix. Virtual is left
  // out in spite of its transfer flag. The mount of Shared:Level is followed, but not that of the
  // motor, which lies in the node's own volume.
  const std::string expected =
      "    0     4 Plant:Line.Super.Speed\n"
      "    4     8 Plant:Line.Limits\n"
      "   12     8 Plant:Line.Speed\n"
      "   20     4 Plant:Line.Counts[0].ActualValue\n"
      "   24     4 Plant:Line.Counts[1].ActualValue\n"
      "   28     4 Shared:Level.ActualValue\n";
  EXPECT_EQ(printed_table(), expected);
  EXPECT_EQ(thread.redu->t[0].p, &line->Super.Speed);

  // A twin of the same load takes the table as it stands.
  orv::ByteView message;
  redu_send_table(thread.redu, &message);
  // A view does not own its bytes, so they are copied before the table is freed.
  const std::vector<std::uint8_t> sent_table(message.begin(), message.end());
  redu_free_table(thread.redu);
  EXPECT_EQ(redu_receive_table(thread.redu, sent_table), REDU__TABLERECEIVED);
  EXPECT_EQ(printed_table(), expected);
}

TEST_F(Redundancy, ATableEndsAtAnAliasOfAnAncestorAndFailsAtAMissingObject) {
  // The alias leads from below the motor back to the motor; following it would never end.
  plant.add_alias("Motor-Again", motor.oid());
  start_as(orv_eRedundancyState_Active);
  EXPECT_EQ(redu_create_table(thread.redu), REDU__TABLECREATED);

  // The motor in slot 2 is still good, yet nothing goes out: a table that cannot be completed is
  // not sent in part.
  packet->Hierarchies[3] = {999, kVolume};
  EXPECT_EQ(plc_redu_send(&thread), GDH__NOTMOUNTED);
  EXPECT_EQ(packet->TableStatus, GDH__NOTMOUNTED);
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Redundancy, ThePassiveSideAsksForTheTableAndThenTakesValuesInPlaceOfScanning) {
  start_as(orv_eRedundancyState_Passive);

  EXPECT_THAT(scan(thread, 2), IsEmpty());
  EXPECT_THAT(sent(), ElementsAre(Sent{{3}, 0}));

  arrives({4, 0, kVersion, 0, 0, 0});
  scan(thread, 2);
  EXPECT_THAT(sent(), ElementsAre(Sent{{2}, 0}));

  arrives(table());
  // The table lists Limits and the count, so 5, 6 and 7 go there and Speed stays 0. The message
  // with the other version is dropped and not counted, which leaves ReceiveCnt at 1.
  arrives({1, 12, kVersion, 0, 0, 0, 5, 6, 7});
  arrives({1, 12, kVersion + 1, 0, 0, 0, 8, 8, 8});
  EXPECT_THAT(scan(thread, 3), IsEmpty());
  EXPECT_THAT(values(), ElementsAre(0, 0, 5, 6, 7));
  EXPECT_EQ(packet->TableStatus, REDU__TABLERECEIVED);
  EXPECT_EQ(packet->ReceiveCnt, 1U);
  EXPECT_EQ(clock.elapsed(), 0ns);
}

TEST_F(Redundancy, EachSideAnswersAsItsRoleAsks) {
  // Types 0 to 4 are a table, values, a request for the table, a request for the version, and a
  // version. A twin that reports the same version is asked for its table; one that reports a later
  // version is sent the table of this side.
  const struct {
    Words message;
    Words passive_answer;
    Words active_answer;
  } cases[] = {
      {{2}, {0}, {0}},
      {{3}, {4}, {4}},
      {{4, 0, kVersion, 0, 0, 0}, {2}, {2}},
      {{4, 0, kVersion, 0, 1, 0}, {0}, {0}},
      {{4, 0, kVersion, 0, 2'000'000'000, 0}, {0}, {0}},
      {table(4, kVersion + 1), {}, {}},
      {{7}, {}, {}},
  };
  start_as(orv_eRedundancyState_Init);

  testing::internal::CaptureStdout();
  for (const auto& c : cases) {
    EXPECT_EQ(receive(c.message), PLC__SUCCESS);
    EXPECT_EQ(sent_types(), c.passive_answer) << &c - cases;
    arrives(c.message);
    EXPECT_EQ(plc_redu_receive_active(&thread), PLC__SUCCESS);
    EXPECT_EQ(sent_types(), c.active_answer) << &c - cases;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Redu: Unknown message type 7\nRedu: Unknown message type\n");
  EXPECT_EQ(log.count("W Table version differs from current load version"), 2);

  arrives({1, 12, kVersion + 1, 0, 0, 0, 5, 6, 7});
  EXPECT_EQ(plc_redu_receive_active(&thread), PLC__SUCCESS);
  EXPECT_THAT(values(), testing::Each(0));
}

TEST_F(Redundancy, ADamagedMessageWritesNothingAndLeavesTheTable) {
  const orv_tOid alias = plant.add_alias("MotorAlias", motor.oid());
  // Some cases miss a bound narrowly: 9 bytes from offset 8 end at 17 in a body of 16, and 8 plain
  // bytes from 76 run into the pointer at 80. Two would pass a check done in 32 bits: 0x40000002
  // elements of 28 bytes come to 56 again, and 8 + 0xFFFFFFFC comes to 4.
  const struct {
    const char* fault;
    Words message;
    std::size_t bytes_missing = 0;
    // The two messages with a malformed version give 0 instead of an error, but must write nothing
    // either.
    orv_tStatus sts = GDH__SIZE;
  } cases[] = {
      {"no type", {1}, 1},
      {"short version", {4, 0, kVersion, 0, 0, 0}, 1},
      {"short cyclic header", {1, 12, kVersion}},
      {"values cut", {1, 12, kVersion, 0, 0, 0, 5, 6, 7}, 1},
      {"too few values", {1, 8, kVersion, 0, 0, 0, 5, 6}},
      {"malformed cyclic version", {1, 12, kVersion, 0, ~0U, ~0U, 5, 6, 7}, 0, 0},
      {"short table header", {0, 0, 0, 0, kVersion}},
      {"elements cut", table(), 1},
      {"count beyond the elements", table(2, 3)},
      {"count that wraps", table(2, 0x40000002)},
      {"malformed table version", table(7, 1), 0, 0},
      {"no such object", table(8, 999), 0, GDH__NOSUCHOBJ},
      {"another object's body", table(8, alias.oix)},
      {"offset outside the body", table(11, 16)},
      {"end outside the body", table(14, 9)},
      {"size that wraps", table(14, 0xFFFFFFFC)},
      {"no pointer there", table(13, orv_mAttrRef_Indirect)},
      {"inside the pointer", table(18, 84)},
      {"more than the pointer leads to", table(21, 5)},
      {"a pointer's own bytes", table(20, 0)},
      {"across into a pointer", table({{18, 76}, {19, 8}, {20, 0}, {21, 8}})},
      {"another class's attribute", table(17, orv_eClass_Av + 1), 0, GDH__OBJTYPE},
  };
  start_as(orv_eRedundancyState_Passive);
  // A good table comes first, so the cyclic cases are measured against its 12 bytes, and the last
  // step can show that no refused table has replaced it.
  ASSERT_EQ(receive(table()), PLC__SUCCESS);

  for (const auto& c : cases) EXPECT_EQ(receive(c.message, c.bytes_missing), c.sts) << c.fault;
  EXPECT_THAT(values(), testing::Each(0));
  EXPECT_THAT(sent(), IsEmpty());

  EXPECT_EQ(receive({1, 12, kVersion, 0, 0, 0, 5, 6, 7}), PLC__SUCCESS);
  EXPECT_THAT(values(), ElementsAre(0, 0, 5, 6, 7));
}

TEST_F(Redundancy, AValueThatOnlyTheTwinHasKeepsItsPlace) {
  start_as(orv_eRedundancyState_Passive);
  count->ActualValue = 0;
  Words count_first = table();
  // Exchanges the two elements of seven words each, so that the value with no place here comes
  // before those that have one.
  std::swap_ranges(&count_first[8], &count_first[15], &count_first[15]);

  ASSERT_EQ(receive(count_first), PLC__SUCCESS);
  ASSERT_EQ(receive({1, 12, kVersion, 0, 0, 0, 5, 6, 7}), PLC__SUCCESS);
  plc_redu_send(&thread);
  // The 5 has nowhere to go, but its 4 bytes are stepped over, so 6 and 7 still reach Limits. In
  // the message sent, the same place is filled with 0 and the size stays 12.
  EXPECT_THAT(sent(), ElementsAre(Sent{{1, 12, kVersion, 0, 0, 0, 0, 6, 7}, 3}));
}

TEST_F(Redundancy, APointerThatLeadsOutOfTheDatabaseRefusesTheTable) {
  start_as(orv_eRedundancyState_Passive);
  ASSERT_EQ(receive(table()), PLC__SUCCESS);

  // Values of the twin can put anything there.
  const orv_tRtdbRef pointer = count->ActualValue;
  // The first value keeps the upper ten bits and sets the 54 below them; the second sets the upper
  // ten alone. The table must be refused for both, or later values would be written through the
  // pointer.
  for (const orv_tRtdbRef elsewhere : {pointer | ((1ULL << 54) - 1), 1023ULL << 54}) {
    count->ActualValue = elsewhere;
    EXPECT_EQ(receive(table()), GDH__RTDBNULL) << std::hex << elsewhere;
  }

  count->ActualValue = pointer;
  EXPECT_EQ(receive({1, 12, kVersion, 0, 0, 0, 5, 6, 7}), PLC__SUCCESS);
  EXPECT_THAT(values(), ElementsAre(0, 0, 5, 6, 7));
}

TEST_F(Redundancy, APassiveThreadNeverSpins) {
  start_as(orv_eRedundancyState_Passive);
  ASSERT_EQ(thread.i_scan_time, 0);

  scan(thread);
  EXPECT_EQ(thread.redu->queue_status, QCOM__TMO);

  // Without its queue the receive cannot wait any more, and the thread would run round without a
  // pause. It sleeps for its period instead: 1 s / 4096 is 244,140 whole nanoseconds.
  qcom_DeleteQ(nullptr, &thread.redu->rcv_qid);
  scan(thread);
  EXPECT_EQ(clock.elapsed(), 244'140ns);
}

TEST_F(Redundancy, TheTakeoverStartsANewPeriodFromTheLastValues) {
  thread.object->ScanTime = 0.25F;
  const auto watchdog = plant.add<orv_sClass_CycleSup>("Node-Plc-A-Watchdog");
  watchdog->MaxDelay = 1;
  watchdog->DelayAction = orv_eSupDelayActionEnum_StopIO;
  start_as(orv_eRedundancyState_Passive);
  arrives(table());
  scan(thread);

  // Counted from before the takeover, this hour would exceed the limit of 1 s and slip thousands
  // of periods.
  clock.advance(1h + 10ms);
  arrives({1, 12, kVersion, 0, 0, 0, 5, 6, 7});
  plant.node()->RedundancyState = orv_eRedundancyState_Active;
  // Values still in the queue at the takeover are taken in before the code runs, so its copy
  // already holds the 7.
  thread.code = [&] { EXPECT_EQ(thread.copy.iv_a.as<orv_tInt32>()[0], 7); };

  EXPECT_THAT(scan(thread, 2), ElementsAre("read and reset", "code", "write", "read", "code", "write"));
  // 1 h 10 ms plus two periods of 250 ms: the grid starts at the takeover, not at the old start.
  EXPECT_EQ(clock.elapsed(), 1h + 510ms);
  EXPECT_EQ(thread.sliped, 0U);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U);
}

TEST_F(Redundancy, AtATakeoverEachThreadMindsOnlyItsOwnCycleLimits) {
  TestThread& other = add_thread("B");
  const auto other_packet = plant.add<orv_sClass_RedcomPacket>("Node-Plc-B-Packet");
  other_packet->Prio = 4;
  other_packet->Hierarchies[2] = motor.oid();
  thread.object->ScanTime = 0.25F;
  for (const char* name : {"Node-Plc-A-Watchdog", "Node-Plc-B-Watchdog"}) {
    const auto watchdog = plant.add<orv_sClass_CycleSup>(name);
    watchdog->MaxDelay = 0.5F;
    watchdog->DelayAction = orv_eSupDelayActionEnum_StopIO;
  }
  start_as(orv_eRedundancyState_Passive);
  arrives(table());
  arrives(table(), 0, other_packet->Prio);
  scan(thread);
  scan(other);

  clock.advance(1h);
  plant.node()->RedundancyState = orv_eRedundancyState_Active;
  // B is active now, but A has not scanned since the change of role, so its hour without a scan
  // must not count.
  scan(other);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U) << "a limit of a thread that still mirrors its twin";

  // Scanning B from within A's code stands for a second thread that runs meanwhile. By then A has
  // been in its scan for 1 s, beyond the 0.5 s allowed.
  thread.code = [&] {
    clock.advance(1s);
    orv::plc::scan(&other);
  };
  scan(thread);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 1U) << "a thread that stalls in its first scan after the takeover";
  EXPECT_THAT(log.lines(), ElementsAre("F CycleSup delayed with action Stop I/O"));
}

TEST_F(Redundancy, AThreadThatMirrorsItsTwinHasNoLimitAfterAHalt) {
  TestThread& other = add_thread("B");
  thread.object->ScanTime = 0.25F;
  const auto watchdog = plant.add<orv_sClass_CycleSup>("Node-Plc-A-Watchdog");
  watchdog->MaxDelay = 0.5F;
  watchdog->DelayAction = orv_eSupDelayActionEnum_StopIO;
  const auto simulator = plant.add<orv_sClass_SimulateConfig>("Node-Simulator");
  // The same index 1 ties the selection to the thread object, so the orders below are meant for A.
  simulator->InitDone = simulator->ThreadSelected[1] = 1;
  simulator->PlcThreads[1] = thread.object.oid();
  start_as(orv_eRedundancyState_Passive);
  io_handler->IOSimulFlag = 1;
  arrives(table());
  scan(thread);

  simulator->PlcHaltOrder = 1;
  scan(thread);
  simulator->PlcContinueOrder = 1;
  scan(thread);
  // After the halt A mirrors its twin again, so the hour that B finds at its scan must not count
  // as a delay of A.
  clock.advance(1h);
  scan(other);
  EXPECT_EQ(plant.node()->EmergBreakTrue, 0U);
  EXPECT_EQ(watchdog->DelayCount, 0U);
}

TEST_F(Redundancy, AnApplicationSendsAndReceivesItsOwnData) {
  const auto config = plant.add<orv_sClass_RedcomConfig>("Node-Redcom");
  start_as(orv_eRedundancyState_Off);
  ASSERT_EQ(redu_appl_init(&thread.redu, &*packet), REDU__SUCCESS);

  // The first six words, 24 bytes, are room for the header, which sending fills in: the nines give
  // way to type 1, the whole size of 28 and version 5. So 20 bytes are too few, and 42 is the only
  // word of data.
  Words message = {9, 9, 9, 9, 9, 9, 42};
  EXPECT_EQ(redu_appl_send(thread.redu, message.data(), 20, {5, 0}, 8), GDH__SIZE);
  EXPECT_TRUE(orv::ok(redu_appl_send(thread.redu, message.data(), 28, {5, 0}, 8)));
  EXPECT_THAT(sent(), ElementsAre(Sent{{1, 28, 5, 0, 0, 0, 42}, 8}));

  void* received = nullptr;
  int size = 0;
  arrives({1, 2});
  EXPECT_TRUE(orv::ok(redu_appl_receive(thread.redu, 0, &received, &size)));
  EXPECT_THAT((Words{packet->TransmitCnt, packet->ReceiveCnt, packet->PacketSize}), ElementsAre(1, 1, 8));
  EXPECT_EQ(redu_appl_receive(thread.redu, 500, &received, &size), QCOM__ALLOCQUOTA);
  EXPECT_EQ(clock.elapsed(), 500ms);

  EXPECT_EQ(redu_set_state(orv_eRedundancyState_Passive), REDU__SUCCESS);
  EXPECT_THAT((Words{config->SetActive, config->SetPassive, config->SetOff}), ElementsAre(0, 1, 0));
}

TEST_F(Redundancy, ANodeFindsItselfInItsFile) {
  // The first file gives 3, the third number after the name, past both kinds of comment and with a
  // tab as separator. In the second, a line of another node with too few numbers ends the search
  // before the right line. In the third, "nodes" must not pass for "node".
  const std::pair<const char*, orv_tStatus> cases[] = {
      {"# one\n! two\nother 1 2 3 4\nnode\t1 2 3 4\n", REDU__SUCCESS},
      {"other 1 2 3 \nnode 1 2 3 4\n", REDU__LOCALNODE},
      {"nodes 1 2 3 4\n", REDU__LOCALNODE},
  };
  const standin::ScopedVariable load_directory("orvp_load", directory().c_str());
  int state = 0;
  EXPECT_EQ(redu_get_initial_state("node", 7, &state), REDU__REDCOMFILE);

  for (const auto& [text, sts] : cases) {
    std::ofstream(path_of("ld_redcom_node_0007.dat")) << text;
    state = 0;
    EXPECT_EQ(redu_get_initial_state("node", 7, &state), sts) << text;
    EXPECT_EQ(state, sts == REDU__SUCCESS ? 3 : 0);
  }
}

}  // namespace
}  // namespace test
