// The conversions of the single-type modules.
#pragma once

#include "drivers/profibus/classes.h"
#include "io/io.h"

namespace orv::profibus {

/// The actual value of a reading, by the channel's sensor type; an unknown type leaves `*actvalue` as it is. `bits` is
/// 8, 16 or 32 and says which of the raw values counts; any other number reads as 0.
void ConvertAi(const orv_sClass_ChanAi* cop, int bits, orv_tUInt8 raw8, orv_tUInt16 raw16, orv_tUInt32 raw32,
               orv_tFloat32* actvalue, orv_ePbNumberRep representation);

/// The same by the channel's table of line segments.
void ConvertAit(const orv_sClass_ChanAit* cop, int bits, orv_tUInt8 raw8, orv_tUInt16 raw16, orv_tUInt32 raw32,
                orv_tFloat32* actvalue, orv_ePbNumberRep representation);

/// Stores the bits of `data` that `mask` selects in the signals of entries 0 to 15, or of 16 to 31 if `index` is not 0.
void pbio_DiUnpackWord(const io_sCard* cp, orv_tUInt16 data, orv_tUInt16 mask, int index);

}  // namespace orv::profibus
