/*
 * Lets the UDP card exchange real datagrams over the loopback interface with a peer socket owned
 * by the test. The card sends first, and from that datagram the peer learns the card's address, so
 * connect has to run before peer_sends. Timeouts follow a fake clock that tests advance by hand,
 * while arriving datagrams are awaited by polling. The tests cover the byte layout, the choice of
 * datagrams, the link going up and down, and the error limits.
 */
#include <arpa/inet.h>

#include "drivers/socket.h"
#include "tests/drivers/devices/device_test.h"
#include "tests/support/fake_clock.h"
#include "tests/support/wait.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using namespace orv::drivers;

// The link times out after 1 second of the fake clock and is retried after 5000 seconds, far
// enough apart to tell the two periods from each other.
class Udp : public DeviceTest {
 protected:
  Udp() {
    // Port 0 lets the system pick a free port, which the card then gets as its remote port.
    EXPECT_TRUE(peer.bind(0));
    orv::copy_text(card->RemoteAddress, "127.0.0.1");
    card->RemotePort = peer.local_port();
    card->ByteOrdering = orv_eByteOrderingEnum_BigEndian;
    card->LinkTimeout = 1;
    card->ReconnectTime = 5000;
  }

  /// The card's next datagram, which also tells the peer where the card is.
  Bytes peer_receives() {
    Bytes datagram(100);
    EXPECT_EQ(peer.wait_readable(10s), Readiness::kReady);
    // The buffer is larger than the datagrams expected here and is cut to the size received, so
    // that whole datagrams can be compared.
    datagram.resize(peer.receive(datagram, &card_address).size);
    return datagram;
  }

  // The scan makes the card send its first datagram, and peer_receives takes it off the socket and
  // fills card_address.
  void connect() {
    ASSERT_EQ(init_io(), IO__SUCCESS);
    ASSERT_EQ(scan(), IO__SUCCESS);
    peer_receives();
  }

  void peer_sends(const Bytes& datagram) { EXPECT_TRUE(peer.send_to(card_address, datagram)); }

  // A datagram may not have arrived when the first read runs, so reading is repeated until the
  // counter of accepted packets gets there.
  bool reads_until_accepted(orv_tUInt32 count) {
    return eventually([&] { return orv::ok(read_inputs()) && card->RX_Packets >= count; });
  }

  FakeClock clock;
  Socket peer = Socket::udp();
  Endpoint card_address;
  standin::Object<orv_sClass_UDP_IO> card = add_card_in_plain_rack<orv_sClass_UDP_IO>();
};

TEST_F(Udp, ExchangesItsAreasBehindAHeader) {
  const auto level = add<AiPoint>();
  const auto speed = add<IoPoint>();
  const auto valve = add<AoPoint>(0, orv_eDataRepEnum_Float32);
  card->EnableHeader = 1;
  card->MessageId[0] = 1;
  card->MessageId[1] = 0x0203;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(card->Status, IOM__UDP_INIT);
  EXPECT_EQ(card->InputAreaSize, 2);

  speed.value() = 0x1234;
  valve.value() = 1.5F;
  ASSERT_EQ(scan(), IO__SUCCESS);
  // The first 8 bytes are the header. Its bytes 0, 6 are the area size, 2 for speed plus 4 for
  // valve, followed by the two message ids 0x0001 and 0x0203. All numbers go high byte first, as
  // ByteOrdering asks.
  EXPECT_EQ(peer_receives(), (Bytes{2, 15, 0, 6, 0, 1, 2, 3, 0x12, 0x34, 0x3F, 0xC0, 0, 0}));
  EXPECT_EQ(card->LocalPort, 0);

  // The first 8 bytes are skipped whatever they contain; level starts behind them.
  peer_sends({9, 9, 9, 9, 9, 9, 9, 9, 0x01, 0x02});
  ASSERT_TRUE(reads_until_accepted(1));
  EXPECT_EQ(level.value(), 0x0102);
}

TEST_F(Udp, TheLastWholeDatagramOfTheRemoteHostCounts) {
  const auto level = add<AiPoint>();
  connect();

  Socket stranger = Socket::udp();
  const sockaddr_in other_host{.sin_family = AF_INET, .sin_addr = {inet_addr("127.0.0.2")}};
  ASSERT_EQ(bind(stranger.fd(), reinterpret_cast<const sockaddr*>(&other_host), sizeof other_host), 0);

  peer_sends({0, 1});
  stranger.send_to(card_address, Bytes{});
  Socket::udp().send_to(card_address, Bytes{0, 2, 0xFF});
  stranger.send_to(card_address, Bytes{0, 3});
  peer_sends({4});
  // An empty datagram from the remote host takes the link down. The one from the stranger must
  // not, or the log would hold a second line about it.
  peer_sends({});
  ASSERT_TRUE(eventually([&] { return orv::ok(read_inputs()) && card->Status == IOM__UDP_DOWN; }));

  EXPECT_EQ(level.value(), 2);
  EXPECT_EQ(card->RX_Packets, 2);
  EXPECT_EQ(log.count("UDP IO Connection down, Plant:Node-Rack-Card"), 1);
}

TEST_F(Udp, ASilentLinkGoesDownAndIsRetriedAtItsOwnPace) {
  add<AiPoint>();
  connect();
  EXPECT_EQ(card->Status, IOM__UDP_UP) << "the first send does not wait for a clock that is below ReconnectTime";

  // One millisecond below the timeout the link still counts as up, and the scan sends as usual.
  clock.advance(999ms);
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(card->TX_Packets, 2);

  // Now the full second has passed without an answer. The link goes down, and the scans send
  // nothing more for the time being.
  clock.advance(1ms);
  ASSERT_EQ(scan(3), IO__SUCCESS);
  EXPECT_EQ(card->Link, orv_eUpDownEnum_Down);
  EXPECT_EQ(card->Status, IOM__UDP_DOWN);
  EXPECT_EQ(card->TX_Packets, 2);

  // Together with the 999 ms and the 1 ms this makes 5000 s since the first send, so the retry is
  // timed from there and not from the moment the link went down. Three scans give a single retry.
  clock.advance(4999s);
  ASSERT_EQ(scan(3), IO__SUCCESS);
  EXPECT_EQ(card->TX_Packets, 3);

  peer_sends({0, 1});
  ASSERT_TRUE(reads_until_accepted(1));
  EXPECT_EQ(card->Link, orv_eUpDownEnum_Up);
  EXPECT_EQ(card->Status, IOM__UDP_UP);
}

TEST_F(Udp, AFailedSendIsCountedAndLeavesTheLinkDown) {
  // Nothing can be sent to port 0. The attempt counts in TX_Packets all the same, and the second
  // scan has to wait for the retry like any other link that is down.
  card->RemotePort = 0;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  ASSERT_EQ(scan(2), IO__SUCCESS);
  EXPECT_EQ(card->Status, IOM__UDP_DOWN);
  EXPECT_EQ(card->TX_Packets, 1);
}

TEST_F(Udp, InitResolvesTheHostAndBindsThePort) {
  orv::copy_text(card->RemoteAddress, "");
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(card->Status, IOM__UDP_REMOTE);

  // With no address given, the host name is resolved and the result written back into the card.
  orv::copy_text(card->RemoteHostName, "localhost");
  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_STREQ(card->RemoteAddress, "127.0.0.1");

  // The peer already holds this port, so the card cannot bind to it.
  card->LocalPort = peer.local_port();
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(card->Status, IOM__UDP_BIND);
  EXPECT_TRUE(log.contains("UDP_IO, error bind socket, -1, 'Plant:Node-Rack-Card'"));
}

TEST_F(Udp, LimitsOfZeroAreReachedAtOnce) {
  // A soft limit of 0 is reached without a single error, and two scans still give one warning. In
  // the SPI card a limit of 0 means no limit.
  set_limits(*card, 0, 1);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(2), IO__SUCCESS);
  EXPECT_EQ(soft_limit_warnings(), 1);

  card->ErrorHardLimit = 0;
  // Reading alone has to check the hard limit, since no write takes place here.
  EXPECT_EQ(read_inputs(), IO__ERRDEVICE);
  EXPECT_TRUE(stopped_at_hard_limit());
  EXPECT_TRUE(io_handler->CardErrorSoftLimit && io_handler->CardErrorHardLimit);
}

}  // namespace
}  // namespace test
