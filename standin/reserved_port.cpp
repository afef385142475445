#include "standin/reserved_port.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/text.h"
#include "drivers/socket.h"

namespace standin {
namespace {

// Below the range from which Linux picks the ports of outgoing connections.
constexpr int kFirstPort = 20000;
constexpr int kPorts = 12000;

/// A name in the abstract socket namespace has one owner, and goes with it however that ends.
orv::Descriptor claim(int port, std::string_view holder = "port") {
  sockaddr_un name{.sun_family = AF_UNIX};
  orv::format_text(std::span(name.sun_path).subspan(1), "orvanta-%.*s-%d", static_cast<int>(holder.size()),
                   holder.data(), port);

  orv::Descriptor owner(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (bind(owner.get(), reinterpret_cast<const sockaddr*>(&name), sizeof name) != 0) owner.reset();
  return owner;
}

}  // namespace

ReservedPort::ReservedPort() {
  for (int tried = 0; tried < kPorts; ++tried) {
    number_ = kFirstPort + (getpid() + tried) % kPorts;
    claim_ = claim(number_);
    if (claim_ && orv::drivers::Socket::tcp().bind(number_)) return;
  }
  throw std::runtime_error("no TCP port is free");
}

ReservedPort::ReservedPort(std::uint16_t number, std::string_view holder)
    : claim_(claim(number, holder)), number_(number) {
  if (!claim_ || !orv::drivers::Socket::tcp().bind(number_)) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "port " + std::to_string(number_));
  }
}

}  // namespace standin
