// A TCP port for a server that is told its number in advance.
#pragma once

#include <cstdint>

#include "base/descriptor.h"

namespace standin {

/// A port that is free now, and that neither another `ReservedPort` on the machine nor an outgoing connection is going
/// to take while the object lives. Throws if there is none.
class ReservedPort {
 public:
  ReservedPort();

  std::uint16_t number() const { return number_; }

 private:
  orv::Descriptor claim_;
  std::uint16_t number_ = 0;
};

}  // namespace standin
