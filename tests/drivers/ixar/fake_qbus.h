// A local rack's bus without the hardware: a map of registers, and a log of the transfers.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "drivers/ixar/qbus.h"

namespace test {

/// In use for as long as it lives.
class FakeQbus final : public orv::ixar::Qbus {
 public:
  /// The transfers since the last call, in hexadecimal: "8100" is a read, "8100=3" a write, and "!" marks a failure.
  std::string transfers();

  /// Makes the `n`-th transfer from now fail.
  void fail_transfer(int n) { failing_transfer_ = transfer_count_ + n; }

  std::map<orv_tUInt32, orv_tUInt16> registers;
  std::map<orv_tUInt32, std::deque<orv_tUInt16>> next_reads;  ///< What a register holds at each of its coming reads.
  std::function<void(orv_tUInt32 address)> after_write;

  bool present = true;
  bool broken = false;          ///< Every transfer fails.
  ssize_t failure_result = -1;  ///< What a failed transfer returns.
  int open_descriptors = 0;

 private:
  int open() override;
  void close(int fd) override;
  ssize_t read(int fd, orv::ixar::qbus_io_read* record) override;
  ssize_t write(int fd, const orv::ixar::qbus_io_write& record) override;

  /// False if the transfer is to fail.
  bool begin_transfer(int fd, const char* text);

  std::string log_;
  int transfer_count_ = 0;
  int failing_transfer_ = 0;
  orv::Replacement<orv::ixar::Qbus> replacement_{orv::ixar::qbus, *this};
};

}  // namespace test
