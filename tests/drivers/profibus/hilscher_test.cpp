/*
 * Runs the Hilscher master against a fake board and checks both sides: the calls and messages the
 * board receives, and the status, values and log lines the objects show. The fixtures build the
 * plant before Init, since Init downloads slaves and bus from it. A test then sets the board's
 * task state, scans, and compares what has been recorded since forget_history(). The history
 * accumulates, so exact comparisons depend on clearing it at the right moment.
 */
#include "tests/drivers/profibus/fake_hilscher_board.h"
#include "tests/drivers/profibus/profibus_test.h"
#include "tests/support/fake_clock.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Module = orv_sClass_Pb_Module;

// Places in the task state.
constexpr int kMode = 1;
// Two bytes, which the tests write as a pair.
constexpr int kError = 2;
// One bit per address, as in the list at 48: slave 10 has bit 2 of the second byte. Each list has
// 16 bytes, enough for addresses 0 to 127.
constexpr int kExchanging = 32;
constexpr int kHasDiagnosis = 48;

// Six bytes are the least that counts as a diagnosis; whatever follows them is the slave's
// extended diagnosis.
const Bytes kHealthy = {0, 0x0C, 0, 1, 0xAB, 0xCD};

class Hilscher : public ProfibusTest {
 protected:
  // The members are built before this body runs, so the master already exists here.
  Hilscher() { give_bus_parameters(*master); }

  /// Closes what an earlier case has left, and runs Init.
  orv_tStatus init_afresh() {
    // Without a context there is nothing to close, as on the first round of a loop.
    if (ctx != nullptr) close_io();
    forget_history();
    return init_io();
  }

  // Mode 192 is the one that brings the master to PB__NORMAL, and it takes a scan to notice it.
  // The history is cleared last, so that tests see only what follows the start.
  void start_bus() {
    ASSERT_EQ(init_io(), IO__SUCCESS);
    board.task_state[kMode] = 192;
    scan();
    forget_history();
  }

  void forget_history() {
    board.take_messages();
    board.calls.clear();
    log.clear();
  }

  /// One scan in which the board has these diagnoses to offer.
  void report(const std::map<int, Bytes>& diagnoses) {
    board.diagnoses = diagnoses;
    // Address 10 sets bit 2 of byte 49.
    for (const auto& [address, bytes] : diagnoses) board.task_state[kHasDiagnosis + address / 8] |= 1 << address % 8;
    read_inputs();
    // The flags go again, or the next scan would ask once more. The diagnoses themselves stay with
    // the board until the next report.
    put(board.task_state, Bytes(16), kHasDiagnosis);
  }

  FakeClock clock;
  FakeHilscherBoard board;
  const standin::Object<orv_sClass_Pb_Hilscher> master = add_unit<orv_sClass_Pb_Hilscher>("Node-Bus");
  const standin::Object<Slave> slave = add_slave("S", 3);
};

/// Slave 3 has modules of 3 and 2 bytes of input and 0 and 1 of output; slave 10 one of 4 and 2.
class HilscherPlant : public Hilscher {
 protected:
  HilscherPlant() {
    add_unit<Module>("Node-Bus-S-A");
    // Two bytes for the level and one shared by the two bits make the module's 3 bytes of input.
    add_point<AiPoint>("Node-Bus-S-A-Level", orv_eDataRepEnum_Int16);
    add_point<DiPoint>("Node-Bus-S-A-D0", orv_eDataRepEnum_Bit8, 0);
    add_point<DiPoint>("Node-Bus-S-A-D1", orv_eDataRepEnum_Bit8, 1);
    add_unit<Module>("Node-Bus-S-B");
    count = add_point<IiPoint>("Node-Bus-S-B-Count", orv_eDataRepEnum_Int16);
    pump = add_point<DoPoint>("Node-Bus-S-B-Pump", orv_eDataRepEnum_Bit8, 0);

    // A rack without a slave stands between the two. It must neither be counted nor shift the
    // offsets of slave 10.
    add_rack("Node-Bus-Foreign");
    other = add_slave("T", 10);
    add_unit<Module>("Node-Bus-T-A");
    total = add_point<IiPoint>("Node-Bus-T-A-Total", orv_eDataRepEnum_Int32);
    speed = add_point<IoPoint>("Node-Bus-T-A-Speed", orv_eDataRepEnum_Int16);

    // This module has a byte of its own, yet slave 10 is expected to have 4 bytes of input, which
    // Total alone fills.
    const auto uncounted = add_unit<orv_sClass_Pb_Ai>("Node-Bus-T-Ai");
    uncounted->NumberOfChannels = uncounted->BytesPerChannel = 1;
    add_point<AiPoint>("Node-Bus-T-Ai-0");
  }

  standin::Object<Slave> other;
  IiPoint count, total;
  DoPoint pump;
  IoPoint speed;
};

TEST_F(HilscherPlant, DownloadsEachSlaveWithItsAddressTableAndThenTheBus) {
  master->StallTime = 0x0304;
  // It bears the number 9, while the downloads count from 1, so Init has to read past it and still
  // succeed.
  board.post({16, 3, 0, 9, 68, 55, 0, 0});  // The answer to something else.
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Only the first seven calls are compared; those behind them repeat the download for the other
  // slave and the bus.
  EXPECT_THAT(std::vector(board.calls.begin(), board.calls.begin() + 7),
              ElementsAre("DevOpenDriver", "DevInitBoard 1", "DevPutTaskParameter 1 2", "DevReset 1 3 8000",
                          "DevGetInfo 1 1 64", "DevPutMessage 1 5000", "DevGetMessage 1 5000"));
  EXPECT_EQ(board.task_parameters, joined({{3, 0, 1, 4, 3, 0, 0, 0, 0x75, 0x05}, Bytes(6)}));

  // Both lengths include their own two bytes: 2 + 7 + 3 bytes of user data make 12, and 2 + 2 of
  // configuration make 4. The slave object holds the second length high byte first, the message
  // low byte first.
  const Bytes parameters = {12, 0, 0x88, 0x22, 0x23, 0, 0xAB, 0xCD, 0x21, 0xA1, 0xA2, 0xA3, 4, 0, 0xC1, 0xC2};
  // The address table has 2 inputs and 1 output: inputs at 0 and 3, an output at 0, each with
  // 0x8000 added. Module A has no output and so no entry. In all, 4 + 12 + 16 + 12 bytes make the
  // 44 in front.
  const Bytes first = joined({{44, 0, 0x80, 0}, Bytes(12), parameters, {10, 0, 2, 1, 0, 0x80, 3, 0x80, 0, 0x80, 2, 0}});
  // Slave 10 follows on slave 3: its input starts at 5, behind 3 + 2 bytes, and its output at 1.
  const Bytes second = joined({{42, 0, 0x80, 0}, Bytes(12), parameters, {8, 0, 1, 1, 5, 0x80, 1, 0x80, 2, 0}});
  // Words go low byte first, so a Tsl of 0x0102 shows as 2, 1.
  const Bytes bus = {32, 0, 0,  6,  2,  1,    4,  3,  6,  5,  7,  8,  12, 11,
                     10, 9, 13, 14, 15, 0x80, 18, 17, 20, 19, 22, 21, 0,  1};
  // The third byte is the size behind the eight-byte header, 4 more than the block: 48 for 44. The
  // fourth counts the messages, and address 127 stands for the bus.
  EXPECT_THAT(board.take_messages(), ElementsAre(joined({{3, 16, 48, 1, 0, 0, 68, 0}, {0, 3, 0, 0}, first}),
                                                 joined({{3, 16, 46, 2, 0, 0, 68, 0}, {0, 10, 0, 0}, second}),
                                                 joined({{3, 16, 35, 3, 0, 0, 68, 0}, {0, 127, 0, 0}, bus, Bytes(3)})));

  // No scan has read the board's mode yet, so the master is still PB__NOTINIT.
  EXPECT_EQ(std::tuple(master->Status, master->NumberSlaves), std::tuple(PB__NOTINIT, 2));
  EXPECT_TRUE(log.contains("I Profibus DP slave 10: in offs 5, input size 4, out offs 1, out size 2"));
  EXPECT_FALSE(log.contains("ERROR"));
}

TEST_F(HilscherPlant, DataLiesWhereTheAddressTablesSay) {
  start_bus();
  // A good diagnosis brings both slaves to PB__NORMAL before their data is looked at.
  report({{3, kHealthy}, {10, kHealthy}});
  forget_history();

  // Count lies at 3 and Total at 5, both low byte first: 02 01 reads as 0x0102.
  put(board.inputs, {0x02, 0x01, 0x06, 0x05, 0x04, 0x03}, 3);
  pump.value() = 1;
  speed.value() = 0x0708;
  scan();
  EXPECT_EQ(std::tuple(count.value(), total.value()), std::tuple(0x0102, 0x03040506));
  EXPECT_EQ(part(board.outputs, 0, 4), (Bytes{1, 8, 7, 0}));
  // Each slave has an exchange of its own, 5 and 4 bytes in, later 1 and 2 bytes out. A watchdog
  // trigger with a rising count precedes each, and state and messages are read between inputs and
  // outputs.
  EXPECT_THAT(board.calls, ElementsAre("DevTriggerWatchDog 1 1 0", "DevExchangeIO 1 0 5 100",
                                       "DevTriggerWatchDog 1 1 1", "DevExchangeIO 1 0 4 100", "DevGetTaskState 1 2",
                                       "DevGetMessage 1 0", "DevTriggerWatchDog 1 1 2", "DevExchangeIO 1 1 0 100",
                                       "DevTriggerWatchDog 1 1 3", "DevExchangeIO 1 2 0 100"));

  board.failing = "DevExchangeIO";
  other->DisableSlave = 1;
  // An exchange is held to 256 bytes, whatever size the slave states. Both of its exchanges fail
  // in this scan, yet the error count rises by one only.
  slave->BytesOfInput = slave->BytesOfOutput = 300;
  scan();
  EXPECT_EQ(std::tuple(slave->ErrorCount, other->ErrorCount), std::tuple(1, 0));
  EXPECT_THAT(board.calls, testing::IsSupersetOf({"DevExchangeIO 1 0 256 100", "DevExchangeIO 1 256 0 100"}));
}

TEST_F(HilscherPlant, AnUnfitSlaveIsNotDownloadedAndTakesNoRoom) {
  // 31 channels of 8 bytes behind the slave's own 5 make 253. An Int24 fills the 256 exactly,
  // while an Int32 would end at 257.
  std::vector<standin::Object<orv_sClass_ChanIi>> filler;
  for (int i = 0; i < 32; ++i) filler.push_back(plant.add<orv_sClass_ChanIi>("Node-Bus-S-B-" + std::to_string(i)));

  const struct {
    int user_size, config_size;
    orv_eDataRepEnum last_filler;  // Behind 253 bytes.
    bool fits;
  } cases[] = {
      {199, 4, orv_eDataRepEnum_Int24, true},  {200, 4, orv_eDataRepEnum_Int24, false},
      {3, 4, orv_eDataRepEnum_Int32, false},   {3, 1, orv_eDataRepEnum_Int24, false},
      {999, 4, orv_eDataRepEnum_Int24, false}, {3, 999, orv_eDataRepEnum_Int24, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    slave->PrmUserDataLen = c.user_size;
    slave->ConfigDataLen = c.config_size;
    for (const auto& channel : filler) channel->Representation = orv_eDataRepEnum_Int64;
    filler.back()->Representation = c.last_filler;
    ASSERT_EQ(init_afresh(), IO__SUCCESS);

    // One message per slave that fits, and one for the bus. Init succeeds even if a slave is left
    // out.
    EXPECT_EQ(board.take_messages().size(), c.fits ? 3 : 2);
    EXPECT_EQ(log.contains("E ERROR Init Profibus DP slave Node-Bus-S"), !c.fits);
    EXPECT_EQ(std::tuple(slave->BytesOfInput, slave->BytesOfOutput), c.fits ? std::tuple(256, 1) : std::tuple(0, 0));
    // Slave 10 moves up to offset 0 when slave 3 is left out.
    EXPECT_EQ(std::tuple(other->OffsetInputs, other->OffsetOutputs), c.fits ? std::tuple(256, 1) : std::tuple(0, 0));
  }
}

TEST_F(Hilscher, ASlaveOfAnotherThreadIsDownloadedWithoutModules) {
  slave->ThreadObject = {};
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("Profibus DP Master Plant:Node-Bus -  Can't find rack for slave 3"));
  // The table lies behind 12 bytes of headers and 4 + 12 + 16 of the block, at 44. It is present
  // even without entries: its length of 4 covers itself and two counts of 0.
  EXPECT_EQ(part(board.take_messages()[0], 44, 6), (Bytes{4, 0, 0, 0, 2, 0}));
}

TEST_F(Hilscher, ExplainsRefusedDownloads) {
  // Keyed by message number: 1 is the only slave, 2 the bus. The refused slave does not stop Init,
  // the refused bus does.
  board.errors = {{1, 19}, {2, 55}};
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);

  EXPECT_TRUE(log.contains("I Profibus DP Master Plant:Node-Bus - DDLM Download: master not in offline"));
  EXPECT_EQ(log.count("E appears to be set for offline configuration.  To make"), 1);
  EXPECT_TRUE(log.contains("E ERROR Init Profibus DP slave Node-Bus-S"));
  EXPECT_TRUE(log.contains("DDLM Download: faulty parameter detected."));
  EXPECT_TRUE(log.contains("E ERROR config Profibus DP Master Plant:Node-Bus - dp download bus"));
}

TEST_F(Hilscher, DeletesTheFlashDatabaseOfAKnownBoardOnly) {
  board.host_flags = 0xC0;
  // Message 1 is now the deletion, which comes before the downloads. Its refusal is logged, but
  // Init goes on.
  board.errors = {{1, 5}};
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(board.take_messages()[0], (Bytes{0, 16, 2, 1, 0, 0, 6, 0, 4, 8}));
  EXPECT_THAT(board.calls, Contains("DevReset 1 3 8000").Times(2));
  EXPECT_EQ(clock.elapsed(), 3s);
  EXPECT_THAT(log.lines(), testing::IsSupersetOf({"I Device identification: CIF", "I Name: Hilscher CIF 50-PB"}));
  EXPECT_TRUE(log.contains("Delete db confirmation message f-flag set to 5"));

  // The identity now ends in C, I, X, which matches no known board. Nothing is sent, and the log
  // offers a table row made from that identity.
  board.identity[5] = 'X';
  EXPECT_EQ(init_afresh(), IO__ERRINIDEVICE);
  EXPECT_THAT(board.take_messages(), IsEmpty());
  EXPECT_TRUE(log.contains("E { 1, { 8, 50, 66, { 'C', 'I', 'X'} }, <db start segment>, \"<board name>\" },"));
}

TEST_F(Hilscher, AFailedCallEndsInit) {
  // With these flags Init also deletes the database, without which the board type check and the
  // 10000 ms wait would not occur.
  board.host_flags = 0xC0;
  const struct {
    const char* call;
    const char* line;
    const char* step;
  } cases[] = {
      {"DevPutTaskParameter", "-  DevPutTaskParameter() failed with return code -7", "dp init master"},
      {"DevReset", "-  DevReset() failed with return code -7", "dp init master"},
      {"DevGetInfo 1 1", "- DevGetInfo failed with return code -7", "dp init master"},
      {"DevGetInfo 1 6", "- Error -7 while checking board type.", "dp init master"},
      {"DevPutMessage", "- DevPutMessage failed with return code -7", "dp init master"},
      {"DevGetMessage 1 10000", "- DevGetMessage failed with return code -7", "dp init master"},
      {"DevGetMessage 1 5000", "- DDLM_Download - DevGetMessage() returned -7", "dp download bus"},
      {"DevInitBoard", "-  DevInitBoard() failed with return code -7", "open device"},
  };
  for (const auto& c : cases) {
    board.failing = c.call;
    // Kept in a variable because Init has to run before emergency_break() is read, and the order
    // in which a call's arguments are evaluated is not fixed.
    const orv_tStatus sts = init_afresh();
    EXPECT_EQ(sts, emergency_break() ? IO__ERRDEVICE : IO__ERRINIDEVICE) << c.call;
    EXPECT_EQ(master->Status, PB__INITFAIL);
    EXPECT_TRUE(log.contains(std::string("E Profibus DP Master Plant:Node-Bus ") + c.line)) << c.call;
    EXPECT_TRUE(log.contains(std::string("E ERROR config Profibus DP Master Plant:Node-Bus - ") + c.step)) << c.call;
  }
}

TEST_F(Hilscher, LeavesTheBoardUnconfiguredWhereThatIsNotItsBusiness) {
  const struct {
    io_mProcess process;
    int restarts, disabled;
    orv_tStatus status;
  } cases[] = {{5, 0, 0, PB__NOTINIT}, {1, 1, 1, PB__NORMAL}, {1, 0, 1, PB__DISABLED}};
  // With the bus disabled, the node's restart count decides between PB__NORMAL and PB__DISABLED.
  for (const auto& c : cases) {
    master->Process = c.process;
    master->DisableBus = c.disabled;
    plant.node()->Restarts = c.restarts;

    EXPECT_EQ(init_afresh(), IO__SUCCESS);
    scan();
    close_io();
    EXPECT_EQ(master->Status, c.status);
    // The list is exact, so the scan in between has made no call to the board.
    EXPECT_THAT(board.calls, ElementsAre("DevOpenDriver", "DevInitBoard 1", "DevExitBoard 1", "DevCloseDriver"));
  }
}

TEST_F(Hilscher, FollowsTheBoardsModeAndLogsItsOwnErrors) {
  start_bus();

  // The second 64 logs nothing, since only a change does. Mode 5 is logged as unknown and leaves
  // the status at PB__CLEARED.
  for (const auto& [mode, status] :
       {std::pair{64, PB__STOPPED}, {64, PB__STOPPED}, {128, PB__CLEARED}, {5, PB__CLEARED}, {192, PB__NORMAL}}) {
    board.task_state[kMode] = mode;
    scan();
    EXPECT_EQ(master->Status, status);
  }
  // Three pairs, one log line: 220 counts only together with 255.
  for (const Bytes& error : {Bytes{3, 220}, Bytes{255, 99}, Bytes{255, 220}}) {
    put(board.task_state, error, kError);
    scan();
  }
  board.failing = "DevGetTaskState";
  scan();

  EXPECT_EQ(master->Status, PB__NOTINIT);
  EXPECT_THAT(log.lines(), ElementsAre("I Profibus DP Master Plant:Node-Bus - Mode changed to STOP",
                                       "I Profibus DP Master Plant:Node-Bus - Mode changed to CLEAR",
                                       "I Profibus DP Master Plant:Node-Bus - Unknown mode",
                                       "I Profibus DP Master Plant:Node-Bus - Mode changed to OPERATE",
                                       "E Profibus DP Master Plant:Node-Bus - user watchdog failure",
                                       "I Profibus DP Master Plant:Node-Bus - Mode changed to OFFLINE"));
}

TEST_F(Hilscher, AsksFlaggedSlavesAndThoseThatAreBack) {
  const auto beyond = add_slave("Beyond", 131);  // Its bit would be that of slave 3 in the next list.
  // Byte 32 + 131 / 8 is 48, the first of the diagnosis flags, and 131 % 8 is 3. The nonzero
  // status makes this slave a candidate for asking, so a read past the list would show as an extra
  // message.
  beyond->StationStatus1 = 1;
  start_bus();

  report({{3, {0x01, 0x02, 0x03, 0xFF, 0, 0, 7, 8}}});
  EXPECT_THAT(board.take_messages(), ElementsAre(Bytes{3, 16, 8, 4, 0, 0, 66, 0, 3, 0, 0, 0, 0, 0, 10, 1}));
  // Of the eight bytes, six are the station's state and two its extended diagnosis, 7 and 8.
  EXPECT_EQ(std::tuple(slave->Status, slave->StationStatus3, slave->BytesOfDiag), std::tuple(PB__NOCONN, 3, 2));
  EXPECT_EQ(part(slave->Diag, 0, 3), (Bytes{7, 8, 0}));

  // A new diagnosis alone is not fetched: there is neither a flag nor an exchanging bit.
  board.diagnoses[3] = kHealthy;
  scan();
  EXPECT_THAT(board.take_messages(), IsEmpty());

  board.task_state[kExchanging] = 1 << 3;
  // The slave is asked once in two scans, as it is healthy after the first answer.
  scan(2);
  EXPECT_EQ(board.take_messages().size(), 1);
  EXPECT_EQ(slave->Status, PB__NORMAL);
}

TEST_F(Hilscher, DiscardsAnswersThatHoldNoDiagnosis) {
  start_bus();
  report({{3, kHealthy}});
  // Its first byte would turn the slave to PB__NOCONN if one of the answers below were accepted.
  const Bytes missing = {1, 0, 0, 0, 0, 0};

  // An answer with an old number, then one of 4 bytes, too short for a diagnosis, then a refused
  // one.
  board.post(joined({{16, 0, 14, 1, 66, 0, 0, 0}, {3, 0, 0, 0, 0, 6, 10, 1}, missing}));
  report({{3, {1, 0, 0, 0}}});
  // Messages 1 and 2 were the downloads, 3 and 4 the reports above, so the next request is number
  // 5.
  board.errors[5] = 17;
  report({{3, missing}});
  report({{2, missing}, {3, missing}});
  EXPECT_EQ(std::tuple(slave->Status, slave->BytesOfDiag), std::tuple(PB__NORMAL, 0));
  EXPECT_THAT(
      log.lines(),
      ElementsAre("I Profibus DP Master Plant:Node-Bus - Station 3 - DDLM Slave Diag: no response of the station",
                  "I Profibus DP Master Plant:Node-Bus - Received diagnostic message from unknown slave 2"));

  scan();
  EXPECT_EQ(slave->Status, PB__NOCONN) << "the answer behind the unknown slave's has waited";
}

using WithoutHilscherBoard = ProfibusTest;

// Without the fake board the driver cannot be opened. Closing must still succeed after such an
// Init.
TEST_F(WithoutHilscherBoard, InitRaisesTheEmergencyBreak) {
  add_unit<orv_sClass_Pb_Hilscher>("Node-Bus");

  EXPECT_EQ(init_io(), IO__ERRDEVICE);
  EXPECT_TRUE(emergency_break());
  EXPECT_TRUE(log.contains("Plant:Node-Bus -  DevOpenDriver() failed with return code -30"));
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

}  // namespace
}  // namespace test
