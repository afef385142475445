/*
 * Runs real sockets over the loopback interface, then checks the conversions of addresses and
 * times that go with them. A stream is followed from refusal to the end of both sides, and a
 * datagram is cut to its buffer. Receivers first wait for readiness, because receiving itself does
 * not block.
 */
#include "drivers/socket.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/wait.h"

namespace orv::drivers {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

constexpr std::uint32_t kLoopback = 0x7f000001;

// Port 0 lets the system choose a free port, so tests running side by side do not collide. The
// port is known only after binding.
Endpoint bind_free_port(Socket& socket) {
  EXPECT_TRUE(socket.bind(0));
  return {kLoopback, socket.local_port()};
}

TEST(Socket, AStreamIsRefusedAcceptedAndEnded) {
  Socket listener = Socket::tcp();
  const Endpoint server = bind_free_port(listener);
  // The port is bound but nobody listens yet, so the connection is refused at once.
  EXPECT_EQ(Socket::tcp().connect(server, 10s), Readiness::kFailed);

  ASSERT_TRUE(listener.listen(1));
  Socket client = Socket::tcp();
  ASSERT_EQ(client.connect(server, 10s), Readiness::kReady);
  ASSERT_EQ(listener.wait_readable(10s), Readiness::kReady);
  Endpoint peer;
  Socket accepted = listener.accept(&peer);
  EXPECT_EQ(peer, (Endpoint{kLoopback, client.local_port()}));

  Bytes buffer(4);
  EXPECT_TRUE(client.receive(buffer).would_block());
  EXPECT_TRUE(accepted.send(Bytes{1, 2}));
  ASSERT_EQ(client.wait_readable(10s), Readiness::kReady);
  EXPECT_EQ(client.receive(buffer).size, 2);

  accepted.close();
  ASSERT_EQ(client.wait_readable(10s), Readiness::kReady);
  EXPECT_TRUE(client.receive(buffer).ended());
  // The first send after the peer has closed can still succeed; it fails once the peer's reset has
  // arrived.
  EXPECT_TRUE(test::eventually([&] { return !client.send(buffer); }));
  EXPECT_FALSE(client.send(buffer)) << "and raises no signal";
  EXPECT_EQ(accepted.wait_readable(10s), Readiness::kFailed);
}

TEST(Socket, ADatagramIsCutToFitAndNamesItsSender) {
  Socket receiver = Socket::udp();
  Socket sender = Socket::udp();
  ASSERT_TRUE(sender.send_to(bind_free_port(receiver), Bytes{1, 2, 3}));
  ASSERT_EQ(receiver.wait_readable(10s), Readiness::kReady);

  Bytes buffer(2);
  Endpoint from;
  EXPECT_EQ(receiver.receive(buffer, &from).size, 2);
  EXPECT_EQ(from, (Endpoint{kLoopback, sender.local_port()}));
  // The third byte is gone and does not turn up as another datagram.
  EXPECT_EQ(receiver.wait_readable(kNoWait), Readiness::kTimeout);
}

TEST(Socket, AddressesAreFourDecimalNumbers) {
  // A leading zero does not mean octal: 010 is ten, 0x0a.
  EXPECT_EQ(parse_dotted(" 10.1.010.255 "), 0x0a010aff);
  EXPECT_EQ(dotted(0x0a010aff), "10.1.10.255");
  for (const char* text : {"", "1.2.3", "1.2.3.256", "1.2.3.-4", "1.2.3.4.5", "1..3.4", "host"}) {
    EXPECT_EQ(parse_dotted(text), std::nullopt) << text;
  }
  EXPECT_EQ(resolve_host("localhost"), kLoopback);
}

TEST(Waiting, AnyConfiguredTimeIsAPatience) {
  EXPECT_EQ(seconds(2.5F), 2500ms);
  EXPECT_EQ(seconds(-1), kNoWait);
  EXPECT_EQ(seconds(NAN), kNoWait);
  EXPECT_EQ(seconds(INFINITY), kForever);
}

}  // namespace
}  // namespace orv::drivers
