// A TCP port for a server that is told its number in advance.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/descriptor.h"

namespace standin {

/// A port that is free now, and that neither another `ReservedPort` on the machine nor an outgoing connection is going
/// to take while the object lives. Throws if there is none.
class ReservedPort {
 public:
  ReservedPort();

  /// Holds `number`, which a server of `holder`'s is to take, against others of the same `holder` while the object
  /// lives, but not against a `ReservedPort` that has chosen it. Throws a `std::system_error` that names the port if
  /// another of `holder` holds it or if it is not free now.
  ReservedPort(std::uint16_t number, std::string_view holder);

  std::uint16_t number() const { return number_; }

 private:
  orv::Descriptor claim_;
  std::uint16_t number_ = 0;
};

}  // namespace standin
