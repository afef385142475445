/*
 * Climbs class hierarchies, and takes a raw analog reading through conversion and filtering into
 * its signal.
 */
#include "io/driver.h"

#include "access/gdh.h"
#include "io/convert.h"

namespace orv::io {

orv_tCid root_class(orv_tCid cid, orv_tOid oid) {
  for (orv_tCid super; ok(gdh_GetSuperClass(cid, &super, oid));) cid = super;
  return cid;
}

void convert_analog_input(const io_sChannel& entry, float scan_time, orv_tInt32 raw) {
  const auto& channel = channel_of<orv_sClass_ChanAi>(entry);
  // `actual` starts as the cell's present value because `io_ConvertAi32` writes nothing for an
  // unknown sensor type. `raw` keeps the low 16 bits: -1 becomes 65535.
  Reading reading{.raw = static_cast<orv_tUInt16>(raw),
                  .signal = signal_value(channel, static_cast<float>(raw)),
                  .actual = cell_of<orv_tFloat32>(entry)};

  if (entry.ChanClass == orv_eClass_ChanAit) {
    io_ConvertAit(&channel_of<orv_sClass_ChanAit>(entry), static_cast<orv_tInt16>(raw), &reading.actual);
  } else {
    io_ConvertAi32(&channel, raw, &reading.actual);
  }
  store_analog_input(entry, scan_time, reading);
}

}  // namespace orv::io
