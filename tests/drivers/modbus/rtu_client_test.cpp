// The RTU client against a device that the test plays itself.
#include <future>

#include "tests/drivers/modbus/modbus_test.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace test;
using Module = orv_sClass_Modbus_RTU_Module;

// The status a module shows as long as its latest request has no usable answer.
constexpr orv_tModbusModule_StatusEnum kUnknown = orv_eModbusModule_StatusEnum_StatusUnknown;

/// The slave has one module, which reads a register.
class RtuClient : public ModbusTest {
 protected:
  // Members are initialised in the order of their declaration, so the master, the slave, the
  // module and its channel are there before this body sets attributes.
  RtuClient() {
    orv::copy_text(master->Device, cable.near_device());
    master->CharTimeout = 0.05F;
    // Keeps the faults that a test provokes below the limit. The stall tests set a lower one
    // themselves.
    slave->ErrorLimit = 1000;
  }

  /// An input pass whose request gets `answer`, which may be none. Returns the request.
  Bytes exchange(const Bytes& answer) {
    // In seconds. Silence has to be waited out in full, so the time is short there. Where bytes
    // will come, a slow machine must not turn them into silence.
    master->ReceiveTimeout = answer.empty() ? 0.01F : 10;
    // The device needs its own thread, because read_inputs() waits for the answer. It writes only
    // once it has the request, so its answer is never early.
    auto device = std::async(std::launch::async, [&] {
      const Bytes request = receive(cable.far_line());
      cable.far_line().write(answer, kPatience);
      return request;
    });
    read_inputs();
    return device.get();
  }

  // Unit 1, function 3, two data bytes with the value 7, then the checksum.
  const Bytes seven = hex("01 03 02 00 07 f9 86");

  FakeClock clock;
  NullModem cable;
  standin::Object<orv_sClass_Modbus_RTU_Master> master = add_unit<orv_sClass_Modbus_RTU_Master>("Node-M");
  standin::Object<orv_sClass_Modbus_RTU_Slave> slave = add_unit<orv_sClass_Modbus_RTU_Slave>("Node-M-S");
  standin::Object<Module> module = add_request<Module>("Node-M-S-Level", 3);
  IiPoint level = add_register<IiPoint>("Node-M-S-Level");
};

TEST_F(RtuClient, FaultyAnswersAreCountedAndNeverReachASignal) {
  // A frame whose checksum holds counts as received even if its content is refused. The last case
  // has 3 + 507 + 2 = 512 bytes that end in a valid checksum, and then 100 more: cut at 512 bytes,
  // it would look like a whole frame.
  const struct {
    const char* fault;
    Bytes answer;
    int errors;
    int received;
    orv_tModbusModule_StatusEnum status;
  } cases[] = {
      {"silence", {}, 1, 0, kUnknown},
      {"one byte", hex("01"), 1, 0, kUnknown},
      {"checksum", hex("01 03 02 00 09 00 00"), 2, 0, kUnknown},
      {"unit", with_crc(hex("02 03 02 00 09")), 1, 1, kUnknown},
      {"function", with_crc(hex("01 04 02 00 09")), 1, 1, kUnknown},
      {"exception", with_crc(hex("01 83 02")), 1, 1, orv_eModbusModule_StatusEnum_IllegalDataAddress},
      {"too short", with_crc(hex("01 03")), 1, 1, kUnknown},
      {"byte count", with_crc(hex("01 03 02 09")), 1, 1, kUnknown},
      {"no data", with_crc(hex("01 03 00")), 1, 1, kUnknown},
      {"fewer data", with_crc(hex("01 03 01 09")), 1, 1, kUnknown},
      {"no end", joined(with_crc(joined(hex("01 03 02"), Bytes(507, 9))), Bytes(100, 9)), 2, 0, kUnknown},
  };
  ASSERT_EQ(init_io(), IO__SUCCESS);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The good exchange brings the slave back to normal after the case before, and puts 7 in the
    // inputs. Faulty answers that carry data carry 9, so a wrong copy would show.
    EXPECT_EQ(exchange(seven), hex("01 03 00 00 00 01 84 0a"));
    EXPECT_EQ(slave->Status, MB__NORMAL);

    // Cleared after the good exchange, so that both counts belong to the faulty one alone.
    slave->ErrorCount = slave->RX_packets = 0;
    exchange(c.answer);
    EXPECT_EQ(slave->Status, MB__CONNDOWN);
    EXPECT_EQ(slave->ErrorCount, c.errors);
    EXPECT_EQ(slave->RX_packets, c.received);
    EXPECT_EQ(module->Status, c.status);
    EXPECT_EQ(copy_of({slave->Inputs, 2}), hex("00 07"));
  }
  EXPECT_EQ(level.value(), 7);
}

// The slave's status tells the last exchange of the pass, so only the request's tells a module that no longer gets an
// answer ahead of one that does.
TEST_F(RtuClient, EachRequestShowsItsOwnLastExchange) {
  const struct {
    const char* first_gets;
    Bytes answer;
    orv_tModbusModule_StatusEnum status;
  } cases[] = {
      {"no answer", {}, kUnknown},
      {"an exception", with_crc(hex("01 83 02")), orv_eModbusModule_StatusEnum_IllegalDataAddress},
  };
  const auto flow_module = add_request<Module>("Node-M-S-Flow", 3, 1);
  const IiPoint flow = add_register<IiPoint>("Node-M-S-Flow");
  // The silent case waits this out before the second request is sent, and an answer that does come
  // must arrive within it.
  master->ReceiveTimeout = 2;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Plays the device for one pass, in which Level asks first and Flow second. An empty answer
  // still takes its request off the line, so that the next receive() gets the other one.
  const auto pass = [&](const Bytes& to_level, const Bytes& to_flow) {
    auto device = std::async(std::launch::async, [&] {
      for (const Bytes* answer : {&to_level, &to_flow}) {
        receive(cable.far_line());
        cable.far_line().write(*answer, kPatience);
      }
    });
    read_inputs();
    device.get();
  };
  const Bytes nine = hex("01 03 02 00 09 78 42");

  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_gets);
    pass(seven, nine);
    ASSERT_EQ(module->Status, orv_eModbusModule_StatusEnum_OK);

    pass(c.answer, hex("01 03 02 00 0a 38 43"));
    EXPECT_EQ(module->Status, c.status);
    EXPECT_EQ(flow_module->Status, orv_eModbusModule_StatusEnum_OK);
    // Flow's exchange was the last one, so the slave looks well although Level got no data.
    EXPECT_EQ(slave->Status, MB__NORMAL);
    EXPECT_EQ(flow.value(), 10);

    pass(seven, nine);
    EXPECT_EQ(module->Status, orv_eModbusModule_StatusEnum_OK);
    EXPECT_EQ(flow_module->Status, orv_eModbusModule_StatusEnum_OK);
  }
}

TEST_F(RtuClient, LateAnswerIsNotTakenForTheNextOne) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  orv::drivers::SerialLine watcher;
  ASSERT_TRUE(watcher.open(cable.near_device().c_str()));
  cable.far_line().write(seven, kPatience);
  // The second descriptor only waits until the bytes are at the near end, and leaves them there.
  // Without the wait they could arrive after the request and pass for its answer.
  ASSERT_EQ(watcher.wait_readable(kPatience), orv::drivers::Readiness::kReady);

  exchange({});
  EXPECT_EQ(level.value(), 0);
}

TEST_F(RtuClient, StallResetsTheInputsUntilTheCountIsReset) {
  slave->ErrorLimit = 3;
  slave->StallAction = orv_eStallActionEnum_ResetInputs;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // With a limit of 3, two silent passes leave the 7 in place and the third sets it to 0.
  exchange(seven);
  exchange({});
  exchange({});
  EXPECT_EQ(level.value(), 7);
  exchange({});
  EXPECT_EQ(level.value(), 0);
  // A good answer alone does not end the stall; the count has to be set back first.
  exchange(seven);
  EXPECT_EQ(level.value(), 0);

  slave->ErrorCount = 0;
  exchange(seven);
  EXPECT_EQ(level.value(), 7);
  EXPECT_FALSE(emergency_break());
}

TEST_F(RtuClient, LostLineRaisesTheEmergencyBreakOfAnEnabledSlave) {
  slave->ErrorLimit = 2;
  slave->StallAction = orv_eStallActionEnum_EmergencyBreak;
  slave->DisableSlave = orv_eYesNoEnum_Yes;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  cable.unplug();
  scan();
  EXPECT_EQ(slave->Status, MB__NORMAL);

  slave->DisableSlave = orv_eYesNoEnum_No;
  // One scan brings both errors that the limit of 2 asks for. A request that could not be sent is
  // not counted as sent.
  scan();
  EXPECT_EQ(slave->ErrorCount, 2);
  EXPECT_EQ(slave->TX_packets, 0);
  EXPECT_TRUE(emergency_break());
}

TEST_F(RtuClient, PausesAfterTheSetUpAndBetweenModules) {
  // The pause is the difference, 0.3125 - 0.0625 = 0.25 s. All three are exact in binary, so the
  // elapsed time can be compared for equality.
  master->CharTimeout = 0.0625F;
  master->FrameTimeout = 0.3125F;
  add_request<Module>("Node-M-S-Idle", 3)->Continous = orv_eYesNoEnum_No;
  add_request<Module>("Node-M-S-Write", 6);
  add_request<Module>("Node-M-S-Last", 6);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(clock.elapsed(), 2s);

  // The four modules, of which Idle is not continuous, make two pauses in one input pass.
  exchange(seven);
  EXPECT_EQ(clock.elapsed(), 2s + 2 * 250ms);
}

TEST_F(RtuClient, DumpsItsFramesInDecimal) {
  master->Debug = true;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Captured from here on, because the expression has to match the whole output. Bytes are printed
  // with at least two digits: 0x84 is 132 and 0x0a is 10.
  testing::internal::CaptureStdout();
  exchange(seven);
  exchange(hex("01"));
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::MatchesRegex("Snd: [0-9:.]+  8  01 03 00 00 00 01 132 10 \n"
                                    "Rcv: [0-9:.]+  7  01 03 02 00 07 249 134 \n"
                                    "Snd: .*\nRcv: Data size < 2\n"));
}

TEST_F(RtuClient, LineThatHangsUpBeforeTheAnswerIsOneError) {
  master->Debug = true;
  master->ReceiveTimeout = 10;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  testing::internal::CaptureStdout();
  auto device = std::async(std::launch::async, [&] {
    // The request is taken first, so that sending succeeds and the loss is met while waiting for
    // the answer.
    receive(cable.far_line());
    cable.unplug();
  });
  read_inputs();
  device.get();

  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::EndsWith("Rcv: Nothing to read\n"));
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_EQ(slave->ErrorCount, 1);
}

TEST_F(RtuClient, InitFailsWithoutALineOrWithoutRoom) {
  add_channel<orv_sClass_ChanBoBlob>("Node-M-S-Level")->Size = 257;
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_TRUE(log.contains("E Modbus modules do not fit the input and output areas, Plant:Node-M-S"));

  orv::copy_text(master->Device, "/dev/no-such-line");
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_TRUE(log.contains("E Modbus RTU Master, open device error, Plant:Node-M"));
  // After a failed init, scanning and closing must still be possible and report success.
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

}  // namespace
