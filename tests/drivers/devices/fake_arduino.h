// An Arduino board at the far end of a pseudo-terminal.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "drivers/waiting.h"
#include "tests/support/bytes.h"

namespace test {

/// The terminal starts with its usual settings, echo and flow control among them. It hangs up when the board goes.
class FakeArduino {
 public:
  /// Gives the bytes to send for a request. Runs in the board's thread.
  using Firmware = std::function<Bytes(const Bytes& request)>;

  FakeArduino();
  ~FakeArduino();

  std::string device() const;
  void run(Firmware firmware);

  /// Waits for `count` requests, and takes all that have come.
  std::vector<Bytes> take_requests(std::size_t count);

  /// Whether the line took `bytes`, which it does not when nobody reads.
  bool send(const Bytes& bytes);

 private:
  void serve();
  bool receive(std::uint8_t& byte);

  orv::Descriptor board_end_;
  orv::Descriptor line_end_;  ///< Keeps the terminal up while the driver has it closed.
  orv::drivers::StopSignal stop_;
  std::mutex mutex_;
  Firmware firmware_;
  std::vector<Bytes> requests_;
  std::jthread thread_;
};

/// A message without a checksum, under the id and type of `request`.
Bytes answer_to(const Bytes& request, const Bytes& data);

}  // namespace test
