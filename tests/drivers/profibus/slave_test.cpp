/*
 * Checks how a DP slave and its modules lay out, read, write and supervise their data, with
 * statuses and bytes set by hand. A test builds its plant, calls init_io, which gives modules and
 * channels their places, then fills the slave's input or diagnosis bytes, scans, and compares
 * channel values, output bytes and log lines. Units must be added before init_io, and in the order
 * in which they are to lie in the areas. One shared routine plays the loss of a connection for a
 * plain slave and for a repeater, whose stall rules differ.
 */
#include "tests/drivers/profibus/profibus_test.h"

namespace test {
namespace {

using testing::Each;
using testing::ElementsAre;
using Module = orv_sClass_Pb_Module;
using Repeater = orv_sClass_Siemens_DiagRepeater;

class DpSlave : public IdleBusTest {
 protected:
  /// A module that has its channels in its body, where their names can mark them as diagnostic.
  struct Sensor {
    Module Super;
    orv_sClass_ChanIi Diag_Code;
    // Connected as a two-byte value at 255, so its second byte would lie past the end of the
    // diagnosis area.
    orv_sClass_ChanIi Diag_Beyond;
    // An output under a diagnostic name, which init has to report and leave out of the output
    // layout.
    orv_sClass_ChanIo Diag_Wrong;
    // Value and Setting have plain names, so they take their bytes from the slave's inputs and
    // outputs, not from its diagnosis.
    orv_sClass_ChanIi Value;
    orv_sClass_ChanIo Setting;
  };

  DpSlave() {
    using Body = Sensor;
    plant.classes.define<Body>("Sensor", 0xfafe0018)
        .with({ORV_MEMBER(Super), ORV_MEMBER(Diag_Code), ORV_MEMBER(Diag_Beyond), ORV_MEMBER(Diag_Wrong),
               ORV_MEMBER(Value), ORV_MEMBER(Setting)});
  }

  standin::Object<Repeater> add_repeater() {
    const auto repeater = add_unit<Repeater>("Node-Bus-R");
    repeater->Super.Status = PB__NORMAL;
    return repeater;
  }

  /// Loses the connection to a slave with limits 2 and 4, and gives its first input byte after each of six scans.
  Bytes inputs_while_lost(Slave& lost, orv_ePbStallAction action) {
    // The thresholds are passed when the count goes above them: with one error per scan, the soft
    // limit of 2 is exceeded in scan 3 and the hard limit of 4 in scan 5.
    lost.StallAction = action;
    lost.ErrorSoftLimit = 2;
    lost.ErrorHardLimit = 4;
    lost.BytesOfInput = 1;
    lost.Status = PB__NORMAL;
    // An earlier run may have raised the break, which would end the loop below before its first
    // scan.
    plant.node()->EmergBreakTrue = 0;
    // One scan with a normal status brings the error count of an earlier run back to zero, so that
    // the next six scans count from 1.
    scan();
    EXPECT_EQ(lost.ErrorCount, 0);

    log.clear();
    lost.Status = PB__NOCONN;
    Bytes seen;
    // The loop also ends at an emergency break, so the length of the result tells in which scan
    // the break came.
    while (seen.size() < 6 && !emergency_break()) {
      // Both bytes are refilled before the scan, so a zero afterwards can come only from that
      // scan.
      put(lost.Inputs, {7, 8});
      scan();
      seen.push_back(lost.Inputs[0]);
      // BytesOfInput is 1, so a reset of the inputs must not reach the second byte.
      EXPECT_EQ(lost.Inputs[1], 8);
    }
    return seen;
  }
};

// Inputs and outputs are laid out separately, in the order in which the modules were added. The
// inputs take 4 x 2 bytes, then 16 bits as 2 bytes, then 2 bytes of the generic module, so Ii
// starts at 12. The outputs take 2 x 4 bytes, then 1 byte of the generic module, then 32 bits as 4
// bytes, so Io starts at 13.
TEST_F(DpSlave, LaysOutModulesOfEveryKindOneAfterAnother) {
  const auto ai = add_numbers<orv_sClass_Pb_Ai>("Node-Bus-S-Ai", 4, 2);
  const auto di = add_bits<orv_sClass_Pb_Di>("Node-Bus-S-Di", 16);
  const auto ao = add_numbers<orv_sClass_Pb_Ao>("Node-Bus-S-Ao", 2, 4);
  add_unit<Module>("Node-Bus-S-M");
  add_point<DoPoint>("Node-Bus-S-M-Out", orv_eDataRepEnum_Bit8, 0);
  add_point<DiPoint>("Node-Bus-S-M-In", orv_eDataRepEnum_Bit16, 0);
  const auto ii = add_numbers<orv_sClass_Pb_Ii>("Node-Bus-S-Ii", 1, 3);
  const auto d_o = add_bits<orv_sClass_Pb_Do>("Node-Bus-S-Do", 32);
  const auto io = add_numbers<orv_sClass_Pb_Io>("Node-Bus-S-Io", 5, 1);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  const auto input = [](auto module) { return std::tuple(module->OffsetInputs, module->BytesOfInput); };
  const auto output = [](auto module) { return std::tuple(module->OffsetOutputs, module->BytesOfOutput); };
  EXPECT_EQ(input(ai), std::tuple(0, 8));
  EXPECT_EQ(input(di), std::tuple(8, 2));
  EXPECT_EQ(input(ii), std::tuple(12, 3)) << "behind the generic module's open group";
  EXPECT_EQ(output(ao), std::tuple(0, 8));
  EXPECT_EQ(output(d_o), std::tuple(9, 4));
  EXPECT_EQ(output(io), std::tuple(13, 5));
  EXPECT_EQ(slave->NumberModules, 7);
  EXPECT_TRUE(log.contains("I Init of Profibus DP Slave and Modules Node-Bus-S"));
}

// A channel with number 0 opens a new group of bits, and a later one with another number joins the
// open group, even from the next module. Bit 5 in module B therefore lies in the word that module
// A opened at bytes 3 and 4, and the count follows at byte 5. Numbers may have gaps, as bit 2
// after bit 0 shows.
TEST_F(DpSlave, GroupsDigitalChannelsAcrossGenericModules) {
  add_unit<Module>("Node-Bus-S-A");
  add_point<DiPoint>("Node-Bus-S-A-0", orv_eDataRepEnum_Bit8, 0);
  const auto third = add_point<DiPoint>("Node-Bus-S-A-2", orv_eDataRepEnum_Bit8, 2);
  const auto level = add_point<AiPoint>("Node-Bus-S-A-Level", orv_eDataRepEnum_Int16);
  add_point<DiPoint>("Node-Bus-S-A-W0", orv_eDataRepEnum_Bit16, 0);
  add_unit<Module>("Node-Bus-S-B");
  const auto sixth = add_point<DiPoint>("Node-Bus-S-B-W5", orv_eDataRepEnum_Bit16, 5);
  const auto speed = add_point<AoPoint>("Node-Bus-S-B-Speed", orv_eDataRepEnum_Int16);
  const auto count = add_point<IiPoint>("Node-Bus-S-B-Count", orv_eDataRepEnum_UInt8);
  add_point<DoPoint>("Node-Bus-S-B-D0", orv_eDataRepEnum_Bit16, 0);
  const auto pump = add_point<DoPoint>("Node-Bus-S-B-D9", orv_eDataRepEnum_Bit16, 9);

  const struct {
    orv_eByteOrderingEnum order;
    Bytes in;
    // Both orders describe the same values. Bit 9 is 0x0200, which goes out as 00 02 in little
    // endian and as 02 00 in big endian; a group of 8 bits looks the same in both.
    Bytes out;
  } cases[] = {
      {orv_eByteOrderingEnum_LittleEndian, {0x04, 0x02, 0x01, 0x20, 0x00, 99}, {0x04, 0x03, 0x00, 0x02}},
      {orv_eByteOrderingEnum_BigEndian, {0x04, 0x01, 0x02, 0x00, 0x20, 99}, {0x03, 0x04, 0x02, 0x00}},
  };
  for (const auto& c : cases) {
    slave->ByteOrdering = c.order;
    ASSERT_EQ(init_io(), IO__SUCCESS);
    put(slave->Inputs, c.in);
    // Clears what the previous byte order has written, so that the comparison sees this case
    // alone.
    put(slave->Outputs, Bytes(4));
    speed.value() = 0x0304;
    pump.value() = 1;
    scan();

    EXPECT_EQ(std::tuple(third.value(), level.value(), sixth.value(), count.value()), std::tuple(1, 0x0102, 1, 99));
    EXPECT_EQ(part(slave->Outputs, 0, 4), c.out);
  }
}

// The module takes over the slave's status in the scan. With a configuration error the input byte
// still reaches its channel, but the output value 6 stays out of the slave's area.
TEST_F(DpSlave, GenericModuleReadsAlwaysButWritesOnlyToARunningSlave) {
  const auto module = add_unit<Module>("Node-Bus-S-M");
  const auto in = add_point<IiPoint>("Node-Bus-S-M-In", orv_eDataRepEnum_UInt8);
  const auto out = add_point<IoPoint>("Node-Bus-S-M-Out", orv_eDataRepEnum_UInt8);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(module->Status, PB__NORMAL);

  slave->Status = PB__CONFIGERR;
  slave->Inputs[0] = 5;
  out.value() = 6;
  scan();
  EXPECT_EQ(module->Status, PB__CONFIGERR);
  EXPECT_EQ(in.value(), 5);
  EXPECT_EQ(slave->Outputs[0], 0);
}

// The channel number is the byte offset in the diagnosis, so number 7 reads Diag[7]. Diagnostic
// channels take no room in the process data: Value and Setting both lie at offset 0 of their
// areas.
TEST_F(DpSlave, ReadsDiagnosticChannelsAndLeavesOutTheUnsoundOnes) {
  const auto sensor = add_unit<Sensor>("Node-Bus-S-M");
  const auto code = connect_point<IiPoint>(sensor.part(sensor->Diag_Code), orv_eDataRepEnum_UInt8, 7);
  const auto beyond = connect_point<IiPoint>(sensor.part(sensor->Diag_Beyond), orv_eDataRepEnum_UInt16, 255);
  const auto wrong = connect_point<IoPoint>(sensor.part(sensor->Diag_Wrong), orv_eDataRepEnum_UInt16);
  const auto value = connect_point<IiPoint>(sensor.part(sensor->Value), orv_eDataRepEnum_UInt8);
  const auto setting = connect_point<IoPoint>(sensor.part(sensor->Setting), orv_eDataRepEnum_UInt8);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(log.count("E Diagnostic channel class, card Plant:Node-Bus-S-M"), 1);
  EXPECT_EQ(log.count("outside its data area Plant:Node-Bus-S-M.Diag_Beyond"), 1);

  slave->Diag[7] = 42;
  // Even a read of just the first byte would now show in the channel, which has to stay 0.
  slave->Diag[255] = 1;
  slave->Inputs[0] = 43;
  // With all bits set, a stray write of this channel would show in the output bytes.
  wrong.value() = 0xFFFF;
  setting.value() = 44;
  scan();
  EXPECT_EQ(std::tuple(code.value(), beyond.value(), value.value()), std::tuple(42, 0, 43));
  EXPECT_EQ(part(slave->Outputs, 0, 2), (Bytes{44, 0}));
}

// The filler takes 127 x 2 = 254 output bytes, which leaves 254 and 255. Last fits at 254, while
// Astride would need 255 and 256. Outside is refused as a whole card, and its status stays 0.
// Exact shows the upper bound: 64 x 4 = 256 input bytes are still accepted.
TEST_F(DpSlave, KeepsEveryCardInsideItsAreas) {
  add_numbers<orv_sClass_Pb_Io>("Node-Bus-S-Filler", 127, 2);
  add_unit<Module>("Node-Bus-S-M");
  const auto last = add_point<IoPoint>("Node-Bus-S-M-Last", orv_eDataRepEnum_UInt8);
  const auto astride = add_point<IoPoint>("Node-Bus-S-M-Astride", orv_eDataRepEnum_UInt16);
  const auto outside = add_numbers<orv_sClass_Pb_Io>("Node-Bus-S-Outside", 1, 1);
  const auto lost = add_point<IoPoint>("Node-Bus-S-Outside-0");
  const auto exact = add_numbers<orv_sClass_Pb_Ii>("Node-Bus-S-Exact", 64, 4);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(std::tuple(exact->Status, outside->Status), std::tuple(1, 0));
  EXPECT_TRUE(log.contains("I Error initializing Pb module Io Plant:Node-Bus-S-Outside"));
  EXPECT_TRUE(log.contains("outside its data area Plant:Node-Bus-S-M-Astride"));

  last.value() = 9;
  astride.value() = lost.value() = -1;
  // Pretends that the refused card was initialised, so that the scan has to keep its channel out
  // by other means than the status.
  outside->Status = 1;
  scan();
  EXPECT_EQ(part(slave->Outputs, 254, 2), (Bytes{9, 0}));
  EXPECT_THAT(slave->Diag, Each(0));
}

// The error count runs from 1 to 6. Resetting the inputs starts in scan 5, the first with a count
// above 4, and the emergency break comes in that same scan. The log is cleared at the start of a
// loss, so the two lines expected at the end belong to the last run, where each limit is reported
// once in five scans.
TEST_F(DpSlave, ReportsEachLimitOnceAndStallsAboveTheHardOne) {
  ASSERT_EQ(init_io(), IO__SUCCESS);

  EXPECT_EQ(inputs_while_lost(*slave, orv_eStallActionEnum_No), (Bytes{7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(inputs_while_lost(*slave, orv_eStallActionEnum_ResetInputs), (Bytes{7, 7, 7, 7, 0, 0}));
  EXPECT_FALSE(emergency_break());
  EXPECT_EQ(inputs_while_lost(*slave, orv_eStallActionEnum_EmergencyBreak), (Bytes{7, 7, 7, 7, 7}));
  EXPECT_TRUE(emergency_break());

  EXPECT_THAT(log.lines(), ElementsAre("E IO Error soft limit reached on card 'Plant:Node-Bus-S'",
                                       "E IO Error hard limit reached on card 'Plant:Node-Bus-S', stall action 2"));
  EXPECT_TRUE(io_handler->CardErrorSoftLimit && io_handler->CardErrorHardLimit);
  EXPECT_EQ(io_handler->ErrorHardLimitObject.Objid, slave.oid());
}

// A startup time of 10 at a cycle of 0.1 makes 100 scans. The first 99 leave the count at 0
// although the connection is missing, and the hundredth counts the first error.
TEST_F(DpSlave, CountsNothingAndReachesNoLimitUntilItsStartupTimeIsOver) {
  slave->Status = PB__NOCONN;
  slave->StartupTime = 10;
  ASSERT_EQ(init_io(0.1F), IO__SUCCESS);
  log.clear();

  scan(99);
  EXPECT_EQ(slave->ErrorCount, 0);
  EXPECT_THAT(log.lines(), ElementsAre());
  scan();
  EXPECT_EQ(slave->ErrorCount, 1);
}

TEST_F(DpSlave, IsDisabledByItsOwnSwitchOrItsMasters) {
  const auto repeater = add_repeater();
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // The value 1 disables and 2 does not, so the switches are not tested for just being nonzero. A
  // disabled slave loses its error count; the other goes from 5 to 6.
  for (const auto& [bus, own, expected] : {std::tuple{1, 0, PB__DISABLED}, {0, 1, PB__DISABLED}, {2, 2, PB__NOCONN}}) {
    master->DisableBus = bus;
    for (Slave* s : {&*slave, &repeater->Super}) {
      s->DisableSlave = own;
      s->Status = PB__NOCONN;
      s->ErrorCount = 5;
      read_inputs();
      EXPECT_EQ(std::tuple(s->Status, s->ErrorCount), std::tuple(expected, expected == PB__DISABLED ? 0 : 6));

      // Reading has already changed the status, so it is set back to show that writing checks the
      // switches for itself.
      s->Status = PB__NOCONN;
      write_outputs();
      EXPECT_EQ(s->Status, expected);
    }
  }
}

// Modules in a rack, a data transfer under a DP slave and a slave outside a bus must not make
// init, scan or close fail. The orphan is still supervised as a slave, so one scan leaves it with
// one error.
TEST_F(DpSlave, ObjectsInTheWrongPlaceStayIdle) {
  add_rack("Node-Rack");
  const auto module = add_unit<Module>("Node-Rack-M");
  add_point<IoPoint>("Node-Rack-M-Out");
  add_numbers<orv_sClass_Pb_Ao>("Node-Rack-Ao", 1, 2)->Status = 1;
  add_point<AoPoint>("Node-Rack-Ao-0");
  const auto transfer = add_unit<orv_sClass_Pb_FDL_DataTransfer>("Node-Bus-S-Fdl");
  const auto orphan = add_unit<Slave>("Node-Orphan");

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("I Illegal object type Plant:Node-Rack-Ao"));
  EXPECT_EQ(std::tuple(module->Status, transfer->Status, orphan->ErrorCount), std::tuple(0, 0, 1));
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

// Unlike a plain slave, the repeater clears its inputs once the count is above the soft limit, in
// scan 3, for both actions other than No. The break still waits for the hard limit, in scan 5. The
// startup time of 10 delays nothing here.
TEST_F(DpSlave, RepeaterStallsSilentlyFromTheSoftLimitAndWithoutDelay) {
  const auto repeater = add_repeater();
  repeater->Super.StartupTime = 10;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  EXPECT_EQ(inputs_while_lost(repeater->Super, orv_eStallActionEnum_No), (Bytes{7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(inputs_while_lost(repeater->Super, orv_eStallActionEnum_ResetInputs), (Bytes{7, 7, 0, 0, 0, 0}));
  EXPECT_FALSE(emergency_break());
  EXPECT_EQ(inputs_while_lost(repeater->Super, orv_eStallActionEnum_EmergencyBreak), (Bytes{7, 7, 0, 0, 0}));
  EXPECT_TRUE(emergency_break());
  EXPECT_THAT(log.lines(), ElementsAre());
  EXPECT_FALSE(io_handler->CardErrorSoftLimit || io_handler->CardErrorHardLimit);
}

TEST_F(DpSlave, RepeaterDecodesItsSegmentsWhileTheMasterRuns) {
  const auto repeater = add_repeater();
  ASSERT_EQ(init_io(), IO__SUCCESS);

  repeater->Super.BytesOfDiag = 80;
  // The four segments start at 4, 23, 42 and 61, which is 19 bytes apart, and the last one ends at
  // 80, the diagnosis length. The 0xEE bytes are markers that must appear in no decoded field.
  put(repeater->Super.Diag, {1, 0xEE, 0x60, 0x08, 126, 4, 5, 1, 2, 3, 4, 5, 6, 0x11, 0x22, 0x33, 0xEE}, 4);
  put(repeater->Super.Diag, {2, 0, 0x0F}, 23);
  put(repeater->Super.Diag, {3, 0, 0x90, 0x06, 127}, 42);
  put(repeater->Super.Diag, {4, 0, 0x80, 0x02}, 61);
  scan();

  const auto state = [](auto s) { return std::tuple(s.SlotNr, s.LineDiag, s.TopologyON, s.SegmentON, s.FaultRate); };
  // A reference, so that the check after the master has stopped sees the cleared values.
  const auto& dp1 = repeater->DP1;
  EXPECT_EQ(state(dp1), std::tuple(1, 1, 1, 1, 126));
  // The distances have their high byte first, as 1, 2 gives 0x0102, while the error cause has its
  // low byte first, as 0x11, 0x22, 0x33 gives 0x332211.
  EXPECT_EQ(std::tuple(dp1.SlaveX, dp1.SlaveY, dp1.X_Dist, dp1.Y_Dist, dp1.DR_Dist, dp1.ErrCause),
            std::tuple(4, 5, 0x0102, 0x0304, 0x0506, 0x332211));
  EXPECT_EQ(state(repeater->DP2), std::tuple(0, 0, 0, 0, 0));
  EXPECT_EQ(state(repeater->DP3), std::tuple(3, 0, 0, 0, 0));
  EXPECT_EQ(state(repeater->PG), std::tuple(4, 0, 1, 0, 0));

  // Once the master no longer runs, a scan clears the decoded segments, though the raw diagnosis
  // bytes are still there.
  master->Status = PB__STOPPED;
  scan();
  EXPECT_EQ(std::tuple(dp1.ErrCause, repeater->PG.SlotNr), std::tuple(0, 0));
}

}  // namespace
}  // namespace test
