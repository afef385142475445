/*
 * Gives each channel its place in a station's input or output data. `place` gets the offset from
 * `make_room` and then completes the entry, and both overloads of `make_room` advance the same two
 * counters, so the order of the calls decides the layout.
 */
#include "drivers/module_layout.h"

#include "io/convert.h"
#include "io/driver.h"

namespace orv::drivers {

void ModuleLayout::place(io_sChannel& entry, orv_eByteOrderingEnum byte_order) {
  const std::optional<orv_tUInt32> offset = make_room(entry);
  // A class without room leaves the entry untouched, but has closed the open groups all the same.
  if (!offset) return;

  const io::BusItem item = io::bus_item(entry);
  entry.offset = *offset;
  entry.mask = item.digital ? io::bit_mask(item, byte_order) : 0;
  if (!item.digital) entry.size = item.size;

  if (entry.ChanClass == orv_eClass_ChanAi || entry.ChanClass == orv_eClass_ChanAit) io_AiRangeToCoef(&entry);
  if (entry.ChanClass == orv_eClass_ChanAo) io_AoRangeToCoef(&entry);
}

std::optional<orv_tUInt32> ModuleLayout::make_room(const io_sChannel& entry) {
  if (entry.ChanClass != orv_eClass_ChanDi) input_.close_group();
  if (entry.ChanClass != orv_eClass_ChanDo) output_.close_group();

  const io::BusItem item = io::bus_item(entry);
  switch (entry.ChanClass) {
    case orv_eClass_ChanAi:
    case orv_eClass_ChanAit:
    case orv_eClass_ChanAo:
    case orv_eClass_ChanIi:
    case orv_eClass_ChanIo: return make_room(item.direction, item.size);

    case orv_eClass_ChanDi:
    case orv_eClass_ChanDo: {
      Area& area = item.direction == io::Direction::kInput ? input_ : output_;
      // From counter 4, two groups of 2 bytes lie at 4 and 6: the second bit 0 closes the first
      // group. Other bits get the offset of the group already open.
      if (item.bit == 0) {
        area.close_group();
        area.open_group = item.size;
      }
      return area.counter;
    }

    default: return std::nullopt;
  }
}

orv_tUInt32 ModuleLayout::make_room(io::Direction direction, orv_tUInt32 size) {
  input_.close_group();
  output_.close_group();

  Area& area = direction == io::Direction::kInput ? input_ : output_;
  return std::exchange(area.counter, area.counter + size);
}

}  // namespace orv::drivers
