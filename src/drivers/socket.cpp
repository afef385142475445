/*
 * Wraps the IPv4 socket calls so that callers see host byte order and calls that do not block.
 * `SocketAddress` converts at the border to the system, in both directions. Sockets are created
 * non-blocking; whoever wants to wait passes a patience, which goes to the shared wait and
 * transfer helpers. Failures show in the return value, with the reason left in `errno` or in the
 * `Transfer`.
 */
#include "drivers/socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <charconv>

namespace orv::drivers {
namespace {

// Given at creation, so that no program started by another thread can inherit the descriptor in
// between.
constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;

/// An endpoint in the form that the system calls take and fill.
struct SocketAddress {
  explicit SocketAddress(Endpoint endpoint = {})
      : value{.sin_family = AF_INET, .sin_port = htons(endpoint.port), .sin_addr = {htonl(endpoint.address)}} {}

  sockaddr* get() { return reinterpret_cast<sockaddr*>(&value); }
  Endpoint endpoint() const { return {ntohl(value.sin_addr.s_addr), ntohs(value.sin_port)}; }

  sockaddr_in value;
  // The system calls that fill `value` read this as the room there is and overwrite it with the
  // length used.
  socklen_t size = sizeof value;
};

bool set_option(int fd, int level, int option, int value) {
  return setsockopt(fd, level, option, &value, sizeof value) == 0;
}

// Reading `SO_ERROR` also clears it, so the error can be fetched just once.
int pending_error(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

}  // namespace

std::optional<std::uint32_t> parse_dotted(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  while (text.ends_with(' ')) text.remove_suffix(1);

  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (!text.starts_with('.')) return std::nullopt;
      text.remove_prefix(1);
    }

    std::uint8_t number = 0;
    // Parsing into eight bits refuses 256 and above, and an unsigned type refuses a minus sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(end - text.data());
    address = address << 8 | number;
  }
  // Leftover text is refused, such as the ".5" of 1.2.3.4.5.
  return text.empty() ? std::optional(address) : std::nullopt;
}

std::string dotted(std::uint32_t address) {
  const in_addr value{htonl(address)};
  char text[INET_ADDRSTRLEN];
  // The buffer holds the longest address, 15 characters, and its terminator, so the result is not
  // null.
  return inet_ntop(AF_INET, &value, text, sizeof text);
}

std::optional<std::uint32_t> resolve_host(const char* name) {
  // Asking for IPv4 alone is what makes the cast to `sockaddr_in` below valid.
  const addrinfo wanted{.ai_family = AF_INET};
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &wanted, &found) != 0) return std::nullopt;

  const std::uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return address;
}

Socket Socket::tcp() {
  Socket made(socket(AF_INET, SOCK_STREAM | kSocketFlags, 0));
  if (made) set_option(made.fd(), IPPROTO_TCP, TCP_NODELAY, 1);
  return made;
}

Socket Socket::udp() { return Socket(socket(AF_INET, SOCK_DGRAM | kSocketFlags, 0)); }

// As the descriptor stays open, its number cannot be reused while another thread still waits on
// it.
void Socket::shut_down() { shutdown(fd(), SHUT_RDWR); }

bool Socket::set_receive_buffer(int bytes) { return set_option(fd(), SOL_SOCKET, SO_RCVBUF, bytes); }

bool Socket::bind(std::uint16_t port) {
  SocketAddress local({INADDR_ANY, port});
  return ::bind(fd(), local.get(), local.size) == 0;
}

std::uint16_t Socket::local_port() const {
  SocketAddress local;
  getsockname(fd(), local.get(), &local.size);
  // If the query fails, the address is still the zeroed default and the port is 0.
  return local.endpoint().port;
}

bool Socket::listen(int backlog) { return ::listen(fd(), backlog) == 0; }

Socket Socket::accept(Endpoint* peer) {
  SocketAddress remote;
  // On Linux an accepted socket does not take over the listener's non-blocking flag, so the flags
  // are given again.
  Socket accepted(accept4(fd(), remote.get(), &remote.size, kSocketFlags));
  if (peer != nullptr) *peer = remote.endpoint();
  return accepted;
}

Readiness Socket::connect(Endpoint peer, Patience patience) {
  SocketAddress remote(peer);
  if (::connect(fd(), remote.get(), remote.size) == 0) return Readiness::kReady;
  if (errno != EINPROGRESS) return Readiness::kFailed;

  if (const Readiness readiness = wait_writable(patience); readiness != Readiness::kReady) return readiness;
  // Writable means only that the attempt is over; a refused connection is writable, too. The
  // outcome goes into `errno`, where the caller looks for the reason.
  errno = pending_error(fd());
  return errno == 0 ? Readiness::kReady : Readiness::kFailed;
}

Readiness Socket::wait_readable(Patience patience, const StopSignal* stop) const {
  return drivers::wait_readable(fd(), patience, stop);
}

Readiness Socket::wait_writable(Patience patience, const StopSignal* stop) const {
  return drivers::wait_writable(fd(), patience, stop);
}

Transfer Socket::receive(ByteSpan buffer, Endpoint* sender) {
  SocketAddress remote;
  const Transfer got =
      transfer([&] { return recvfrom(fd(), buffer.data(), buffer.size(), 0, remote.get(), &remote.size); });
  if (sender != nullptr) *sender = remote.endpoint();
  return got;
}

// False may come after part of `bytes` has gone out, so the stream can then end in the middle of a
// frame.
bool Socket::send(ByteView bytes, Patience patience) {
  const auto send_some = [this](ByteView rest) { return ::send(fd(), rest.data(), rest.size(), MSG_NOSIGNAL); };
  return transfer_all(fd(), bytes, patience, send_some);
}

bool Socket::send_to(Endpoint peer, ByteView datagram) {
  SocketAddress remote(peer);
  const Transfer sent =
      transfer([&] { return sendto(fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL, remote.get(), remote.size); });
  // Judged by the error and not by the size, as an empty datagram rightly sends 0 bytes. A full
  // send buffer gives false without a wait.
  return sent.error == 0;
}

}  // namespace orv::drivers
