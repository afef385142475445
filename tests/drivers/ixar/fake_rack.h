// A remote rack on a loopback UDP port. It has no thread: it acts when the test tells it to.
#pragma once

#include <map>
#include <set>

#include "drivers/socket.h"
#include "tests/support/bytes.h"

namespace test {

/// Returns when what this thread has sent over the loopback interface has arrived.
void settle_loopback();

class FakeRack {
 public:
  FakeRack();

  std::uint16_t port() const { return port_; }

  /// Where the last request came from.
  orv::drivers::Endpoint node() const { return node_; }

  /// Takes the requests that have come, and answers none.
  std::vector<Bytes> take_requests();

  /// Takes the requests that have come and answers each, with its items in reverse order.
  std::vector<Bytes> serve();

  void send(const Bytes& datagram);

  /// From now on the port refuses.
  void switch_off() { socket_.close(); }

  std::map<std::uint16_t, std::uint16_t> registers;
  std::set<std::uint16_t> faulty;  ///< Left out of read replies, and refused in write replies.

 private:
  Bytes answer(const Bytes& request);

  orv::drivers::Socket socket_ = orv::drivers::Socket::udp();
  std::uint16_t port_;
  orv::drivers::Endpoint node_;
};

}  // namespace test
