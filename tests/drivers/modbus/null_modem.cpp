#include "tests/drivers/modbus/null_modem.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace test {

using namespace orv::drivers;

NullModem::End::End() : master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (!master || unlockpt(master.get()) != 0) throw std::runtime_error("no pseudo-terminal");
  path = ptsname(master.get());
  line.open(path.c_str());
}

NullModem::NullModem() {
  // The near end keeps a terminal's usual settings, which are for the driver to change.
  termios settings = far_.line.settings();
  make_binary(settings);
  far_.line.apply(settings);

  outward_ = std::thread([this] { relay(near_, far_); });
  inward_ = std::thread([this] { relay(far_, near_); });
}

void NullModem::unplug() {
  if (stop_.raised()) return;

  stop_.raise();
  outward_.join();
  inward_.join();
  near_.master.reset();
  far_.master.reset();
}

void NullModem::relay(const End& from, const End& to) {
  const auto write_some = [&](orv::ByteView rest) { return write(to.master.get(), rest.data(), rest.size()); };

  while (wait_readable(from.master.get(), kForever, &stop_) == Readiness::kReady) {
    std::uint8_t bytes[4096];
    const Transfer got = transfer([&] { return read(from.master.get(), bytes, sizeof bytes); });
    transfer_all(to.master.get(), {bytes, got.size}, std::chrono::seconds(1), write_some);
  }
}

}  // namespace test
