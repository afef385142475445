// The peripheral registers of a Raspberry Pi's BCM2835, which the whole process shares.
#pragma once

#include <cstdint>

#include "base/replaceable.h"

namespace orv::devices {

enum class Block { kClk, kGpio, kPwm, kSpi0, kUart };

struct Register {
  Block block;
  int word;  ///< Counts 32-bit words from the start of the block.
};

/// By default the blocks are mapped from /dev/mem.
class RegisterBlocks {
 public:
  /// Maps the five blocks, unless they are mapped. Any thread may call it. A failure is printed and ends the process.
  virtual void setup_io() = 0;

  /// Unmaps them. No card may be in use.
  virtual void restore_io() = 0;

  virtual std::uint32_t read(Register place) = 0;
  virtual void write(Register place, std::uint32_t value) = 0;

 protected:
  ~RegisterBlocks() = default;
};

extern Replaceable<RegisterBlocks> registers;

}  // namespace orv::devices
