// A card's registers, in whichever kind of rack it sits.
#pragma once

#include <optional>

#include "drivers/ixar/rack.h"

namespace orv::ixar {

/// What a remote rack has said of an earlier write.
enum class Acknowledgement { kRefused = -1, kNone = 0, kWritten = 1 };

/// Registers are numbered from the card's first, and lie two addresses apart.
class Registers {
 public:
  Registers(io_sRackLocal& rack, orv_tUInt32 first_address) : rack_(rack), first_address_(first_address) {}

  bool remote() const { return rack_.remote != nullptr; }

  /// None if the transfer failed. On a remote rack: the value in the last reply, if any, and the register is asked for
  /// in the next request.
  std::optional<orv_tUInt16> read(int number);

  /// False if the transfer failed. On a remote rack it goes out with the next request, and cannot fail here.
  bool write(int number, orv_tUInt16 value);

  /// Always `kNone` on a local rack.
  Acknowledgement acknowledgement(int number) const;

  // For the cards that have only two registers: the first selects what the second gives or takes. After a failed
  // selection the second is left alone, as it would stand for something else.
  std::optional<orv_tUInt16> read_selected(orv_tUInt16 selection);
  bool write_selected(orv_tUInt16 selection, orv_tUInt16 value);

 private:
  orv_tUInt32 address(int number) const { return first_address_ + 2 * static_cast<orv_tUInt32>(number); }

  /// A datagram has room for the low half only.
  orv_tUInt16 remote_address(int number) const { return static_cast<orv_tUInt16>(address(number)); }

  io_sRackLocal& rack_;
  orv_tUInt32 first_address_;
};

}  // namespace orv::ixar
