/*
 * Plays a serial board on a pseudo-terminal: a thread gathers each length-prefixed request, stores
 * it and sends back what the firmware makes of it. The test takes the stored requests from its own
 * thread, so one mutex guards both them and the firmware. Raising the stop signal ends the wait
 * for the next byte, and with it the thread.
 */
#include "tests/drivers/devices/fake_arduino.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/wait.h"

namespace test {

using namespace orv::drivers;

FakeArduino::FakeArduino() : board_end_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)) {
  EXPECT_EQ(unlockpt(board_end_.get()), 0);
  line_end_.reset(open(device().c_str(), O_RDWR | O_NOCTTY));
  thread_ = std::jthread([this] { serve(); });
}

// The thread is the last member, so it is joined first, while the descriptors that it uses are
// still open.
FakeArduino::~FakeArduino() { stop_.raise(); }

std::string FakeArduino::device() const { return ptsname(board_end_.get()); }

void FakeArduino::run(Firmware firmware) {
  const std::scoped_lock lock(mutex_);
  firmware_ = std::move(firmware);
}

std::vector<Bytes> FakeArduino::take_requests(std::size_t count) {
  EXPECT_TRUE(eventually([&] {
    const std::scoped_lock lock(mutex_);
    return requests_.size() >= count;
  }));

  const std::scoped_lock lock(mutex_);
  return std::exchange(requests_, {});
}

bool FakeArduino::send(const Bytes& bytes) {
  return write(board_end_.get(), bytes.data(), bytes.size()) == std::ssize(bytes);
}

void FakeArduino::serve() {
  for (std::uint8_t size = 0; receive(size);) {
    // The size byte counts itself: a size of 4 means this byte and three more.
    Bytes request{size};
    while (request.size() < size) {
      if (!receive(request.emplace_back())) return;
    }

    const std::scoped_lock lock(mutex_);
    requests_.push_back(request);
    if (firmware_) send(firmware_(request));
  }
}

bool FakeArduino::receive(std::uint8_t& byte) {
  return wait_readable(board_end_.get(), kForever, &stop_) == Readiness::kReady &&
         read(board_end_.get(), &byte, 1) == 1;
}

Bytes answer_to(const Bytes& request, const Bytes& data) {
  Bytes answer{static_cast<std::uint8_t>(3 + data.size()), request[1], request[2]};
  for (const std::uint8_t byte : data) answer.push_back(byte);
  return answer;
}

}  // namespace test
