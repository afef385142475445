/*
 * Runs the DP master against a fake Softing board and checks the telegrams it sends, the statuses
 * it sets and what it logs, from cold start to shutdown. A test tells the fake board how to answer
 * chosen services, runs init or starts the bus, and then injects events such as mode changes and
 * diagnoses. Init configures the board and leaves it in STOP; the steps to the operating state
 * follow from the board's mode events. Recorded requests are taken out when read, so a later check
 * sees what was sent since. The last test does without the fake board and covers a failed open.
 */
#include "tests/drivers/profibus/softing_test.h"

#include <numeric>

#include "tests/support/heap_shortage.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using enum FakeSoftingBoard::Answer;

constexpr int kConfirmation = 1;
constexpr int kIndication = 2;

/// The diagnosis of a slave with ident number 0xABCD, and `more` others waiting behind it.
FakeSoftingBoard::Event diagnosis(std::uint8_t address, std::uint8_t status1, std::uint8_t status2, Bytes extended = {},
                                  std::int16_t more = 0, int primitive = kIndication) {
  // Eight bytes of header in the byte order of the host: the address at offset 2, the number still
  // waiting at 4 and the length at 6. The length counts the six fixed diagnosis bytes and the
  // extended ones.
  Bytes header(8);
  orv::ByteWriter(header, std::endian::native).u16(0).u8(address).u8(0).u16(more).u16(6 + extended.size());
  return {12, 229, primitive, joined({header, {status1, status2, 0x80, 1, 0xAB, 0xCD}, extended})};
}

// The modes used are 64 for STOP, 128 for CLEARED and 192 for OPERATE.
FakeSoftingBoard::Event mode_change(std::uint8_t mode) { return {12, 194, kIndication, {0, 128, mode, 0}}; }

class Softing : public SoftingTest {
 protected:
  // The sizes the board reports for the slave at address 3: two bytes of input and one of output.
  Softing() { board.slave_sizes[3] = {2, 1}; }

  void add_access_point() { add_unit<orv_sClass_Pb_FDL_SAP>("Node-Bus-Sap"); }

  /// Closes what an earlier case has left, and runs Init.
  orv_tStatus init_afresh(int service = 0, std::initializer_list<Answer> answers = {}) {
    if (ctx != nullptr) close_io();
    // Comes after the close, so the requests and log lines of the shutdown do not count for the
    // new init.
    forget_history();
    board.answer(service, answers);
    return init_io();
  }

  const standin::Object<Slave> slave = add_slave("S", 3);
};

TEST_F(Softing, ColdStartConfiguresTheBoardAndStepsToOperate) {
  // These lengths do not fit in one byte, and the request carries their low bytes 0x42, 0x43 and
  // 0x44.
  master->MaxNumberSlaves = 0x0142;
  master->MaxSlaveOutputLen = 0x0143;
  master->MaxSlaveInputLen = 0x0144;
  master->MaxSlaveDiagLen = 256;
  start_bus();

  const Bytes configuration = {0, 0xFF, 0, 0, 8, 0, 0, 1, 0x42, 0x43, 0x44, 60, 0x08, 0x05, 0, 4, 0, 4, 20, 20, 20, 20};
  const Bytes bus = {0, 66, 0, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  // The blocks have lengths that count their own two bytes, high byte first: 16 fixed bytes, then
  // 12, 4, 4 and 2, which gives 38. The download header in front repeats the 38 with its low byte
  // first.
  const Bytes parameters = joined({{0, 38, 0xC0, 0},
                                   Bytes(12),
                                   {0, 12, 0x88, 0x22, 0x23, 0, 0xAB, 0xCD, 0x21, 0xA1, 0xA2, 0xA3},
                                   {0, 4, 0xC1, 0xC2},
                                   {0, 4, 0, 0, 0, 2}});
  EXPECT_THAT(
      board.take_requests(),
      ElementsAre(Request{5, 27, joined({configuration, Bytes(24)})}, Request{11, 193, {0, 0, 2, 3, 0xFF, 0xE0, 0xFF}},
                  Request{11, 225, joined({{66, 0, 0, 127, 0, 0}, bus, Bytes(6), {0, 34}, Bytes(32)})},
                  Request{11, 225, joined({{38, 0, 0, 3, 0, 0}, parameters})}, Request{11, 232, {6, 3}},
                  Request{11, 194, {0, 128, 64, 0}}, Request{11, 194, {0, 128, 128, 0}},
                  Request{11, 194, {0, 128, 192, 0}}));
  EXPECT_EQ(board.opened_board, 1);
  EXPECT_EQ(std::tuple(master->NumberSlaves, slave->Status), std::tuple(1, PB__NOCONN));
  EXPECT_TRUE(log.contains("I Download Profibus DP Slave config - Node-Bus-S"));
  EXPECT_TRUE(log.contains("I Profibus DP Master Plant:Node-Bus to state OPERATE"));
}

// Byte 9 of the bus download is the rate's code. The pair with 187 stands last, so its 6, the same
// as for 1500, cannot be a leftover of the 9 before it.
TEST_F(Softing, EncodesEveryBaudRate) {
  for (const auto& [rate, code] : {std::pair{500, 4}, {1500, 6}, {3000, 7}, {6000, 8}, {12000, 9}, {187, 6}}) {
    master->BaudRate = rate;
    ASSERT_EQ(init_afresh(), IO__SUCCESS);
    EXPECT_EQ(board.take_requests()[2].data[9], code) << rate;
  }
}

TEST_F(Softing, DownloadsALongParameterSetInASequenceOfChunks) {
  // The largest set that fits: 16 fixed bytes, 9 + 256 for the user data, 225 for the
  // configuration, whose length includes its own two bytes, and 6 at the end make 512.
  slave->PrmUserDataLen = 256;
  slave->ConfigDataLen = 225;
  std::iota(std::begin(slave->PrmUserData), std::end(slave->PrmUserData), 0);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  const std::vector<Request> requests = board.take_requests();
  // Three requests for the bus, one to open the sequence, three chunks, one to close it, one to
  // ask for the slave's sizes, and STOP.
  ASSERT_EQ(requests.size(), 10);
  EXPECT_EQ(requests[3], (Request{11, 227, {0, 3, 0x90, 0x01}}));
  EXPECT_EQ(part(requests[4].data, 0, 8), (Bytes{240, 0, 0, 3, 0, 0, 0x02, 0x00}));
  // The third pair of header bytes is the offset, here 240. User data starts at 25 in the set, so
  // the chunk begins with its byte 240 - 25 = 215.
  EXPECT_EQ(part(requests[5].data, 0, 8), (Bytes{240, 0, 0, 3, 240, 0, 215, 216}));
  // The rest, 512 - 480 = 32 bytes, at offset 0x01E0 = 480.
  EXPECT_EQ(requests[6].data, joined({{32, 0, 0, 3, 0xE0, 0x01}, Bytes(26), {0, 4, 0, 0, 0, 2}}));
  EXPECT_EQ(requests[7], (Request{11, 228, {0, 0}}));
}

// Whatever goes wrong for a slave, init succeeds, the master goes on to STOP, and the slave alone
// gets INITFAIL and one error line. Sets that are too long are refused before the download, as
// with 256 and 226, which make 513 bytes.
TEST_F(Softing, ASlaveThatFailsDoesNotStopInit) {
  const struct {
    int user_size, config_size;
    int service;
    std::initializer_list<Answer> answers;
    std::vector<int> requests;  // Between the bus parameters and STOP.
  } cases[] = {
      {257, 4, 0, {}, {232}},
      {4, 257, 0, {}, {232}},
      {256, 226, 0, {}, {232}},
      {3, 4, 225, {kPositive, kNegative}, {225, 232}},
      {200, 100, 227, {kNegative}, {227, 232}},
      {200, 100, 225, {kPositive, kNegative}, {227, 225, 228, 232}},
      {200, 100, 225, {kPositive, kWithheld}, {227, 225, 225, 228, 232}},
      {200, 100, 228, {kNegative}, {227, 225, 225, 228, 232}},
      {3, 4, 232, {kNegative}, {225, 232}},
      {3, 4, 232, {kNotSent}, {225}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    slave->PrmUserDataLen = c.user_size;
    slave->ConfigDataLen = c.config_size;
    // Stale sizes that init must replace: by the reported 2 + 1, or by 0 when the sizes cannot be
    // had.
    slave->BytesOfInput = slave->BytesOfOutput = 99;
    ASSERT_EQ(init_afresh(c.service, c.answers), IO__SUCCESS);

    const std::vector<int> services = board.take_services();
    // Cuts off the three requests for the bus in front and the STOP at the end.
    EXPECT_EQ(std::vector(services.begin() + 3, services.end() - 1), c.requests);
    EXPECT_EQ(std::tuple(master->Status, slave->Status), std::tuple(PB__NOTINIT, PB__INITFAIL));
    EXPECT_EQ(slave->BytesOfInput + slave->BytesOfOutput, c.service == 232 ? 0 : 3);
    EXPECT_EQ(log.count("E ERROR Init Profibus DP slave Node-Bus-S"), 1);
  }
}

// Unlike a failing slave, a failing step of the master ends init with an error, and no later
// request goes out. The configuration has two attempts, so it takes two bad answers to fail; a
// request that could not be sent is missing from the record.
TEST_F(Softing, AFailedStepEndsInit) {
  const struct {
    int service;
    std::initializer_list<Answer> answers;
    std::vector<int> requests;
    const char* line;
  } cases[] = {
      {27, {kNegative, kWithheld}, {27, 27}, "DP  Master Plant:Node-Bus - fmb set configuration"},
      {193, {kWithheld}, {27, 193}, "DP Master Plant:Node-Bus - dp init master"},
      {225, {kNegative}, {27, 193, 225}, "DP Master Plant:Node-Bus - dp download bus"},
      {194, {kNotSent}, {27, 193, 225, 225, 232}, "DP Master Plant:Node-Bus - act param loc to STOPPED"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(init_afresh(c.service, c.answers), IO__ERRINIDEVICE) << c.line;
    EXPECT_EQ(master->Status, PB__INITFAIL);
    EXPECT_EQ(board.take_services(), c.requests);
    EXPECT_TRUE(log.contains(std::string("E ERROR config Profibus ") + c.line)) << c.line;
  }

  EXPECT_EQ(init_afresh(27, {kNegative}), IO__SUCCESS) << "the second attempt counts";
  EXPECT_EQ(master->Status, PB__NOTINIT);
}

TEST_F(Softing, MasterWithoutMemoryForItsDataFailsItsInit) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  io_sAgent& agent = agent_record(master.oid());
  forget_history();

  orv_tStatus sts = IO__SUCCESS;
  {
    // Lasts for the call of Init alone, because the checks and strings of the test need memory
    // themselves.
    const HeapShortage shortage;
    sts = agent.Init(ctx, &agent);
  }
  EXPECT_EQ(sts, IO__ERRINIDEVICE);
  EXPECT_EQ(master->Status, PB__INITFAIL);
  // A failed init must leave no local data behind, and it fails before the first request to the
  // board.
  EXPECT_FALSE(agent.Local);
  EXPECT_TRUE(board.take_requests().empty());
  EXPECT_TRUE(log.contains("E ERROR config Profibus DP Master Plant:Node-Bus - calloc"));
}

// With DP alone, one download carries the bus parameters. With an access point present, the second
// and third byte of the configuration are both 0xFF, and the parameters are split: 1 to 15 go by
// service 22, and 16 to 22 by service 233.
TEST_F(Softing, WithFdlBesideDpTheBusParametersGoInTwoRequests) {
  add_access_point();
  ASSERT_EQ(init_io(), IO__SUCCESS);

  const std::vector<Request> requests = board.take_requests();
  EXPECT_EQ(part(requests[0].data, 0, 4), (Bytes{0, 0xFF, 0xFF, 0}));
  // The words have their low byte first here, as in 2, 1 and 12, 11, 10, 9, while the DP download
  // has the high byte first.
  EXPECT_EQ(requests[2], (Request{5, 22, {1, 0xFF, 5, 0, 2, 1, 4, 3, 6, 5, 7, 8, 12, 11, 10, 9, 13, 0xFF, 14, 15}}));
  EXPECT_EQ(requests[3], (Request{11, 233, joined({{16, 0, 18, 17, 20, 19, 22, 21, 34, 0}, Bytes(32)})}));

  EXPECT_EQ(init_afresh(22, {kNegative}), IO__ERRINIDEVICE);
  EXPECT_TRUE(log.contains("E ERROR config Profibus Master Plant:Node-Bus - fmb set busparam"));

  const auto before = clock.elapsed();
  EXPECT_EQ(init_afresh(233, {kWithheld}), IO__ERRINIDEVICE);
  EXPECT_TRUE(log.contains("E ERROR config Profibus DP Master Plant:Node-Bus - dp set busparam"));
  // An answer that does not come costs a wait of 5 seconds on the test's clock; the division drops
  // fractions of a second.
  EXPECT_EQ((clock.elapsed() - before) / 1s, 5);
}

// Four settings in which init and scan succeed without a request to the board. A restart count of
// 1 makes the start a warm one, which takes the running board over as NORMAL; a disabled bus ends
// as DISABLED for either kind of start.
TEST_F(Softing, LeavesTheBoardUnconfiguredWhereThatIsNotItsBusiness) {
  const struct {
    io_mProcess process;
    int restarts, disabled;
    orv_tStatus status;
    const char* line;
  } cases[] = {
      {5, 0, 0, PB__NOTINIT, "I Init template I/O agent for Profibus DP Master Plant:Node-Bus, 1"},
      {1, 1, 0, PB__NORMAL, "I Warm restart - Skipping config of Profibus DP Master Plant:Node-Bus"},
      {1, 1, 1, PB__DISABLED, "I Config of Profibus DP Master Plant:Node-Bus"},
      {1, 0, 1, PB__DISABLED, "I Initializing interface for Profibus DP Master Plant:Node-Bus"},
  };
  for (const auto& c : cases) {
    // Closes before the fields change, so the close still runs with the settings its init had
    // seen.
    if (ctx != nullptr) close_io();
    master->Process = c.process;
    master->DisableBus = c.disabled;
    plant.node()->Restarts = c.restarts;

    EXPECT_EQ(init_afresh(), IO__SUCCESS);
    EXPECT_EQ(scan(), IO__SUCCESS);
    EXPECT_EQ(master->Status, c.status);
    EXPECT_TRUE(log.contains(c.line)) << c.line;
    EXPECT_THAT(board.take_requests(), IsEmpty());
  }
}

TEST_F(Softing, ExchangesDataWhileMasterAndSlaveRun) {
  add_unit<orv_sClass_Pb_Module>("Node-Bus-S-M");
  const auto level = add_point<IiPoint>("Node-Bus-S-M-In", orv_eDataRepEnum_Int16);
  const auto speed = add_point<IoPoint>("Node-Bus-S-M-Out", orv_eDataRepEnum_UInt8);
  start_bus();

  // The slave's input lies at 300 in the board's image and its output at 600. The 0xEE behind the
  // two input bytes must not reach the slave.
  put(board.inputs, {0x02, 0x01, 0xEE}, 300);
  slave->Outputs[0] = 6;
  // While the slave is absent, its channels do not write to its area, so the board gets the 6 set
  // directly and not this 7.
  speed.value() = 7;
  scan();
  EXPECT_EQ(std::tuple(level.value(), board.outputs[600]), std::tuple(0, 6)) << "an absent slave gets outputs only";

  deliver(diagnosis(3, 0, 0x0C));
  scan();
  EXPECT_EQ(std::tuple(level.value(), board.outputs[600], slave->Inputs[2]), std::tuple(0x0102, 7, 0));

  board.can_write = false;
  scan();
  EXPECT_EQ(slave->ErrorCount, 1);

  // More bytes than the input area holds. The copy has to stop after byte 255 and leave the
  // outputs untouched.
  slave->BytesOfInput = 300;
  std::ranges::fill(board.inputs, 0xEE);
  read_inputs();
  EXPECT_EQ(std::tuple(slave->Inputs[255], slave->Outputs[1]), std::tuple(0xEE, 0));

  board.inject_receive_error();
  settle();
  // After a receive error the master is no longer initialised, so a scan exchanges nothing and the
  // old 0xEE stays in the input.
  board.inputs[300] = 0;
  scan();
  EXPECT_EQ(std::tuple(master->Status, slave->Status, slave->Inputs[0]), std::tuple(PB__NOTINIT, PB__NORMAL, 0xEE));
}

// A step up is requested when the board reports the mode below it: STOP brings the request for
// CLEARED, and CLEARED the one for OPERATE.
TEST_F(Softing, LeadsTheBoardBackToOperate) {
  start_bus();
  forget_history();

  deliver(mode_change(64));
  EXPECT_THAT(log.lines(), ElementsAre("I Profibus DP Master Plant:Node-Bus - Mode changed to STOP",
                                       "I Profibus DP Master Plant:Node-Bus to state CLEARED",
                                       "I Profibus DP Master Plant:Node-Bus to state OPERATE"));
  EXPECT_THAT(board.take_requests(),
              ElementsAre(Request{11, 194, {0, 128, 128, 0}}, Request{11, 194, {0, 128, 192, 0}}));

  // The refused step leaves the master not initialised, and it is not repeated until the board
  // reports a mode again.
  board.answer(194, {kNegative});
  deliver(mode_change(128));
  EXPECT_EQ(master->Status, PB__NOTINIT);
  EXPECT_TRUE(log.contains("E Profibus DP Master Plant:Node-Bus - c3 neg con rec"));
  EXPECT_THAT(board.take_services(), ElementsAre(194));

  deliver(mode_change(192));
  // An unknown mode changes nothing, so the status from 192 stays.
  deliver(mode_change(1));
  EXPECT_EQ(master->Status, PB__NORMAL);
}

// Where several bits are set, the order of the checks decides. 0xC5 holds 0x01 besides 0x04, 0x40
// and 0x80 and gives NOCONN. 0x84 gives CONFIGERR despite its 0x80, and 0x82 gives MASTERLOCK
// despite its 0x02. Diag[0] of the master counts the diagnoses.
TEST_F(Softing, DiagnosisDecidesTheSlavesStatus) {
  start_bus();

  const std::tuple<int, int, orv_tStatus> cases[] = {
      {0x08, 0x0C, PB__NORMAL},    {0xC5, 0x01, PB__NOCONN},     {0x02, 0x05, PB__CONFIGERR}, {0x84, 0, PB__CONFIGERR},
      {0x40, 0x00, PB__CONFIGERR}, {0x82, 0x00, PB__MASTERLOCK}, {0x02, 0x04, PB__NOTREADY},  {0, 0x02, PB__NOTREADY},
  };
  for (const auto& [first, second, status] : cases) {
    deliver(diagnosis(3, first, second));
    EXPECT_EQ(std::tuple(slave->StationStatus1, slave->StationStatus2, slave->StationStatus3, slave->Status),
              std::tuple(first, second, 0x80, status));
  }
  EXPECT_EQ(master->Diag[0], std::size(cases));
}

TEST_F(Softing, CopiesOnlyTheDiagnosisThatCameAndFits) {
  // Switches on the log line for a diagnosis, which the last check reads.
  master->Diag[1] = 1;
  start_bus();

  auto cut = diagnosis(3, 0, 0, Bytes(10, 0x11));
  // Of 8 + 6 + 10 bytes 16 are left, so just two extended bytes have arrived, though the header
  // still announces ten.
  cut.data.resize(16);
  deliver(cut);
  EXPECT_EQ(part(slave->Diag, 0, 3), (Bytes{0x11, 0x11, 0}));

  // BytesOfDiag tells the length as sent, 244, while the copy ends after 238 bytes.
  deliver(diagnosis(3, 0, 0, Bytes(244, 0x22)));
  EXPECT_EQ(slave->BytesOfDiag, 244);
  EXPECT_EQ(part(slave->Diag, 237, 2), (Bytes{0x22, 0}));

  log.clear();
  auto too_short = diagnosis(3, 0x01, 0);
  // A length of 5 is less than the six fixed bytes, so the diagnosis is dropped without a log
  // line. Its 0x01 would otherwise have turned the slave to NOCONN.
  too_short.data[6] = 5;
  deliver(too_short);
  // No slave has address 9, so this one is logged but changes no status.
  deliver(diagnosis(9, 0x01, 0x0C, {1, 2}));
  EXPECT_EQ(slave->Status, PB__NORMAL);
  EXPECT_THAT(log.lines(), ElementsAre("I Profibus DP slave diag - Slave [  9] [0xABCD]: Status = 0x01 0x0C 0x80, "
                                       "Master =   1, Ext = 2, Diags = 0"));
}

TEST_F(Softing, FetchesWaitingDiagnosesOneAtATime) {
  start_bus();
  forget_history();
  // Taking the services empties the record, so the count covers the time since the previous call.
  const auto outstanding_and_sent = [&] { return std::tuple(master->Diag[3], board.take_services().size()); };
  const auto more = diagnosis(3, 0, 0, {}, 1);

  // The answers to the next three fetches, in this order: none at all, a failure to send, and a
  // refusal.
  board.answer(229, {kWithheld, kNotSent, kNegative});
  deliver(more);
  // A fetch is still open, so this diagnosis sends no second one.
  deliver(more);
  EXPECT_EQ(outstanding_and_sent(), std::tuple(0xFF, 1));

  // The confirmation ends the open fetch. A count of -1 is reported as an overflow and still leads
  // to another fetch, the one that cannot be sent, so the mark is 0 again.
  deliver(diagnosis(3, 0, 0, {}, -1, kConfirmation));
  EXPECT_EQ(outstanding_and_sent(), std::tuple(0, 0));
  EXPECT_THAT(log.lines(), ElementsAre("W Profibus - diagnostic circular buffer owerflow.",
                                       "W Profibus - Request for diag failed."));

  deliver(more);
  EXPECT_EQ(outstanding_and_sent(), std::tuple(0, 1)) << "a refusal ends the request too";
  EXPECT_EQ(master->Diag[2], 1);

  deliver(more);
  EXPECT_THAT(board.take_services(), IsEmpty()) << "not before the master operates again";
  // The refusal has taken the master out of operation. Its next mode event sends the step to
  // OPERATE first and then the fetch that had to wait.
  deliver(mode_change(128));
  EXPECT_THAT(board.take_services(), ElementsAre(194, 229));
}

// Events the handler knows but has no use for, 20 in layer 8 and 21 in layer 14, pass silently.
// Unknown services go to standard output and not to the log, so both are checked.
TEST_F(Softing, ReportsBusEventsAndUnknownServices) {
  start_bus();
  log.clear();

  testing::internal::CaptureStdout();
  for (const FakeSoftingBoard::Event& event : std::vector<FakeSoftingBoard::Event>{
           {8, 19, 2, {3, 0}}, {8, 19, 2, {7, 0}}, {8, 20, 2}, {8, 1, 2}, {14, 21, 1}, {14, 11, 1}, {3, 4, 2}}) {
    board.inject(event);
  }
  // A negative indication, whose first data byte is logged in hexadecimal as ab. Being delivered
  // last, it makes sure that the events injected before it have been handled.
  deliver({12, 229, kIndication, {0xAB, 0}, 1});

  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nnot supported FMB service receivedservice: 1 primitive: 2\n"
            "\nnot supported FDLIF service receivedservice: 11 primitive: 1\n"
            "\nnot supported layer service receivedlayer: 3 service: 4 primitive: 2\n");
  EXPECT_THAT(log.lines(), ElementsAre("I Profibus DP Master Plant:Node-Bus - Time out on bus detected    ",
                                       "I Profibus DP Master Plant:Node-Bus - Unknown reason code received",
                                       "E Profibus DP Master Plant:Node-Bus - ab neg ind rec"));
}

// A plain swap keeps the board open, and the close then sends service 196. Without an answer to
// that, close returns 0 instead of success, but the board is closed all the same.
TEST_F(Softing, CloseTellsWhetherTheExitWasConfirmed) {
  start_bus();
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  EXPECT_TRUE(board.is_open());
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_EQ(board.take_requests().back(), (Request{11, 196}));

  start_bus();
  board.answer(196, {kWithheld});
  EXPECT_EQ(close_io(), 0);
  EXPECT_FALSE(board.is_open());
}

// The second swap finds the board closed already and must neither fail nor log the break again.
TEST_F(Softing, EmergencyBreakClosesTheBoardEvenBeforeTheFirstScan) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  plant.node()->EmergBreakTrue = 1;

  EXPECT_EQ(swap_io(), IO__SUCCESS);
  EXPECT_EQ(swap_io(), IO__SUCCESS);
  EXPECT_FALSE(board.is_open());
  EXPECT_EQ(log.count("F Emergency break detected shutting down profibus"), 1);
}

// Diagnoses arrive while scans read them. The 80 bytes of a diagnosis all have the same value, so
// a word whose two bytes differ would have been read in the middle of a copy.
TEST_F(Softing, ScansAndShutsDownWhileDiagnosesStreamIn) {
  struct Sensor {
    orv_sClass_Pb_Module Super;
    orv_sClass_ChanIi Diag_Word;
  };
  using Body = Sensor;
  plant.classes.define<Body>("Sensor", 0xfafe0018).with({ORV_MEMBER(Super), ORV_MEMBER(Diag_Word)});
  const auto sensor = add_unit<Sensor>("Node-Bus-S-M");
  const auto word = connect_point<IiPoint>(sensor.part(sensor->Diag_Word), orv_eDataRepEnum_UInt16);
  add_unit<orv_sClass_Siemens_DiagRepeater>("Node-Bus-R")->Super.SlaveAddress = 4;
  start_bus();

  // Even numbers go to address 3 and odd ones to the repeater at 4, so both kinds of slave are
  // being filled during the scans.
  for (std::uint8_t i = 1; i < 200; ++i) board.inject(diagnosis(3 + i % 2, 0, 0, Bytes(80, i)));
  // Waits until a diagnosis numbered 10 or higher has come through, so that several have been
  // copied; a failing scan ends the wait early.
  ASSERT_TRUE(eventually([&] { return scan(20) != IO__SUCCESS || word.value() >= 0x0A0A; }));
  EXPECT_EQ(word.value() >> 8, word.value() & 0xFF);

  EXPECT_EQ(swap_io(io_eEvent_IoCommEmergencyBreak), IO__SUCCESS);
  // Scans may still come after the break. They have to succeed and leave the bus shut down.
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_FALSE(board.is_open());
  EXPECT_EQ(std::tuple(master->Status, slave->Status, sensor->Super.Status),
            std::tuple(PB__NOTINIT, PB__NOCONN, PB__NOCONN));
}

using WithoutSoftingBoard = ProfibusTest;

// When the device cannot be opened, init returns an error of its own kind and raises the emergency
// break, unlike the failed steps on an open board. Close must still succeed after such an init.
TEST_F(WithoutSoftingBoard, InitRaisesTheEmergencyBreak) {
  const auto master = add_unit<orv_sClass_Pb_Profiboard>("Node-Bus");
  add_slave("S", 3);

  EXPECT_EQ(init_io(), IO__ERRDEVICE);
  EXPECT_TRUE(emergency_break());
  EXPECT_EQ(master->Status, PB__INITFAIL);
  EXPECT_TRUE(log.contains("E ERROR config Profibus DP Master Plant:Node-Bus - open device"));
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

}  // namespace
}  // namespace test
