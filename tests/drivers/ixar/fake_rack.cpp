/*
 * Plays the remote rack's end of the UDP exchange. take_requests() collects the waiting datagrams
 * and remembers their sender, answer() applies a request to the register map and builds the reply,
 * and send() returns it to that sender. A request must therefore have been taken before send() has
 * a destination.
 */
#include "tests/drivers/ixar/fake_rack.h"

#include <netinet/in.h>

#include <array>
#include <ranges>

#include <gtest/gtest.h>

namespace test {

using orv::drivers::Readiness;
using orv::drivers::Socket;

// Sends one byte to its own socket and waits for it. This relies on the loopback delivering in
// order: once the byte is here, earlier datagrams have arrived too.
void settle_loopback() {
  Socket socket = Socket::udp();
  ASSERT_TRUE(socket.bind(0));
  ASSERT_TRUE(socket.send_to({INADDR_LOOPBACK, socket.local_port()}, Bytes{0}));
  ASSERT_EQ(socket.wait_readable(std::chrono::seconds(10)), Readiness::kReady);
}

FakeRack::FakeRack() {
  EXPECT_TRUE(socket_.bind(0));
  port_ = socket_.local_port();
}

std::vector<Bytes> FakeRack::take_requests() {
  settle_loopback();

  std::vector<Bytes> requests;
  std::array<std::uint8_t, 2048> buffer;
  while (socket_.wait_readable(orv::drivers::kNoWait) == Readiness::kReady) {
    const std::size_t size = socket_.receive(buffer, &node_).size;
    requests.emplace_back(buffer.begin(), buffer.begin() + size);
  }
  return requests;
}

std::vector<Bytes> FakeRack::serve() {
  const std::vector<Bytes> requests = take_requests();
  for (const Bytes& request : requests) send(answer(request));
  return requests;
}

void FakeRack::send(const Bytes& datagram) {
  EXPECT_TRUE(socket_.send_to(node_, datagram));
  settle_loopback();
}

Bytes FakeRack::answer(const Bytes& request) {
  constexpr std::uint16_t kRead = 1;
  constexpr std::uint16_t kWritten = 0x8000;

  orv::ByteReader reader(request, std::endian::little);
  const std::uint16_t service = reader.u16();
  EXPECT_EQ(reader.u16(), request.size());

  std::vector<std::pair<std::uint16_t, std::uint16_t>> items;
  while (reader.remaining() > 0) {
    const std::uint16_t address = reader.u16();
    const std::uint16_t value = reader.u16();
    const bool works = !faulty.contains(address);
    if (service == kRead) {
      if (works) items.emplace_back(address, registers[address]);
    } else {
      if (works) registers[address] = value;
      // Bit 15 of the address carries the result: a write to 0x0010 that works comes back as
      // 0x8010, a refused one to 0x8100 as 0x0100.
      items.emplace_back(works ? address | kWritten : address & ~kWritten, value);
    }
  }

  // Four bytes of header and four for an item, so two items make 12, which is also the length
  // written into the header.
  Bytes reply(4 + 4 * items.size());
  orv::ByteWriter writer(reply, std::endian::little);
  writer.u16(service).u16(reply.size());
  for (const auto& [address, value] : std::views::reverse(items)) writer.u16(address).u16(value);
  return reply;
}

}  // namespace test
