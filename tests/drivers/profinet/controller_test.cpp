// A bus that runs: cyclic data, device states and their supervision, alarms and record writes.
#include "tests/drivers/profinet/bus_test.h"
#include "tests/support/wait.h"

namespace test::profinet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The event thread of the driver runs during these tests. A test lets the stack settle before it
// checks what that thread changes.
class ProfinetController : public BusTest {
 protected:
  /// `ErrorCount` after each of the next calls: a Read, a Write, a Read and so on.
  std::vector<int> tank_error_counts(int calls) {
    // An even number of calls makes whole scans, so the next call is a Read again.
    std::vector<int> counts;
    for (int call = 0; call < calls; ++call) {
      call % 2 == 0 ? read_inputs() : write_outputs();
      counts.push_back(tank->ErrorCount);
    }
    return counts;
  }

  /// The event loop must rest 10 ms in each pass.
  void expect_slow_passes() {
    // Six further passes enclose five full rests, hence 50 ms. The rest before the first of them
    // may already have begun.
    const auto begin = std::chrono::steady_clock::now();
    const int first = stack.passes();
    EXPECT_TRUE(eventually([&] { return stack.passes() >= first + 6; }));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
  }
};

// The tank's input word 0200 has only bit 9 set, and fffe is -2 as a signed value. The mill sends
// 04030201 with its low byte first, which gives 0x01020304. On the way out each submodule's data
// is preceded by the status byte 80.
TEST_F(ProfinetController, MovesDataBetweenImagesAndSignals) {
  init_bus();
  stack.devices[1].inputs = hex("ff 0200 ff fffe");
  stack.devices[2].inputs = hex("ff 04030201");
  speed.value() = 0x1234;
  pump.value() = 1;
  setpoint.value() = 0x56;

  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(low.value(), 0U);
  EXPECT_EQ(high.value(), 1U);
  EXPECT_EQ(level.value(), -2);
  EXPECT_EQ(count.value(), 0x01020304);
  EXPECT_EQ(stack.devices[1].outputs, hex("80 1234 80 04"));
  EXPECT_EQ(stack.devices[2].outputs, hex("80 56"));
}

TEST_F(ProfinetController, UsesTheFirstIocrOfEachDirection) {
  // With the pair that write_file appends, the file lists the types 2, 1, 1, 2. The first of each
  // direction is thus neither in the usual order nor the last one.
  write_file(mill, "mill", slot(0, 4, 1) + R"(<IOCR Type="2"/><IOCR Type="1"/>)");
  init_bus();
  stack.devices[2].inputs = hex("ff 2a000000");
  setpoint.value() = 7;

  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(count.value(), 42);
  EXPECT_EQ(stack.devices[2].outputs, hex("80 07"));
}

TEST_F(ProfinetController, KeepsTheLastInputsWhenTheStackFails) {
  init_bus();
  stack.devices[2].inputs = hex("ff 2a000000");
  scan();

  stack.devices[2].inputs = hex("ff 00000000");
  // Both devices fail in both passes, which makes four lines, the two reads ahead of the two
  // writes. The scan itself still succeeds.
  stack.failures = {{"get_iocr_data", 5}, {"set_iocr_data", 5}};
  CaptureStdout();
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(GetCapturedStdout(),
            "pnak_get_iocr_data failed!\npnak_get_iocr_data failed!\n"
            "pnak_set_iocr_data failed!\npnak_set_iocr_data failed!\n");
  EXPECT_EQ(count.value(), 42);
}

TEST_F(ProfinetController, FollowsADeviceThatLeavesAndReturns) {
  init_bus();
  stack.devices[1].inputs = hex("00 0000 00 0007");
  scan();
  log.clear();
  stack.calls.clear();

  // While the tank is away its images stand still: the level stays 7 although the stack holds 8,
  // and the new speed is not sent. One scan counts two errors, one in Read and one in Write.
  change_state(1, 2);
  stack.devices[1].inputs = hex("00 0000 00 0008");
  speed.value() = 1;
  scan();
  EXPECT_EQ(std::tie(tank->State, tank->Status, module->Status), std::tuple(2U, PB__NOCONN, PB__NOCONN));
  EXPECT_EQ(level.value(), 7);
  EXPECT_EQ(stack.devices[1].outputs, hex("80 0000 80 00"));
  EXPECT_EQ(tank->ErrorCount, 2);
  EXPECT_EQ(mill->ErrorCount, 0);

  // The first scan after the return moves the waiting values and sets the error count back to 0.
  change_state(1, 4);
  scan();
  EXPECT_EQ(std::tie(tank->State, tank->Status, module->Status), std::tuple(4U, PB__NORMAL, PB__NORMAL));
  EXPECT_EQ(level.value(), 8);
  EXPECT_EQ(stack.devices[1].outputs, hex("80 0001 80 00"));
  EXPECT_EQ(tank->ErrorCount, 0);

  // The two changes together lead to a single recorded call.
  EXPECT_THAT(stack.calls, ElementsAre("state 1"));
  EXPECT_THAT(log.lines(), ElementsAre("I Profinet - New device state, dev: Plant:Node-Pn-Tank, state: 2",
                                       "I Profinet - New device state, dev: Plant:Node-Pn-Tank, state: 4"));
}

TEST_F(ProfinetController, ServesTheNextEventWhenTheHeapRanOutForOne) {
  init_bus();
  log.clear();

  // The first line of the log is the event that was lost, the second the state that still arrived,
  // so the thread outlived the failure.
  stack.heap_runs_out = true;
  change_state(1, 2);
  EXPECT_EQ(tank->State, 2U);
  EXPECT_THAT(log.lines(), ElementsAre("E Profinet - out of memory, event not served",
                                       "I Profinet - New device state, dev: Plant:Node-Pn-Tank, state: 2"));
}

// With a time of 5, the 50th scan is the first to count errors. Both the time and the limits below
// are set before init_bus.
TEST_F(ProfinetController, CountsNoErrorsDuringTheStartupTime) {
  tank->StartupTime = 5;
  init_bus();
  change_state(1, 1);

  scan(49);
  EXPECT_EQ(tank->ErrorCount, 0);
  EXPECT_THAT(tank_error_counts(2), ElementsAre(1, 2));
}

TEST_F(ProfinetController, ResetsTheInputsPastTheHardLimit) {
  tank->ErrorSoftLimit = 5;
  tank->ErrorHardLimit = 10;
  tank->StallAction = orv_eStallActionEnum_ResetInputs;
  init_bus();
  stack.devices[1].inputs = hex("00 0000 00 0007");
  scan();
  change_state(1, 1);
  log.clear();

  // The call that reaches the soft limit of 5 counts once more, so 6 follows 4. The message
  // therefore appears once and not in every later call. The inputs are still kept at this point.
  EXPECT_THAT(tank_error_counts(8), ElementsAre(1, 2, 3, 4, 6, 7, 8, 9));
  EXPECT_EQ(level.value(), 7);
  EXPECT_EQ(io_handler->ErrorSoftLimitObject.Objid, tank.oid());
  EXPECT_FALSE(io_handler->CardErrorHardLimit);

  // The same step at the hard limit of 10 gives 11, and now the inputs are set to 0.
  EXPECT_THAT(tank_error_counts(2), ElementsAre(11, 12));
  EXPECT_EQ(level.value(), 0);
  EXPECT_EQ(io_handler->ErrorHardLimitObject.Objid, tank.oid());
  EXPECT_FALSE(emergency_break());
  EXPECT_THAT(log.lines(), ElementsAre("E IO Error soft limit reached on card 'Plant:Node-Pn-Tank'",
                                       "E IO Error hard limit reached on card 'Plant:Node-Pn-Tank', stall action 1"));
}

TEST_F(ProfinetController, RaisesTheEmergencyBreakInEitherPass) {
  tank->StallAction = orv_eStallActionEnum_EmergencyBreak;
  init_bus();
  scan(2);
  EXPECT_FALSE(emergency_break()) << "A healthy device has not reached a limit of 0.";
  change_state(1, 1);

  // Odd calls are Reads and even ones Writes, so the limit 3 is reached in a Read and 4 in a
  // Write. The count and the break are cleared for each round.
  for (const int limit : {3, 4}) {
    tank->ErrorHardLimit = limit;
    tank->ErrorCount = 0;
    plant.node()->EmergBreakTrue = 0;

    // The bound of 10 ends the loop if the break never comes.
    int calls = 0;
    while (!emergency_break() && calls < 10) ++calls % 2 == 1 ? read_inputs() : write_outputs();
    EXPECT_EQ(calls, limit);
  }
}

TEST_F(ProfinetController, WritesARecordOnceTheDeviceRuns) {
  init_bus();
  change_state(1, 1);
  // The fields are Api, slot, subslot, index, length, data and SendReq. The 7 shows where the Api
  // comes from: slot 2 of the tank has 0x3A00 in its file, which replaces it, while the mill's
  // record goes out with the 7.
  tank->WriteReq = {7, 2, 1, 0x80, 2, {0xA, 0xB}, 1};
  mill->WriteReq = {7, 0, 1, 0x81, 1, {0xC}, 1};

  scan();
  stack.settle();
  // The request stays set as long as the device is not running, so it is sent later without being
  // made again.
  EXPECT_TRUE(tank->WriteReq.SendReq);
  EXPECT_THAT(stack.devices[1].records, ElementsAre());
  EXPECT_THAT(stack.devices[2].records, ElementsAre(hex("0100 00000007 0000 0001 0081 0001 0c")));

  change_state(1, 4);
  scan(2);
  stack.settle();
  EXPECT_FALSE(tank->WriteReq.SendReq);
  EXPECT_EQ(tank->WriteReq.Api, 0x3A00U);
  EXPECT_THAT(stack.devices[1].records, ElementsAre(hex("0100 00003a00 0002 0001 0080 0002 0a0b")));
  EXPECT_EQ(log.count("I Profinet - Asynch write, dev: 1") + log.count("I Profinet - Asynch write, dev: 2"), 2);
}

TEST_F(ProfinetController, DropsARecordThatCannotBeWritten) {
  init_bus();
  stack.calls.clear();

  // A length of 0, one that is too long, a slot and a subslot that the device lacks. The request
  // must be cleared in each case, or it would be tried again in every scan.
  const orv_sClass_PnWriteReq requests[] = {
      {.SlotNumber = 1, .SubslotNumber = 1, .Length = 0, .SendReq = 1},
      {.SlotNumber = 1, .SubslotNumber = 1, .Length = 257, .SendReq = 1},
      {.SlotNumber = 9, .SubslotNumber = 1, .Length = 1, .SendReq = 1},
      {.SlotNumber = 1, .SubslotNumber = 9, .Length = 1, .SendReq = 1},
  };
  for (const orv_sClass_PnWriteReq& request : requests) {
    tank->WriteReq = request;
    scan();
    EXPECT_FALSE(tank->WriteReq.SendReq);
  }
  EXPECT_THAT(stack.calls, ElementsAre());
}

TEST_F(ProfinetController, AcknowledgesAlarmsLowestDeviceFirst) {
  init_bus();
  stack.calls.clear();

  // The capture starts before the alarms are raised, because the event thread prints them.
  CaptureStdout();
  // Each pair is a device and a priority. Alarms are served by device number and not by arrival,
  // and each is acknowledged before the next is fetched. The tank's two keep their order, so the
  // one with priority 3 is left in the object.
  stack.raise_alarms({{2, 1}, {1, 2}, {1, 3}, {0, 4}});
  scan(100);
  stack.settle();

  EXPECT_THAT(GetCapturedStdout(), HasSubstr("New alarm for device: 2\r\nAlarm prio           1\r\n"));
  EXPECT_THAT(stack.calls, ElementsAre("alarm 0", "ack 0", "alarm 1", "ack 1", "alarm 1", "ack 1", "alarm 2", "ack 2"));
  EXPECT_EQ(tank->Alarm.Prio, 3);
  EXPECT_EQ(mill->Alarm.Prio, 1);
}

TEST_F(ProfinetController, SharesTheRequestBufferWithTheEventThread) {
  constexpr std::size_t kRounds = 40;
  init_bus();

  for (std::size_t round = 0; round < kRounds; ++round) {
    // There is no settling here: the event thread asks for states while the scan writes records. A
    // request overwritten by the other side would show as a missing or altered record. The last
    // round, 39, is odd and leaves the tank in state 4.
    stack.set_state(1, round % 2 == 0 ? 1 : 4);
    mill->WriteReq = {0, 0, 1, 0x81, 1, {0xC}, 1};
    ASSERT_EQ(scan(), IO__SUCCESS);
  }

  stack.settle();
  EXPECT_EQ(stack.devices[2].records, std::vector(kRounds, hex("0100 00000000 0000 0001 0081 0001 0c")));
  EXPECT_EQ(tank->Status, PB__NORMAL);
}

TEST_F(ProfinetController, DoesNotSpinOnAnAlarmThatItCannotServe) {
  // Neither alarm can be acknowledged, 200 for want of a device and 1 because fetching it fails.
  // Both stay pending, so without the rest the loop would run at full speed.
  stack.failures["alarm 1"] = 5;
  init_bus();

  stack.raise_alarms({{200, 1}});
  expect_slow_passes();

  stack.raise_alarms({{1, 1}});
  expect_slow_passes();

  // The thread must still end while alarms are pending.
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_THAT(stack.calls, testing::Not(testing::Contains(testing::AnyOf("ack 1", "alarm 200"))));
}

TEST_F(ProfinetController, DoesNotSpinOnAWaitThatFails) {
  for (const auto& [result, line] : {std::pair{2, "Err Fatal / Exception !!\n"}, {9, "Running == NOT !!\n"}}) {
    stack.failures["wait"] = result;
    // The output is captured from before Init until after Close, so that the thread's lines fall
    // inside it. The second round also starts the bus anew after a Close.
    CaptureStdout();
    EXPECT_EQ(init_io(), IO__SUCCESS);
    expect_slow_passes();

    EXPECT_EQ(close_io(), IO__SUCCESS);
    EXPECT_THAT(GetCapturedStdout(), HasSubstr(line));
  }
}

}  // namespace
}  // namespace test::profinet
