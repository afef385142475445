// An IPv4 socket, TCP or UDP. Nothing on it blocks: every wait is asked for, and bounded. No send raises SIGPIPE.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drivers/waiting.h"

namespace orv::drivers {

/// Both numbers are in host byte order.
struct Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;

  bool operator==(const Endpoint&) const = default;
};

/// The address that four decimal numbers from 0 to 255, joined by dots, stand for. Blanks around them are ignored.
std::optional<std::uint32_t> parse_dotted(std::string_view text);

std::string dotted(std::uint32_t address);

/// The first IPv4 address of a host. May take as long as the system's resolver likes.
std::optional<std::uint32_t> resolve_host(const char* name);

/// Closed when default-made, after `close`, and when the call that made it failed. On a closed socket every operation
/// fails. A failing operation leaves its reason in `errno`.
class Socket {
 public:
  Socket() = default;

  /// Sends each frame at once, as do the connections that it accepts.
  static Socket tcp();
  static Socket udp();

  explicit operator bool() const { return static_cast<bool>(socket_); }
  int fd() const { return socket_.get(); }  ///< -1 when closed.
  void close() { socket_.reset(); }

  /// Ends the connection but keeps the descriptor. The one operation for other threads: it wakes whoever waits here.
  void shut_down();

  bool set_receive_buffer(int bytes);

  /// To `port` on every local address.
  bool bind(std::uint16_t port);

  /// 0 while the socket is neither bound nor has sent.
  std::uint16_t local_port() const;

  bool listen(int backlog);

  /// The next connection that is waiting, after `wait_readable`.
  Socket accept(Endpoint* peer);

  /// `kReady` when connected, `kFailed` when refused or unreachable. UDP needs no patience, and from then on receives
  /// from `peer` alone.
  Readiness connect(Endpoint peer, Patience patience = kNoWait);

  Readiness wait_readable(Patience patience, const StopSignal* stop = nullptr) const;
  Readiness wait_writable(Patience patience, const StopSignal* stop = nullptr) const;

  /// Takes what has arrived of a stream, as far as it fits; or one datagram, cut to fit.
  Transfer receive(ByteSpan buffer, Endpoint* sender = nullptr);

  /// To the connected peer. False unless the system has taken every byte within `patience`.
  bool send(ByteView bytes, Patience patience = kNoWait);

  bool send_to(Endpoint peer, ByteView datagram);

 private:
  explicit Socket(int fd) : socket_(fd) {}

  Descriptor socket_;
};

}  // namespace orv::drivers
