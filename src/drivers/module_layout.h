// Where the channels of a PROFIBUS slave's or a PROFINET device's modules lie in its input and output data.
#pragma once

#include <optional>
#include <utility>

#include "io/bus_area.h"

namespace orv::drivers {

/// The two areas of one station, being filled from the front with the channels of all its modules.
///
/// Configurations rely on rules that are not those of `io::BusLayout`. Only a `ChanDi` or `ChanDo` numbered 0 opens a
/// group of bits; a channel of any other class closes it, whatever its direction; an open group runs on into the next
/// card. `ChanD`, block and blob channels take no room and stay at offset 0.
///
/// Nothing here knows the sizes of the areas: follow up with `io::leave_out_misfits`.
class ModuleLayout {
 public:
  /// Makes room for a channel, with or without a signal, and gives it its `offset`, its `size` or `mask`, and its
  /// coefficients.
  void place(io_sChannel& entry, orv_eByteOrderingEnum byte_order);

  /// Only makes the room. Returns the offset, or nothing for a class that takes none.
  std::optional<orv_tUInt32> make_room(const io_sChannel& entry);

  /// Closes both groups and makes room for a block of bytes. Returns its offset.
  orv_tUInt32 make_room(io::Direction direction, orv_tUInt32 size);

  // The bytes in use, an open group included.
  orv_tUInt32 input_size() const { return input_.counter + input_.open_group; }
  orv_tUInt32 output_size() const { return output_.counter + output_.open_group; }

 private:
  struct Area {
    orv_tUInt32 counter = 0;
    orv_tUInt32 open_group = 0;  ///< The size of the group of bits that lies at `counter`.

    void close_group() { counter += std::exchange(open_group, 0); }
  };

  Area input_;
  Area output_;
};

}  // namespace orv::drivers
