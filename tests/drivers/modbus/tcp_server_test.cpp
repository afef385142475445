// The TCP server against clients that the test plays itself.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <fstream>
#include <random>

#include "drivers/modbus/serving.h"
#include "tests/drivers/modbus/modbus_test.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace test;
using orv::drivers::Readiness;
using orv::drivers::Socket;
using orv::modbus::shared;
using Module = orv_sClass_Modbus_TCP_ServerModule;

// A sanitizer makes each thread many times dearer.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kManyConnections = 2'000;
#else
// Has to divide evenly by the four client threads of the test that uses it, because that test
// expects exactly this many accepts in the log: 10'000 / 4 is 2500 connections a thread.
constexpr int kManyConnections = 10'000;
#endif

// The kernel writes one line for each mapping, so counting the newlines counts the mappings.
std::ptrdiff_t mapping_count() {
  std::ifstream maps("/proc/self/maps");
  return std::count(std::istreambuf_iterator<char>(maps), {}, '\n');
}

/// Unit 1 has one register in each direction.
class TcpServer : public ModbusTest {
 protected:
  TcpServer() {
    server->Port = port.number();
    module->UnitId = 1;
  }

  // The scan after init carries the 7 to the server's output area, where clients read it.
  // is_served() compares with that 7, so it holds only after this call.
  void serve() {
    ASSERT_EQ(init_io(), IO__SUCCESS);
    out.value() = 7;
    scan();
  }

  /// Connects from the loopback address that ends in `host`.
  Socket connect(int host = 1) {
    Socket client = Socket::tcp();
    // Host 1 is kLoopback itself, host 2 the address after it. The server tells its clients apart
    // by address, so the number decides whether a connection is a new client or replaces an
    // earlier one. The port stays 0, which lets the kernel choose one.
    const sockaddr_in local{.sin_family = AF_INET, .sin_addr = {htonl(kLoopback - 1 + host)}};
    EXPECT_EQ(bind(client.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    EXPECT_EQ(client.connect({kLoopback, port.number()}, kPatience), Readiness::kReady);
    return client;
  }

  /// Closes so that the server's next receive fails, and the port is not kept busy.
  static void reset(Socket& client) {
    // l_linger stays 0. Together with l_onoff this makes close() send a reset instead of the usual
    // orderly end.
    const linger at_once{.l_onoff = 1};
    setsockopt(client.fd(), SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
    client.close();
  }

  static Bytes ask(Socket& client, const char* request, std::size_t answer_size) {
    client.send(hex(request));
    return receive(client, answer_size);
  }

  static bool is_served(Socket& client) {
    // Reads register 0 of unit 1. The length field of 5 counts the unit, the function, the byte
    // count and two data bytes; with the six bytes before them that makes 11.
    return ask(client, "00 01 00 00 00 06 01 03 00 00 00 01", 11) == hex("00 01 00 00 00 05 01 03 02 00 07");
  }

  // std::type_identity_t keeps `value` out of the deduction, so a plain literal converts to the
  // counter's own type.
  template <class Counter>
  [[nodiscard]] static bool reaches(Counter& counter, std::type_identity_t<Counter> value) {
    // Polls, because the server's counters may change a little later than the client sees the
    // effect.
    return eventually([&] { return shared(counter) == value; });
  }

  FakeClock clock;
  standin::ReservedPort port;
  standin::Object<orv_sClass_Modbus_TCP_Server> server = add_unit<orv_sClass_Modbus_TCP_Server>("Node-S");
  standin::Object<Module> module = add_unit<Module>("Node-S-Unit");
  // Both points are register 0 of unit 1: a client's write to address 0 arrives in `in`, while a
  // read of address 0 returns `out`.
  IiPoint in = add_register<IiPoint>("Node-S-Unit");
  IoPoint out = add_register<IoPoint>("Node-S-Unit");
};

TEST_F(TcpServer, AnswersRequestsHoweverTheyAreCut) {
  serve();
  EXPECT_EQ(server->Status, MB__NORMAL);
  EXPECT_TRUE(log.contains("I Modbus TCP Sever bind to port " + std::to_string(port.number()) + ", Plant:Node-S"));
  Socket client = connect();

  // One send holds two whole requests and the first 8 of the 12 bytes of a third. The answers take
  // 11 + 9 = 20 bytes. Function 11 hex is refused with 91 01 although no module has unit 9, and
  // the bytes 56 78 come back unchanged.
  EXPECT_EQ(ask(client, "12 34 56 78 00 06 01 03 00 00 00 01  00 02 00 00 00 02 09 11  00 03 00 00 00 06 01 06", 20),
            hex("12 34 56 78 00 05 01 03 02 00 07  00 02 00 00 00 03 09 91 01"));
  // Each byte travels alone, and the time-out after it shows that an incomplete request gets no
  // answer.
  for (const std::uint8_t byte : hex("00 00 01")) {
    client.send(Bytes{byte});
    EXPECT_EQ(client.wait_readable(5ms), Readiness::kTimeout);
  }
  EXPECT_EQ(ask(client, "02", 12), hex("00 03 00 00 00 06 01 06 00 00 01 02"));

  scan();
  EXPECT_EQ(in.value(), 0x0102);
  // Registers lie in the area with the high byte first, so 0x0102 leaves 2 in the second byte.
  EXPECT_EQ(server->Inputs[1], 2);
  EXPECT_EQ(server->Outputs[1], 7);
  EXPECT_TRUE(reaches(server->RX_packets, 3) && reaches(server->TX_packets, 3));
}

TEST_F(TcpServer, MalformedFramesNeverReachASignal) {
  serve();
  Socket client = connect();

  // A length of 0 does not even cover the unit. The write of ff ff behind it must have no effect,
  // which the last check of the test confirms. Waiting for a counter after each send keeps TCP
  // from joining it with the next.
  client.send(hex("00 01 00 00 00 00 01  00 02 00 00 00 06 01 06 00 00 ff ff"));
  ASSERT_TRUE(reaches(server->RX_packets, 1));
  client.send(hex("00 03 00 00 00 01 01"));
  ASSERT_TRUE(reaches(server->ErrorCount, 1));
  // The request announces two data bytes but carries one, and is refused with code 03.
  EXPECT_EQ(ask(client, "00 04 00 00 00 08 01 10 00 00 00 01 02 ff", 9), hex("00 04 00 00 00 03 01 90 03"));

  // 07d1 hex is 2001: unit, function and 1999 more bytes. This length is still answered, whereas
  // 2002 in the next request ends the connection.
  client.send(joined(hex("00 05 00 00 07 d1 01 11"), Bytes(1999)));
  EXPECT_EQ(receive(client, 9), hex("00 05 00 00 00 03 01 91 01"));
  client.send(hex("00 06 00 00 07 d2 01 06 00 00 ff ff"));
  EXPECT_TRUE(is_closed_by_peer(client));

  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(1);
  for (int round = 0; round < 100; ++round) {
    Bytes noise(500);
    // Half of the bytes are 0, so many length fields come out small enough to pass for real
    // frames; the others lie between 2 and 17.
    for (std::uint8_t& byte : noise) byte = random() % 2 == 0 ? 0 : 2 + random() % 16;  // Never unit 1.
    // The temporary socket closes at the end of this statement. The well-behaved client uses
    // another address, so the two do not replace each other.
    connect().send(noise);
    client = connect(2);
    ASSERT_TRUE(is_served(client));
  }
  scan();
  EXPECT_EQ(in.value(), 0);
}

TEST_F(TcpServer, EachUnitHasItsOwnPartsAndBitsBeginAtTheFirstDigitalWord) {
  const auto second = add_unit<Module>("Node-S-Second");
  second->UnitId = 2;
  second->WriteDigAddress = 0x10;
  const auto analog = add_register<IiPoint>("Node-S-Second");
  add_channel<orv_sClass_ChanDi>("Node-S-Second")->Representation = orv_eDataRepEnum_Bit8;
  const auto valve = add_point<DiPoint>("Node-S-Second-Valve", orv_eDataRepEnum_Bit8, 1);
  serve();

  Socket client = connect();
  // Address 11 hex is bit 1 counted from WriteDigAddress, 10 hex. It shows up as 02 in the fifth
  // input byte, behind the register of unit 1 and that of unit 2.
  ask(client, "00 01 00 00 00 06 02 06 00 00 00 05  00 02 00 00 00 06 02 05 00 11 ff 00", 24);
  scan();
  EXPECT_EQ(in.value(), 0);
  EXPECT_EQ(analog.value(), 5);
  EXPECT_EQ(valve.value(), 1);
  EXPECT_EQ(copy_of({server->Inputs, 5}), hex("00 00 00 05 02"));
}

TEST_F(TcpServer, HostReplacesItsOwnConnection) {
  serve();
  Socket earlier = connect(2);
  Socket neighbour = connect(3);
  Socket later = connect(2);

  // An answer to the later connection proves that the server has already dealt with the
  // replacement, before the count is compared.
  EXPECT_TRUE(is_served(later));
  EXPECT_TRUE(is_served(neighbour));
  EXPECT_TRUE(is_closed_by_peer(earlier));
  EXPECT_EQ(shared(server->Connections), 2);
  EXPECT_FALSE(log.contains("Connection lost"));
}

TEST_F(TcpServer, TwentyFirstClientEvictsTheLongestIdle) {
  serve();
  std::vector<Socket> clients;
  for (int host = 1; host <= 20; ++host) {
    ASSERT_TRUE(is_served(clients.emplace_back(connect(host))));
    // Gives each client a different idle time; without it no single one would be the longest idle.
    clock.advance(1s);
  }
  // Asking again makes the oldest client the most recent, so the eviction must hit clients[1].
  ASSERT_TRUE(is_served(clients[0]));

  ASSERT_TRUE(is_served(clients.emplace_back(connect(21))));
  EXPECT_TRUE(is_closed_by_peer(clients[1]));
  EXPECT_EQ(std::count_if(clients.begin(), clients.end(), is_served), 20);
  EXPECT_EQ(shared(server->Connections), 20);
  EXPECT_EQ(log.count("I Connection closed, IO modbus tcp server Plant:Node-S"), 1);

  close_io();
  EXPECT_EQ(server->Connections, 0);
  EXPECT_TRUE(is_closed_by_peer(clients[20]));
}

TEST_F(TcpServer, ConnectionEndsWithItsClientOrAtAReceiveError) {
  serve();
  Socket polite = connect(2);
  Socket rude = connect(3);
  ASSERT_TRUE(is_served(polite) && is_served(rude));

  polite.close();
  reset(rude);
  EXPECT_TRUE(reaches(server->Connections, 0));
  // Both endings are logged as lost connections, but only the reset makes a receive fail and
  // counts as an error.
  EXPECT_EQ(shared(server->ErrorCount), 1);
  EXPECT_EQ(log.count("E Connection lost for IO modbus tcp server Plant:Node-S"), 2);
}

TEST_F(TcpServer, ThousandsOfConnectionsLeaveNothingBehind) {
  serve();
  std::jthread scanning([&](const std::stop_token& stop) {
    for (; !stop.stop_requested(); std::this_thread::sleep_for(100us)) scan();
  });
  // The baseline is taken with the server and the scanning thread already running, so that any
  // difference comes from the connections.
  const auto threads = thread_count();
  const auto descriptors = descriptor_count();
  const auto mappings = mapping_count();

  // Of every three, one ends by itself and the others are replaced or evicted.
  constexpr int kClients = 4;
  std::vector<std::jthread> clients;
  for (int number = 0; number < kClients; ++number) {
    clients.emplace_back([&, number] {
      Socket kept[10];
      for (int i = 0; i < kManyConnections / kClients; ++i) {
        // Each thread has ten addresses of its own, and two connections in a row share one: i = 0
        // and 1 use the first, 2 and 3 the second. Four threads make 40 addresses, more than the
        // 20 connections the server keeps, so evictions occur as well.
        Socket client = connect(1 + number * 10 + i / 2 % 10);
        // The answer is not checked, since another client may evict this connection before it
        // comes.
        ask(client, "00 01 00 00 00 06 01 06 00 00 00 09", 12);
        if (i % 3 != 0) std::swap(client, kept[i % 10]);
        reset(client);
      }
    });
  }
  // Joins the threads, whose kept sockets close as they end. Only then can the count fall to 0.
  clients.clear();

  EXPECT_TRUE(reaches(server->Connections, 0));
  EXPECT_EQ(log.count("I Connection accepted"), kManyConnections);
  EXPECT_TRUE(eventually([&] { return thread_count() == threads && descriptor_count() == descriptors; }));
  EXPECT_LT(mapping_count(), mappings + kManyConnections) << "a thread that is not joined keeps its stack";
}

TEST_F(TcpServer, LackOfDescriptorsNeitherSpinsNorEndsTheServer) {
  serve();
  Socket client = Socket::tcp();
  rlimit usual;
  getrlimit(RLIMIT_NOFILE, &usual);
  // A new descriptor takes the lowest free number, and the limit is one above the highest number
  // allowed. With the limit at that number, no further descriptor can be opened. The temporary
  // socket is closed again here, and `client` had to exist before.
  const rlimit none_free{static_cast<rlim_t>(Socket::tcp().fd()), usual.rlim_max};

  setrlimit(RLIMIT_NOFILE, &none_free);
  // The kernel completes the connection in the listen queue, though the server cannot accept it
  // yet.
  client.connect({kLoopback, port.number()}, kPatience);
  const auto used = processor_time_during(300ms);
  const bool has_failed = eventually([&] { return log.contains("E Error accept IO modbus tcp server Plant:Node-S"); });
  // Comes before the checks, so that the waiting client can be accepted and served.
  setrlimit(RLIMIT_NOFILE, &usual);

  EXPECT_TRUE(has_failed);
  EXPECT_LT(used, 100ms);
  EXPECT_TRUE(is_served(client));
}

TEST_F(TcpServer, DisabledAtRunTimeItServesAndConvertsNothing) {
  serve();
  Socket client = connect(2);
  // The 9 reaches the server before it is disabled, but no scan has converted it yet. The scan
  // below must leave `in` at 0.
  ask(client, "00 01 00 00 00 06 01 06 00 00 00 09", 12);

  shared(server->DisableServer) = orv_eYesNoEnum_Yes;
  out.value() = 8;
  scan();
  EXPECT_EQ(in.value(), 0);
  EXPECT_EQ(server->Outputs[1], 7);

  Socket newcomer = connect(3);
  EXPECT_TRUE(is_closed_by_peer(newcomer));
  client.send(hex("00 02 00 00 00 06 01 03 00 00 00 01"));
  // Ends only the sending direction, so the client can still see how the server closes.
  shutdown(client.fd(), SHUT_WR);
  EXPECT_TRUE(is_closed_by_peer(client));
}

// No pass moves the bytes while the I/O is stopped: a client would read a frozen "level is known" as the truth.
TEST_F(TcpServer, WhileTheIoIsStoppedItServesOnlyItsIdentification) {
  serve();
  const struct {
    const char* stop;
    orv_tBoolean& flag;
    orv_tBoolean stopped;
  } cases[] = {{"an emergency break", plant.node()->EmergBreakTrue, 1},
               {"a cleared I/O flag", io_handler->IOReadWriteFlag, 0}};
  Socket client = connect();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    // Keeps the running value, which is put back below so that the next case starts from normal
    // operation.
    const orv_tBoolean running = shared(c.flag).exchange(c.stopped);
    // 83 is function 03 with the high bit set, which marks a refusal; 04 is its code.
    EXPECT_EQ(ask(client, "00 01 00 00 00 06 01 03 00 00 00 01", 9), hex("00 01 00 00 00 03 01 83 04"));
    EXPECT_EQ(ask(client, "00 02 00 00 00 06 01 06 00 00 00 09", 9), hex("00 02 00 00 00 03 01 86 04"));
    const Bytes identity = ask(client, "00 03 00 00 00 05 01 2b 0e 01 00", 28 + std::string_view(ORV_RELEASE).size());
    EXPECT_EQ(identity.at(7), 0x2b) << "identified";

    shared(c.flag) = running;
    // If the server had stored the refused 9, this scan would bring it into `in`.
    scan();
    EXPECT_EQ(in.value(), 0) << "the refused write";
    EXPECT_TRUE(is_served(client));
  }
}

TEST_F(TcpServer, DisabledAtInitItHasNothingToClose) {
  server->DisableServer = orv_eYesNoEnum_Yes;
  start();
  const auto descriptors = descriptor_count();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(Socket::tcp().connect({kLoopback, port.number()}, kPatience), Readiness::kFailed);

  // Enabling the server after init must not make scan or close touch a server that was never set
  // up.
  server->DisableServer = orv_eYesNoEnum_No;
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_EQ(server->Status, 0);
  EXPECT_EQ(descriptor_count(), descriptors);
}

TEST_F(TcpServer, InitFailsOnABusyPortOrAWordBeyondTheArea) {
  add_bits<DiPoint>("Node-S-Unit", 2)[1].channel->Representation = orv_eDataRepEnum_Bit32;
  start();
  const auto descriptors = descriptor_count();
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_EQ(descriptor_count(), descriptors);

  Socket squatter = Socket::tcp();
  ASSERT_TRUE(squatter.bind(port.number()));
  // The port is really taken, but the waiting for it passes on the fake clock: 100 s there.
  EXPECT_EQ(init_io(), 0);
  EXPECT_EQ(clock.elapsed(), 100s);
  EXPECT_TRUE(log.contains("E Error bind socket to port for IO modbus tcp server Plant:Node-S"));
  // The one descriptor more is the squatter's own.
  EXPECT_EQ(descriptor_count(), descriptors + 1);
}

TEST_F(TcpServer, PortAbove65535FailsTheInitAtOnceAndTakesNoOtherPort) {
  // The low 16 bits stay the same, so a port cut to 16 bits would be the reserved one. The last
  // check shows that it is still free.
  server->Port += 65536;
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_EQ(clock.elapsed(), 0s);
  EXPECT_TRUE(log.contains("E Port error for IO modbus tcp server Plant:Node-S " + std::to_string(server->Port)));
  EXPECT_TRUE(Socket::tcp().bind(port.number()));
}

TEST_F(TcpServer, BrokenPipeDoesNotEndTheProcessEvenOnStandardOutput) {
  server->DisableServer = orv_eYesNoEnum_Yes;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  const Outcome outcome = run_in_child([] {
    // Raised while the parent still captures standard output, which is how the message gets into
    // `outcome.output`.
    raise(SIGPIPE);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // Standard output is now a pipe without a reader. Anything the signal's handling prints there
    // would meet the same broken pipe, yet the write must simply return -1.
    dup2(ends[1], STDOUT_FILENO);
    EXPECT_EQ(write(STDOUT_FILENO, "x", 1), -1);
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_THAT(outcome.output, testing::HasSubstr("Caught signal SIGPIPE 13\n"));
}

}  // namespace
