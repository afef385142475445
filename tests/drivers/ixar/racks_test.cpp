#include "drivers/ixar/rack.h"
#include "tests/drivers/ixar/ixar_test.h"

namespace test {
namespace {

using namespace orv::ixar;
using orv::drivers::Socket;

const Bytes kEmptyRead = {1, 0, 4, 0};
const Bytes kEmptyWrite = {2, 0, 4, 0};

TEST(IxarReplies, OnlyWholeItemsOfTheLastReplyAreFound) {
  Bytes oversized = {1, 0, 0, 0};
  for (int i = 0; i < 350; ++i) oversized.insert(oversized.end(), {0xFF, 0xFF, 0, 0});
  oversized.insert(oversized.end(), {0x02, 0x81, 9, 0});

  const struct {
    const char* what;
    Bytes datagram;
    std::uint16_t address;
    int sts;
    std::uint16_t value;
  } cases[] = {
      {"the first match", {1, 0, 12, 0, 0x02, 0x81, 0x34, 0x12, 0x02, 0x81, 9, 0}, 0x8102, 1, 0x1234},
      {"a wrong length field", {1, 0, 0xFF, 0xFF, 0x02, 0x81, 9, 0}, 0x8102, 1, 9},
      {"a cut item", {1, 0, 8, 0, 0x02, 0x81, 9}, 0x8102, -1, 0},
      {"an item too many", oversized, 0x8102, -1, 0},
      {"address 0 behind the reply", kEmptyRead, 0, -1, 0},
      {"a cut header keeps the last", {1, 0, 4}, 0x8102, 1, 7},
      {"another service keeps the last", {3, 0, 8, 0, 0x02, 0x81, 9, 0}, 0x8102, 1, 7},
      {"a write reply keeps the last", {2, 0, 8, 0, 0x02, 0x81, 9, 0}, 0x8102, 1, 7},
  };
  for (const auto& c : cases) {
    io_sRackLocal rack;
    take_reply(rack, Bytes{1, 0, 8, 0, 0x02, 0x81, 7, 0});
    take_reply(rack, c.datagram);

    int sts = 0;
    EXPECT_EQ(rnketh_get_data(&rack, c.address, &sts), c.value) << c.what;
    EXPECT_EQ(sts, c.sts) << c.what;
  }
}

TEST(IxarReplies, TheTopAddressBitIsTheWriteResult) {
  io_sRackLocal rack;
  take_reply(rack, Bytes{2, 0, 12, 0, 0x02, 0x81, 0, 0, 0x04, 0x01, 0, 0});

  const std::pair<std::uint16_t, int> cases[] = {{0x8102, 1}, {0x8104, -1}, {0x0104, 0}, {0x8106, 0}, {0x8000, 0}};
  for (const auto& [address, expected] : cases) {
    int sts = 9;
    rnketh_get_write_status(&rack, address, &sts);
    EXPECT_EQ(sts, expected) << std::hex << address;
  }
}

using IxarLocalRack = IxarTest;

TEST_F(IxarLocalRack, HoldsTheBusOpenFromInitToClose) {
  add_local_rack();
  add_card<orv_sClass_Di_GFY7>();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_THAT(log.lines(), Contains("I Init of IO rack Plant:Node-Rack"));
  EXPECT_EQ(bus.open_descriptors, 1);

  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_EQ(bus.open_descriptors, 0);
}

TEST_F(IxarLocalRack, WithoutTheBusIoStopsAndWhatNeverStartedCanBeClosed) {
  add_local_rack();
  add_card<orv_sClass_Ixar_Do>();
  add_unit<orv_sClass_Rack_IXAR>("Node-Second");
  bus.present = false;

  EXPECT_EQ(init_io(), IO__ERRDEVICE);
  EXPECT_THAT(log.lines(), Contains("E Qbus initialization error, IO rack Plant:Node-Rack"));
  EXPECT_TRUE(emergency_break());

  log.clear();
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(IxarLocalRack, ASwapEventOpensTheBusAndTriesAgainAfterAFailure) {
  add_local_rack();
  add_card<orv_sClass_Ixar_Do>();
  bus.present = false;
  ASSERT_EQ(init_swap_io(), IO__SUCCESS);
  log.clear();

  EXPECT_EQ(swap_io(io_eEvent_EmergencyBreak), IO__SUCCESS);
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwapInit), IO__ERRDEVICE);
  EXPECT_FALSE(emergency_break());

  bus.present = true;
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  EXPECT_THAT(log.lines(), ElementsAre("E Qbus swap initialization error, IO rack Plant:Node-Rack",
                                       "I Swap init of IO rack Plant:Node-Rack"));
  EXPECT_EQ(bus.transfers(), "8100 8102 8100 8102");
}

TEST_F(IxarLocalRack, ACardNeedsAnIxarRack) {
  add_rack("Node-Rack");
  add_card<orv_sClass_Ixar_Di>();

  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_THAT(log.lines(), Contains("E IO init, card 'Plant:Node-Rack-Card' is not in an Ixar rack"));
}

class IxarRemoteRack : public IxarTest {
 protected:
  IxarRemoteRack() { add_remote_rack(); }

  /// An analog input at 0x8100.
  AiPoint add_input() {
    add_card<orv_sClass_Ai_KN58mX>();
    return add_channel<AiPoint>(0);
  }
};

TEST_F(IxarRemoteRack, ExchangesValuesOneScanLate) {
  const auto di = add_card<orv_sClass_Ixar_Di>(0x38100, "Di");
  const auto ai = add_card<orv_sClass_Ixar_AimX>(0x8200, "Ai");
  const auto dout = add_card<orv_sClass_Ixar_Do>(0x8300, "Do");
  const auto ao = add_card<orv_sClass_Ixar_AomX>(0x8400, "Ao");
  const auto limit = connect_channel<DiPoint>(di, di->Channels[17]);
  const auto level = connect_channel<AiPoint>(ai, ai->Channels[3]);
  const auto pump = connect_channel<DoPoint>(dout, dout->Channels[9]);
  const auto valve = connect_channel<AoPoint>(ao, ao->Channels[1]);
  rack->RX_packets = rack->TX_packets = 77;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_THAT(log.lines(),
              Contains("I Init of IO remote rack Plant:Node-Rack/127.0.0.1:" + std::to_string(far_end.port())));
  EXPECT_EQ(rack->Status, IO__NORMAL);
  EXPECT_THAT(far_end.serve(), ElementsAre(kEmptyRead));

  const Bytes read_request = {1, 0, 16, 0, 0x00, 0x81, 0, 0, 0x02, 0x81, 0, 0, 0x06, 0x82, 0, 0};
  far_end.registers = {{0x8102, 0x0002}, {0x8206, 0xFF9C}};
  pump.value() = 1;
  valve.value() = 0x1234;
  EXPECT_THAT(exchange(), ElementsAre(kEmptyWrite, read_request));
  EXPECT_EQ(level.value(), 0);
  EXPECT_EQ(di->ErrorCount, 1);

  const Bytes write_request = {2, 0, 16, 0, 0x00, 0x83, 0x00, 0x02, 0x02, 0x83, 0, 0, 0x02, 0x84, 0x34, 0x12};
  EXPECT_THAT(exchange(), ElementsAre(write_request, read_request));
  EXPECT_EQ(limit.value(), 1);
  EXPECT_EQ(level.value(), -100);
  EXPECT_EQ(di->ErrorCount, 0);
  EXPECT_EQ(rack->TX_packets, 5);
  EXPECT_EQ(rack->RX_packets, 3);
}

TEST_F(IxarRemoteRack, AReadResetDropsTheRepliesAndKeepsTheWrites) {
  const AiPoint level = add_input();
  add_card<orv_sClass_Do_RSGE58>(0x8300, "Do")->MaxNoOfChannels = 16;
  const auto pump = add_channel<DoPoint>(0, "Do");
  begin();
  far_end.registers[0x8100] = 5;
  exchange();

  ctx->read_reset = 1;
  pump.value() = 1;
  EXPECT_THAT(exchange(), ElementsAre(Bytes{1, 0, 8, 0, 0x00, 0x81, 0, 0}));
  EXPECT_EQ(level.value(), 0);

  ctx->read_reset = 0;
  EXPECT_EQ(exchange().at(0), (Bytes{2, 0, 12, 0, 0x00, 0x83, 0, 0, 0x00, 0x83, 1, 0}));
  EXPECT_EQ(rack->RX_packets, 2);
}

TEST_F(IxarRemoteRack, TakesInputFromTheRackAloneAndSurvivesItsAbsence) {
  const AiPoint level = add_input();
  begin();
  far_end.take_requests();

  far_end.send({1, 0, 8, 0, 0x00, 0x81, 5, 0});
  far_end.send({});
  far_end.send({7, 0, 4, 0});
  ASSERT_TRUE(Socket::udp().send_to(far_end.node(), Bytes{1, 0, 8, 0, 0x00, 0x81, 66, 0}));
  settle_loopback();
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(level.value(), 5);
  EXPECT_EQ(rack->RX_packets, 3);

  far_end.switch_off();
  ASSERT_EQ(scan(3), IO__SUCCESS);
  EXPECT_EQ(level.value(), 5);
  EXPECT_EQ(get<orv_tUInt32>("Node-Rack-Card.ErrorCount"), 3);
  EXPECT_EQ(rack->TX_packets, 9);
}

TEST_F(IxarRemoteRack, AFullRequestTakesNoMoreItems) {
  add_card<orv_sClass_Ai_KN58mX>(0x8000, "In")->MaxNoOfChannels = 200;
  add_card<orv_sClass_Ao_KT7mX>(0x9000, "Out")->MaxNoOfChannels = 400;
  AiPoint last_input;
  for (int i = 0; i < 200; ++i) last_input = add_channel<AiPoint>(i, "In");
  for (int i = 0; i < 400; ++i) add_channel<AoPoint>(i, "Out");
  begin();
  far_end.registers[0x8000 + 2 * 199] = 42;

  ASSERT_EQ(read_inputs(), IO__SUCCESS);  // As a scan thread does before its first scan.
  EXPECT_EQ(exchange().at(1).size(), 1404);
  EXPECT_EQ(exchange().at(0).size(), 1404);
  EXPECT_EQ(last_input.value(), 42);
  EXPECT_THAT(log.lines(),
              ElementsAre("E More than 350 writes in one request, outputs are lost, IO remote rack Plant:Node-Rack"));
}

TEST_F(IxarRemoteRack, BindsItsLocalPortOrSaysWhyItCannotStart) {
  Socket occupier = Socket::udp();
  ASSERT_TRUE(occupier.bind(0));
  rack->LocalPort = occupier.local_port();
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_THAT(log.lines(), Contains("E Error binding local socket for IO remote rack Plant:Node-Rack, -1"));
  EXPECT_EQ(rack->Status, IO__INITFAIL);

  occupier.close();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  far_end.take_requests();
  EXPECT_EQ(far_end.node().port, rack->LocalPort);

  orv::copy_text(rack->Address, "rack7");
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_THAT(log.lines(), Contains("E Error binding remote socket for IO remote rack Plant:Node-Rack, -1"));
  EXPECT_EQ(rack->Status, IO__INITFAIL);
}

TEST_F(IxarRemoteRack, SwapEventsOnlyReadAndStartTheRackWithoutItsLocalPort) {
  add_card<orv_sClass_Ixar_Do>();
  rack->LocalPort = far_end.port();  // Taken, so that binding it would fail.
  orv::copy_text(rack->Address, "");
  ASSERT_EQ(init_swap_io(), IO__SUCCESS);
  EXPECT_EQ(swap_io(io_eEvent_IoCommEmergencyBreak), IO__SUCCESS);
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwapInit), IO__ERRINIDEVICE);

  orv::copy_text(rack->Address, "127.0.0.1");
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  EXPECT_THAT(far_end.serve(), ElementsAre(kEmptyRead));
  EXPECT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  EXPECT_THAT(far_end.serve(), ElementsAre(Bytes{1, 0, 12, 0, 0x00, 0x81, 0, 0, 0x02, 0x81, 0, 0}));
  EXPECT_EQ(rack->Status, IO__NORMAL);
  EXPECT_EQ(rack->RX_packets, 1);
}

TEST_F(IxarRemoteRack, RefusesTheCardsThatNeedTheLocalBus) {
  const auto multiplexed = add_card<orv_sClass_Ai_RSKN58>(0x8100, "Ai");
  add_card<orv_sClass_Ixar_PIDmX>(0x8200, "Pid");
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_THAT(log.lines(), Contains("E IO init, card 'Plant:Node-Rack-Ai' works in a local rack only"));

  multiplexed->Process = io_mProcess_None;
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_THAT(log.lines(), Contains("E IO init, card 'Plant:Node-Rack-Pid' works in a local rack only"));
}

}  // namespace
}  // namespace test
