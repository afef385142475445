// The TCP client against a device that the test plays itself, between the scans.
#include <functional>

#include "tests/drivers/modbus/modbus_test.h"
#include "tests/support/fake_clock.h"
#include "tests/support/heap_shortage.h"

namespace {

using namespace test;
using orv::drivers::Readiness;
using orv::drivers::Socket;
using Module = orv_sClass_Modbus_Module;

/// The slave has two modules that each read one register when they are told to, and it never waits for an answer.
class TcpClient : public ModbusTest {
 protected:
  TcpClient() {
    orv::copy_text(slave->Address, "127.0.0.1");
    slave->Port = port.number();
    slave->ResponseTime = 0;
    // Far above the number of attempts that a test makes, so that this limit plays no part.
    slave->ReconnectLimit = 10'000;
    first->Continous = second->Continous = orv_eYesNoEnum_No;
  }

  // Apart from init_io(), because some tests need the port to refuse the connection first.
  void listen() { ASSERT_TRUE(listener.bind(port.number()) && listener.listen(1)); }

  void accept() {
    ASSERT_EQ(listener.wait_readable(kPatience), Readiness::kReady);
    device = listener.accept(nullptr);
  }

  // The listener has to be there before the init, which already makes the first attempt. The
  // system completes the connection from the backlog, so it can be accepted afterwards.
  void connect() {
    listen();
    ASSERT_EQ(init_io(), IO__SUCCESS);
    accept();
  }

  void reconnect() {
    // The first attempt after a loss is due within one second. Tests that have failed several
    // times must let the longer pause run down first.
    clock.advance(1s);
    scan();
    ASSERT_EQ(slave->Status, MB__NORMAL);
    accept();
  }

  /// Has the module send once, and gives the request's transaction identifier.
  Bytes request(const standin::Object<Module>& module) {
    module->SendOp = true;
    scan();
    // A read request has a header of seven bytes and five more: function, address and quantity.
    // The first two bytes are the identifier, which an answer has to repeat.
    Bytes frame = receive(device, 12);
    frame.resize(2);
    return frame;
  }

  template <class Condition>
  [[nodiscard]] bool scan_until(Condition condition) {
    // Scans before each look at the condition. Bytes take their time even on the local host, so
    // one scan after a send may find nothing yet.
    return eventually([&] { return scan(), condition(); });
  }

  /// Sends `frames` whole frames, and scans until they are in.
  void answer(const Bytes& bytes, int frames = 1) {
    // Frames that are dropped count as well, so this also works for answers that match no request.
    // The target is taken before the send, while no scan can have counted them.
    const orv_tUInt32 expected = slave->RX_packets + frames;
    ASSERT_TRUE(device.send(bytes));
    ASSERT_TRUE(scan_until([&] { return slave->RX_packets == expected; }));
  }

  FakeClock clock;
  standin::ReservedPort port;
  // Has no port until listen(), so a connection before that is refused.
  Socket listener = Socket::tcp();
  Socket device;

  standin::Object<orv_sClass_Modbus_Master> master = add_unit<orv_sClass_Modbus_Master>("Node-M");
  standin::Object<orv_sClass_Modbus_TCP_Slave> slave = add_unit<orv_sClass_Modbus_TCP_Slave>("Node-M-S");
  // The two read at different addresses, so their requests can be told apart on the wire.
  standin::Object<Module> first = add_request<Module>("Node-M-S-First", 3, 0x10);
  standin::Object<Module> second = add_request<Module>("Node-M-S-Second", 3, 0x20);
  IiPoint a = add_register<IiPoint>("Node-M-S-First");
  IiPoint b = add_register<IiPoint>("Node-M-S-Second");
};

TEST_F(TcpClient, MasterWithoutMemoryForItsDataFailsItsInit) {
  listen();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  io_sAgent& agent = agent_record(master.oid());

  int shortages = 0;
  // Runs the init again and again with another allocation failing each time, until one run gets
  // through. Each failed run must report the error and leave the master fit for the next.
  const orv_tStatus sts = fail_each_allocation([&] { return agent.Init(ctx, &agent); },
                                               [&](orv_tStatus short_sts, long) {
                                                 EXPECT_EQ(short_sts, IO__ERRINIDEVICE);
                                                 ++shortages;
                                               });
  EXPECT_EQ(sts, IO__SUCCESS);
  EXPECT_GT(shortages, 0);
  EXPECT_EQ(log.count("E ERROR config Modbus Master Plant:Node-M - calloc"), shortages);
}

TEST_F(TcpClient, SendsAllRequestsAtOnceAndMatchesAnswersInAnyOrder) {
  connect();
  first->SendOp = second->SendOp = true;
  scan();
  // Two frames of twelve bytes: identifier, protocol 0, length 6, unit, function, address and
  // quantity. Both leave in one scan, without a wait for the first answer.
  EXPECT_EQ(receive(device, 24), hex("00 01 00 00 00 06 01 03 00 10 00 01  00 02 00 00 00 06 01 03 00 20 00 01"));

  // The answers come in reverse order, so only the identifiers can bring 11 to the first module
  // and 22 to the second.
  answer(hex("00 02 00 00 00 05 01 03 02 00 16  00 01 00 00 00 05 01 03 02 00 0b"), 2);
  EXPECT_EQ(a.value(), 11);
  EXPECT_EQ(b.value(), 22);
  EXPECT_EQ(slave->TX_packets, 2);
}

TEST_F(TcpClient, KeepsAPartialAnswerFromScanToScan) {
  connect();
  request(first);
  // One byte per scan, with the last one held back: nothing may be copied before the frame is
  // whole.
  for (const std::uint8_t byte : hex("00 01 00 00 00 05 01 03 02 01")) {
    device.send(Bytes{byte});
    scan();
    EXPECT_EQ(a.value(), 0);
  }
  answer(hex("02"));
  EXPECT_EQ(a.value(), 0x0102);
}

TEST_F(TcpClient, DropsAnswersThatNoRequestWaitsFor) {
  connect();
  request(first);
  request(first);
  // The second request took the place of the first, so identifier 1 is no longer waited for, and 0
  // was never sent. Both frames are counted and dropped.
  answer(hex("00 01 00 00 00 05 01 03 02 00 01  00 00 00 00 00 05 01 03 02 00 01"), 2);
  EXPECT_EQ(a.value(), 0);

  // The first of the two answers settles the request, and the repeated one finds nothing waiting.
  answer(hex("00 02 00 00 00 05 01 03 02 00 02  00 02 00 00 00 05 01 03 02 00 03"), 2);
  EXPECT_EQ(a.value(), 2);

  request(first);
  // The right identifier with another function is no answer either: the value stays and the status
  // says so.
  answer(hex("00 03 00 00 00 05 01 04 02 00 04"));
  EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
  EXPECT_EQ(a.value(), 2);
  EXPECT_EQ(b.value(), 0);
}

// Registers that the answer does not hold would keep what they held under a status that says answered.
TEST_F(TcpClient, AnswerWithFewerDataThanAskedForIsNoAnswer) {
  // The length in the header fits what is sent, so these are whole frames. The connection stays
  // up, unlike after an invalid one.
  const struct {
    const char* answer;
    Bytes tail;
  } cases[] = {{"no data", hex("00 00 00 03 01 03 00")}, {"one byte of two", hex("00 00 00 04 01 03 01 09")}};
  connect();
  answer(joined(request(first), hex("00 00 00 05 01 03 02 00 07")));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer(joined(request(first), c.tail));
    EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
    EXPECT_EQ(slave->Status, MB__NORMAL);
    EXPECT_EQ(a.value(), 7);
  }
}

// A gateway that mixes up identifiers, or a device that only ever answers the request before, must not keep the last
// real answer's values standing for ever.
TEST_F(TcpClient, DeviceThatAnswersNoWaitingRequestGoesDownAsASilentOneDoes) {
  const struct {
    const char* device;
    bool is_late;  ///< Each answer has the identifier of the request before, else one that no request has.
  } cases[] = {{"answers with another identifier", false}, {"answers each request late", true}};
  connect();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Bytes last = request(first);
    answer(joined(last, hex("00 00 00 05 01 03 02 00 07")));
    ASSERT_EQ(first->Status, orv_eModbusModule_StatusEnum_OK);
    // The expectation below lists every line of the log, so each case has to start with an empty
    // one.
    log.clear();

    // Requests go out 0, 1 and 2 s after the last good answer, which is still within the limit.
    // The request after the loop goes out at 3 s and finds the slave overdue, although a frame
    // came in every round.
    for (int round = 0; round < 3; ++round, clock.advance(1s)) {
      const Bytes id = request(first);
      answer(joined(c.is_late ? last : hex("7f 00"), hex("00 00 00 05 01 03 02 00 08")));
      last = id;
    }
    EXPECT_EQ(slave->Status, MB__NORMAL);
    request(first);
    EXPECT_EQ(slave->Status, MB__CONNDOWN);
    EXPECT_THAT(log.lines(),
                testing::ElementsAre("E Data expected but timeout. Connection down to modbus slave, Plant:Node-M-S"));
    EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
    EXPECT_EQ(a.value(), 7);
    // Gives the next case a fresh connection, and checks that the slave recovers.
    reconnect();
  }
}

// A gateway that lacks one unit, or a device that answers the writes but not the reads, goes on answering the others:
// their answers must not keep the unanswered one trusted over its last value until the slave goes down, or for ever.
TEST_F(TcpClient, RequestAskedAgainBeforeItsAnswerCameShowsThatItHasNone) {
  connect();
  // Both requests leave in one scan, the first module's in front, so their identifiers are at
  // bytes 0 and 12.
  const auto ask_both = [&] {
    first->SendOp = second->SendOp = true;
    scan();
    const Bytes sent = receive(device, 24);
    return std::pair{Bytes(sent.begin(), sent.begin() + 2), Bytes(sent.begin() + 12, sent.begin() + 14)};
  };
  const auto [to_first, to_second] = ask_both();
  answer(
      joined(joined(to_first, hex("00 00 00 05 01 03 02 00 07")), joined(to_second, hex("00 00 00 05 01 03 02 00 09"))),
      2);

  // The first time, the first's answer may still come.
  answer(joined(ask_both().second, hex("00 00 00 05 01 03 02 00 0a")));
  EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_OK);
  // Each round asks again while the request before has no answer, which is what takes the first
  // module's status away. The rounds add up to only 300 ms, so the slave itself is not overdue.
  for (int round = 0; round < 3; ++round, clock.advance(100ms)) {
    answer(joined(ask_both().second, hex("00 00 00 05 01 03 02 00 0a")));
    EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown) << round;
    EXPECT_EQ(second->Status, orv_eModbusModule_StatusEnum_OK);
  }
  EXPECT_EQ(slave->Status, MB__NORMAL);
  EXPECT_EQ(a.value(), 7);

  // An answer to the latest request is enough to bring back both status and value.
  answer(joined(ask_both().first, hex("00 00 00 05 01 03 02 00 08")));
  EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_OK);
  EXPECT_EQ(a.value(), 8);
}

// Until then the inputs hold what the driver cleared, or what came before the loss.
TEST_F(TcpClient, RequestsShowNoAnswerFromALostConnectionToTheirNextAnswer) {
  const struct {
    const char* loss;
    std::function<void()> lose;
  } cases[] = {
      {"the device hangs up", [&] { device.close(); }},
      {"the device resets it",
       [&] {
         first->SendOp = true;
         scan();
         ASSERT_EQ(device.wait_readable(kPatience), Readiness::kReady);
         device.close();  // With the request unread.
       }},
      {"an invalid frame", [&] { device.send(hex("00 05 00 00 00 00 01")); }},
      {"an order to disconnect", [&] { slave->DisableSlave = orv_eModbus_DisableEnum_Disconnect; }},
  };
  connect();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.loss);
    // Both modules start with a good answer, so that each has a status to lose.
    const Bytes to_first = request(first);
    const Bytes to_second = request(second);
    answer(joined(joined(to_first, hex("00 00 00 05 01 03 02 00 07")),
                  joined(to_second, hex("00 00 00 05 01 03 02 00 09"))),
           2);
    ASSERT_EQ(first->Status, orv_eModbusModule_StatusEnum_OK);
    ASSERT_EQ(second->Status, orv_eModbusModule_StatusEnum_OK);

    c.lose();
    // The cases end in different states of the slave, so any but normal will do.
    ASSERT_TRUE(scan_until([&] { return slave->Status != MB__NORMAL; }));
    EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
    EXPECT_EQ(second->Status, orv_eModbusModule_StatusEnum_StatusUnknown);

    // Takes back the order of the last case. For the others it changes nothing.
    slave->DisableSlave = orv_eModbus_DisableEnum_No;
    reconnect();
    // A new connection with nothing asked on it must not make the old values look answered.
    scan();
    EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
    answer(joined(request(first), hex("00 00 00 05 01 03 02 00 08")));
    EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_OK);
    // Only the module that has been answered recovers; the other still waits for its own answer.
    EXPECT_EQ(second->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
  }
}

TEST_F(TcpClient, IdentifierBelongsToItsLatestRequestAfterTheWrap) {
  connect();
  ASSERT_EQ(request(first), hex("00 01"));
  // Identifiers have 16 bits. The first module has 1, and these 65535 requests use 2 to 65535 and
  // then 0, so the next one is 1 again while the first module's request is still open.
  for (int i = 0; i < 0xFFFF; ++i) request(second);
  ASSERT_EQ(request(second), hex("00 01"));

  answer(hex("00 01 00 00 00 05 01 03 02 00 07"));
  EXPECT_EQ(a.value(), 0);
  EXPECT_EQ(b.value(), 7);
}

TEST_F(TcpClient, InvalidFrameClosesTheConnectionAndCopiesNothing) {
  connect();
  // What follows the identifier: another protocol, a length of 255, a length of 0, a frame without
  // data, and a byte count of 2 with a single byte behind it.
  for (const char* rest : {"00 01 00 05 01 03 02 00 07", "00 00 00 ff 01", "00 00 00 00 01", "00 00 00 02 01 03",
                           "00 00 00 04 01 03 02 07"}) {
    log.clear();
    device.send(joined(request(first), hex(rest)));
    ASSERT_TRUE(scan_until([&] { return slave->Status == MB__CONNDOWN; })) << rest;
    EXPECT_THAT(log.lines(),
                testing::ElementsAre("E Invalid Modbus packet. Connection down to modbus slave, Plant:Node-M-S"));
    // The device sees the connection end too, so the rest of a broken stream cannot be read as new
    // frames.
    EXPECT_TRUE(is_closed_by_peer(device));
    reconnect();
    EXPECT_EQ(a.value(), 0);
  }

  // The longest frame that is taken: unit, function, byte count and 251 data bytes make 254. The
  // module has room for one register, so two bytes are copied and the neighbour's stay as they
  // are.
  answer(joined(joined(request(first), hex("00 00 00 fe 01 03 fb")), Bytes(251, 1)));
  EXPECT_EQ(a.value(), 0x0101);
  EXPECT_EQ(b.value(), 0);
}

TEST_F(TcpClient, DeviceThatNeverStopsSendingDoesNotHoldTheScan) {
  connect();
  Bytes flood;
  // Whole exception frames with an identifier that no request has used, 45,000 bytes in one piece.
  for (int i = 0; i < 5000; ++i) flood = joined(std::move(flood), hex("00 09 00 00 00 03 01 83 04"));
  // Declared after the data that it sends, so it is stopped and joined before they go away. The
  // time-out on each send lets it notice the stop when nobody reads.
  const std::jthread flooding([&](const std::stop_token& stop) {
    while (!stop.stop_requested() && device.send(flood, 1s)) continue;
  });

  ASSERT_TRUE(scan_until([&] { return slave->RX_packets > 0; }));
  const orv_tUInt32 before = slave->RX_packets;
  scan();
  // One scan may take many frames, but it has to end while more keep coming.
  EXPECT_LT(slave->RX_packets - before, 10'000);

  // Nor while a request waits among frames that answer none, which leave the slave to go down as a silent one does.
  slave->ResponseTime = 1000;
  first->Continous = orv_eYesNoEnum_Yes;
  scan();
  EXPECT_EQ(slave->Status, MB__NORMAL);
  // Just over the two seconds that a request may stay unanswered.
  clock.advance(2s + 1ms);
  scan();
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
}

TEST_F(TcpClient, SilenceBringsTheSlaveDownAndThenClearsItsInputs) {
  slave->ErrorLimit = 3;
  connect();
  answer(joined(request(first), hex("00 00 00 05 01 03 02 00 07")));

  first->Continous = orv_eYesNoEnum_Yes;
  scan();
  // Exactly two seconds are still in time, and the millisecond after them is not.
  clock.advance(2s);
  scan();
  EXPECT_EQ(slave->Status, MB__NORMAL);

  clock.advance(1ms);
  scan();
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_TRUE(log.contains("E Data expected but timeout. Connection down to modbus slave, Plant:Node-M-S"));

  // It connects again at once, and this time the device hangs up before the next attempt is due.
  reconnect();
  device.close();
  ASSERT_TRUE(scan_until([&] { return slave->ErrorCount == 3; }));
  // The scan that counts the third error leaves the input area alone, and the next one clears it.
  // The signal still shows 7 after that scan.
  EXPECT_EQ(slave->Inputs[1], 7);
  scan();
  EXPECT_EQ(slave->Inputs[1], 0);
  EXPECT_EQ(a.value(), 7);
}

TEST_F(TcpClient, RefusedConnectionIsRetriedEverMoreRarely) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  // Taken after the first failure, so that any descriptor a later attempt leaves open is noticed.
  const auto descriptors = descriptor_count();

  int failures = 0;
  // The pause doubles up to 64 s and stays there. One millisecond before its end there must be no
  // attempt yet.
  for (const auto pause : {1s, 2s, 4s, 8s, 16s, 32s, 64s, 64s}) {
    clock.advance(pause - 1ms);
    scan();
    EXPECT_EQ(slave->ReconnectCount, failures);
    clock.advance(1ms);
    scan();
    EXPECT_EQ(slave->ReconnectCount, ++failures);
  }
  // The eight attempts of the loop and the one made by the init.
  EXPECT_EQ(log.count("E Error connecting remote socket for IO modbus slave Plant:Node-M-S, -1"), 9);
  EXPECT_EQ(descriptor_count(), descriptors);

  listen();
  // Together with the second in reconnect() this makes the 64 s of the longest pause.
  clock.advance(63s);
  reconnect();
  EXPECT_EQ(slave->ReconnectCount, 0);
  EXPECT_EQ(slave->ErrorCount, 0);
}

TEST_F(TcpClient, UnusableAddressIsAFailedAttempt) {
  // An IPv6 address, which the slave does not take. The init succeeds all the same, and the slave
  // is merely down.
  orv::copy_text(slave->Address, "::1");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_TRUE(log.contains("E Address error for IO modbus tcp slave Plant:Node-M-S ::1"));
}

TEST_F(TcpClient, PortAbove65535IsAFailedAttemptAndNoOtherPort) {
  listen();
  // Cut to 16 bits this would be the listener's own port, so a connection there would give the cut
  // away.
  slave->Port += 65536;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_TRUE(log.contains("E Port error for IO modbus tcp slave Plant:Node-M-S " + std::to_string(slave->Port)));
  EXPECT_EQ(listener.wait_readable(0ms), Readiness::kTimeout);
}

TEST_F(TcpClient, DisabledSlaveKeepsItsConnectionUnlessToldToDisconnect) {
  connect();
  slave->DisableSlave = orv_eModbus_DisableEnum_Yes;
  // The order to send is given while the slave is disabled. It is not lost, and goes out once the
  // slave is enabled.
  first->SendOp = true;
  scan();
  EXPECT_EQ(slave->Status, MB__DISABLED);
  EXPECT_EQ(slave->TX_packets, 0);

  slave->DisableSlave = orv_eModbus_DisableEnum_No;
  scan(2);
  EXPECT_EQ(receive(device, 12).size(), 12);

  slave->DisableSlave = orv_eModbus_DisableEnum_Disconnect;
  // Time enough for many attempts, none of which may be made after an order to disconnect.
  clock.advance(1min);
  scan(2);
  // The order is carried out once and then becomes a plain disable.
  EXPECT_EQ(slave->DisableSlave, orv_eModbus_DisableEnum_Yes);
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_TRUE(is_closed_by_peer(device));

  // The number of the closed descriptor has another owner now.
  Socket other = Socket::udp();
  slave->DisableSlave = orv_eModbus_DisableEnum_Disconnect;
  scan();
  EXPECT_TRUE(other.bind(0));
}

TEST_F(TcpClient, LostSlaveThatIsEnabledAgainFailsAtItsNextSend) {
  connect();
  first->SendOp = true;
  scan();
  ASSERT_EQ(device.wait_readable(kPatience), Readiness::kReady);
  device.close();  // With the request unread, which resets the connection.
  ASSERT_TRUE(scan_until([&] { return slave->Status == MB__CONNLOST; }));
  EXPECT_TRUE(log.contains("E Error reading data. Connection lost to modbus slave, Plant:Node-M-S"));

  // The clock stands still, so no new attempt is due. Disabling and enabling brings the status
  // back to normal without a connection, and only the next send finds that out.
  slave->DisableSlave = orv_eModbus_DisableEnum_Yes;
  scan();
  slave->DisableSlave = orv_eModbus_DisableEnum_No;
  scan();
  EXPECT_EQ(slave->Status, MB__NORMAL);

  first->SendOp = true;
  scan();
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_TRUE(log.contains("E Connection down to modbus slave, Plant:Node-M-S"));
}

TEST_F(TcpClient, ScanIntervalPacesReadsAndWrites) {
  first->Continous = orv_eYesNoEnum_Yes;
  first->ScanInterval = 3;
  add_request<Module>("Node-M-S-Out", 6)->ScanInterval = 3;
  const auto out = add_register<IoPoint>("Node-M-S-Out");
  connect();

  std::vector<orv_tUInt32> sent;
  for (int number = 1; number <= 7; ++number) {
    out.value() = number;
    scan();
    sent.push_back(slave->TX_packets);
  }
  // Reads go out in scans 1, 4 and 7, at the beginning of each interval, and writes in scans 3 and
  // 6, at its end.
  EXPECT_THAT(sent, testing::ElementsAre(1, 1, 2, 3, 3, 4, 5));

  // A write carries what was converted at the beginning of its interval.
  receive(device, 12);
  EXPECT_EQ(receive(device, 12), hex("00 02 00 00 00 06 01 06 00 00 00 01"));
  receive(device, 12);
  EXPECT_EQ(receive(device, 12), hex("00 04 00 00 00 06 01 06 00 00 00 04"));
}

// A channel numbered by its coil, as a data sheet has it, must not switch the coil of the module before.
TEST_F(TcpClient, DigitalChannelOfAModuleNeverSharesTheWordOfTheModuleBefore) {
  add_request<Module>("Node-M-S-Pump", 5, 0);
  add_request<Module>("Node-M-S-Lamp", 5, 1);
  // Each channel has the number of its module's coil, so Lamp uses bit 1 although its module has
  // just one channel.
  const auto pump = add_point<DoPoint>(next_channel("Node-M-S-Pump"), orv_eDataRepEnum_Bit8, 0);
  const auto lamp = add_point<DoPoint>(next_channel("Node-M-S-Lamp"), orv_eDataRepEnum_Bit8, 1);
  connect();

  // Opposite values, so that a mix-up shows in either frame: ff 00 switches a coil on and 00 00
  // switches it off.
  pump.value() = 0;
  lamp.value() = 1;
  scan();
  EXPECT_EQ(receive(device, 24), hex("00 01 00 00 00 06 01 05 00 00 00 00  00 02 00 00 00 06 01 05 00 01 ff 00"));
}

TEST_F(TcpClient, ServesSubclassesOfItsModulesAndCountsTwoWayChannels) {
  struct Body {
    Module Super;
  };
  plant.classes.define<Body>("Coils", 0xfafe0010).with({ORV_MEMBER(Super)});
  // Only the function is set here, so unit and address stay 0 in the request.
  add_unit<Body>("Node-M-S-Coils")->Super.FunctionCode = orv_eModbus_FCEnum_ReadCoils;
  add_bits<DiPoint>("Node-M-S-Coils", 2);
  // The third coil: a channel for both directions counts with the two inputs, which makes the
  // quantity 3.
  add_channel<orv_sClass_ChanD>("Node-M-S-Coils")->Number = 2;
  // A module class of the other transport under this slave. It must send nothing, so one frame is
  // all that goes out.
  add_request<orv_sClass_Modbus_RTU_Module>("Node-M-S-Stranger", 3);
  connect();

  scan();
  EXPECT_EQ(receive(device, 12), hex("00 01 00 00 00 06 00 01 00 00 00 03"));
  EXPECT_EQ(slave->TX_packets, 1);
}

TEST_F(TcpClient, ModuleThatNoThreadServesShowsNoAnswer) {
  const auto idle = add_request<Module>("Node-M-S-Idle", 3, 0x30);
  // With 0 the module belongs to no thread, so it has to show that its values are not answered.
  idle->Process = 0;
  connect();
  answer(joined(request(first), hex("00 00 00 05 01 03 02 00 07")));
  EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_OK);
  EXPECT_EQ(idle->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
}

TEST_F(TcpClient, RackInitAloneMarksItsModulesAsUnanswered) {
  ASSERT_EQ(init_io(), IO__SUCCESS);
  // Set by hand, so that only the rack's init can take it back.
  first->Status = orv_eModbusModule_StatusEnum_OK;

  io_sRack& rack = rack_record(slave.oid());
  ASSERT_EQ(rack.Init(ctx, &agent_record(master.oid()), &rack), IO__SUCCESS);
  EXPECT_EQ(first->Status, orv_eModbusModule_StatusEnum_StatusUnknown);
}

TEST_F(TcpClient, ModulesBeyondTheAreasFailTheInit) {
  const auto filler = add_channel<orv_sClass_ChanBiBlob>("Node-M-S-Second");
  const auto bits = add_bits<DiPoint>("Node-M-S-Second", 2);
  // Two registers, 251 bytes and one digital byte make 2 + 2 + 251 + 1 = 256, which just fits.
  filler->Size = 251;
  EXPECT_EQ(init_io(), IO__SUCCESS);

  // A wider representation needs more than the one byte that is left.
  bits[1].channel->Representation = orv_eDataRepEnum_Bit32;
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);

  bits[1].channel->Representation = orv_eDataRepEnum_Bit8;
  // One byte more than fits, with the digital group back at its old size.
  filler->Size = 252;
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_EQ(log.count("E Modbus modules do not fit the input and output areas, Plant:Node-M-S"), 2);
  EXPECT_EQ(scan(), IO__SUCCESS);
}

}  // namespace
