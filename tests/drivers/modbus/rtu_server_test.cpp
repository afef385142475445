// The RTU server against a client that the test plays itself.
#include "drivers/modbus/serving.h"
#include "tests/drivers/modbus/modbus_test.h"

namespace {

using namespace test;
using orv::modbus::shared;
using Module = orv_sClass_Modbus_RTU_ServerModule;

/// Unit 1 begins with one input register.
class RtuServer : public ModbusTest {
 protected:
  RtuServer() {
    orv::copy_text(server->Device, cable.near_device());
    // The silence in seconds that ends a frame.
    server->CharTimeout = 0.05F;
    module->UnitId = 1;
  }

  // Adds the checksum to the request, and returns the answer with its own checksum still on it.
  Bytes ask(const char* request) {
    cable.far_line().write(with_crc(hex(request)), kPatience);
    return receive(cable.far_line());
  }

  NullModem cable;
  standin::Object<orv_sClass_Modbus_RTU_Server> server = add_unit<orv_sClass_Modbus_RTU_Server>("Node-S");
  standin::Object<Module> module = add_unit<Module>("Node-S-Unit");
  IiPoint in = add_register<IiPoint>("Node-S-Unit");
};

TEST_F(RtuServer, AnswersEveryUnitAfterItsPause) {
  server->FrameTimeout = 0.1F;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("I Init of Modbus RTU Server Node-S"));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ask("01 06 00 00 00 07"), hex("01 06 00 00 00 07 c8 08"));
  // The frame ends after 50 ms of silence and the answer is held back for another 100 ms, so it
  // cannot come before 150 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  // No module has unit 0. The request is answered with exception 2 and not passed over in silence.
  EXPECT_EQ(ask("00 06 00 00 00 09"), with_crc(hex("00 86 02")));

  scan();
  EXPECT_EQ(in.value(), 7);
  close_io();
  // Read after close_io(), so a plain read will do. Tests that look while the server runs go
  // through shared().
  EXPECT_EQ(server->RX_packets, 2);
  EXPECT_EQ(server->TX_packets, 2);
}

TEST_F(RtuServer, RefusesWhileTheIoIsStopped) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  // The server answers without a scan, so the flag is set through shared(), and takes effect at
  // the next request without a new init.
  shared(plant.node()->EmergBreakTrue) = 1;
  EXPECT_EQ(ask("01 06 00 00 00 07"), with_crc(hex("01 86 04")));

  shared(plant.node()->EmergBreakTrue) = 0;
  EXPECT_EQ(ask("01 06 00 00 00 07"), hex("01 06 00 00 00 07 c8 08"));
}

TEST_F(RtuServer, BadFramesAreCountedOnceAndNotAnswered) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  const Bytes write = with_crc(hex("01 06 00 00 00 09"));

  int errors = 0;
  // In order: one byte; two bytes that are the checksum of nothing; a unit without a function; a
  // wrong checksum; a frame of 6 + 249 + 2 = 257 bytes, one more than a frame may have; and 257
  // bytes in front of a good write, which must not be found in the tail.
  for (const Bytes& frame : {hex("01"), hex("ff ff"), with_crc(hex("01")), hex("01 06 00 00 00 09 00 00"),
                             with_crc(joined(hex("01 06 00 00 00 09"), Bytes(249))), joined(Bytes(257), write)}) {
    cable.far_line().write(frame, kPatience);
    ++errors;
    ASSERT_TRUE(eventually([&] { return shared(server->ErrorCount) == errors; }));
    // Four times the silence that ends a frame, so a late answer would be seen.
    EXPECT_EQ(cable.far_line().wait_readable(200ms), orv::drivers::Readiness::kTimeout) << errors;
  }

  scan();
  EXPECT_EQ(in.value(), 0);
  EXPECT_EQ(shared(server->ErrorCount), errors);
  // A short request with a good checksum is not a bad frame: it gets exception 3.
  EXPECT_EQ(ask("01 06 00 00 00"), with_crc(hex("01 86 03")));
}

TEST_F(RtuServer, NeitherAnIdleNorALostLineMakesItSpin) {
  // A wait of zero is the setting most likely to turn the waiting loop into a busy one.
  server->CharTimeout = 0;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_LT(processor_time_during(300ms), 100ms);
  ask("01 06 00 00 00 07");

  cable.unplug();
  ASSERT_TRUE(eventually([&] { return shared(server->Status) == MB__CONNLOST; }));
  EXPECT_LT(processor_time_during(300ms), 100ms);
  scan();
  // No scan fetched the register between the request and the loss, and the first scan after it
  // shows 0.
  EXPECT_EQ(in.value(), 0);
}

TEST_F(RtuServer, ModulesLieOneAfterTheOtherWithoutTheChannelsThatHaveNoLayout) {
  const auto left_out = add_point<Point<orv_sClass_Di, orv_sClass_ChanD>>("Node-S-Unit-D", orv_eDataRepEnum_Bit8);
  add_bits<DiPoint>("Node-S-Unit", 1);
  add_unit<Module>("Node-S-Second")->UnitId = 2;
  const auto low = add_point<DiPoint>("Node-S-Second-Low", orv_eDataRepEnum_Bit16, 0);
  const auto high = add_point<DiPoint>("Node-S-Second-High", orv_eDataRepEnum_Bit16, 8);
  const auto flow = add_register<AiPoint>("Node-S-Second");
  const auto speed = add_register<AoPoint>("Node-S-Second");
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Addresses count bytes. Unit 2 begins with its 16-bit digital group, so its register is at
  // address 2, behind these two bytes.
  ask("01 06 00 00 01 01");
  ask("02 05 00 08 ff 00");
  ask("02 06 00 02 00 2a");
  speed.value() = 300;
  scan();
  EXPECT_EQ(ask("02 03 00 00 00 01"), with_crc(hex("02 03 02 01 2c")));

  close_io();
  // Unit 1 has its register and one digital byte, and the left-out channel has none. Unit 2
  // follows at once, with its digital word and its register.
  EXPECT_EQ(copy_of({server->Inputs, 7}), hex("01 01 00  00 01 00 2a"));
  EXPECT_EQ(left_out.value(), 0);
  // Coil 8 is the lowest bit of the group's second byte. The bytes 00 01 make a word with the high
  // byte first, so this is channel 0: `low` is set and `high` is not.
  EXPECT_EQ(bits_of({low, high}), "10");
  EXPECT_EQ(flow.value(), 42);
}

TEST_F(RtuServer, DiagnosticChannelsTakeNoRoom) {
  struct Body {
    Module Super;
    orv_sClass_ChanIi Diag_Count;
    orv_sClass_ChanAi Diag_Level;
    orv_sClass_ChanIi Value;
  };
  plant.classes.define<Body>("Meter", 0xfafe0010)
      .with({ORV_MEMBER(Super), ORV_MEMBER(Diag_Count), ORV_MEMBER(Diag_Level), ORV_MEMBER(Value)});
  const auto meter = add_unit<Body>("Node-S-Meter");
  meter->Super.UnitId = 2;
  const auto count = connect_point<IiPoint>(meter.part(meter->Diag_Count), orv_eDataRepEnum_Int16, 1000);
  const auto level = connect_point<AiPoint>(meter.part(meter->Diag_Level));
  const auto value = connect_point<IiPoint>(meter.part(meter->Value));
  ASSERT_EQ(init_io(), IO__SUCCESS);
  // Logged once for the card, although two of its channels are diagnostic.
  EXPECT_EQ(log.count("E Diagnostic channel class, card Plant:Node-S-Meter"), 1);

  // Value has the first register, as if the two channels before it were not there.
  ask("02 06 00 00 00 07");
  scan();
  EXPECT_EQ(value.value(), 7);
  EXPECT_EQ(count.value(), 0);
  EXPECT_EQ(level.value(), 0);
}

TEST_F(RtuServer, RackInitAloneSetsTheStatusOfItsModules) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  module->Status = orv_eModbusModule_StatusEnum_OK;

  // Closes and starts the rack by its own record, without a new init of the whole I/O.
  io_sRack& rack = rack_record(server.oid());
  ASSERT_EQ(rack.Close(ctx, nullptr, &rack), IO__SUCCESS);
  ASSERT_EQ(rack.Init(ctx, nullptr, &rack), IO__SUCCESS);
  EXPECT_EQ(module->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
}

TEST_F(RtuServer, HoldsNothingAfterAFailedOrDisabledInit) {
  // With the fixture's register these make 128, or 256 bytes, and the digital byte comes on top.
  // It is still one too many when its channel has number 0.
  for (int i = 0; i < 127; ++i) add_register<IiPoint>("Node-S-Unit");
  const auto beyond = add_point<DiPoint>("Node-S-Unit-Beyond", orv_eDataRepEnum_Bit8, 1);
  start();
  // Counted after start(), so that only what the inits leave open can make a difference.
  const auto descriptors = descriptor_count();

  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  beyond.channel->Number = 0;
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_EQ(log.count("E Modbus modules do not fit the input and output areas, Plant:Node-S"), 2);
  EXPECT_EQ(descriptor_count(), descriptors);

  // A disabled server starts although its modules still do not fit, and opens nothing.
  server->DisableServer = orv_eYesNoEnum_Yes;
  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_EQ(descriptor_count(), descriptors);
  EXPECT_EQ(server->Status, 0);
}

}  // namespace
