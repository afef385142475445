/*
 * Plays the bus of a local rack from a map of registers. A read or write first passes
 * begin_transfer(), which logs it and decides whether it fails. A failed one returns before
 * registers or queued values are touched, so a retry meets the same state.
 */
#include "tests/drivers/ixar/fake_qbus.h"

#include <utility>

#include <gtest/gtest.h>

#include "base/text.h"

namespace test {
namespace {

constexpr int kDescriptor = 0;  // A valid one, and the easiest to mistake for none.
// Fills the upper half of what a read returns, to expose a caller that uses more than the low 16
// bits: register value 5 arrives as 0xDEAD0005.
constexpr orv_tUInt32 kUnusedHalf = 0xDEAD0000;

}  // namespace

std::string FakeQbus::transfers() { return std::exchange(log_, {}); }

int FakeQbus::open() {
  if (!present) return -1;
  ++open_descriptors;
  return kDescriptor;
}

void FakeQbus::close(int fd) {
  EXPECT_EQ(fd, kDescriptor);
  --open_descriptors;
}

bool FakeQbus::begin_transfer(int fd, const char* text) {
  EXPECT_EQ(fd, kDescriptor);
  // The count rises before the comparison, so the initial 0 matches no transfer and
  // fail_transfer(0) makes none fail.
  const bool fails = ++transfer_count_ == failing_transfer_ || broken;

  if (!log_.empty()) log_ += ' ';
  log_ += text;
  if (fails) log_ += '!';
  return !fails;
}

ssize_t FakeQbus::read(int fd, orv::ixar::qbus_io_read* record) {
  char text[32];
  orv::format_text(text, "%X", record->Address);
  if (!begin_transfer(fd, text)) return failure_result;

  // Once the queue is empty, the register keeps the last value taken from it.
  if (std::deque<orv_tUInt16>& coming = next_reads[record->Address]; !coming.empty()) {
    registers[record->Address] = coming.front();
    coming.pop_front();
  }
  record->Data = kUnusedHalf | registers[record->Address];
  return sizeof *record;
}

ssize_t FakeQbus::write(int fd, const orv::ixar::qbus_io_write& record) {
  char text[32];
  orv::format_text(text, "%X=%X", record.Address, record.Data);
  if (!begin_transfer(fd, text)) return failure_result;

  registers[record.Address] = record.Data;
  if (after_write) after_write(record.Address);
  return sizeof record;
}

}  // namespace test
