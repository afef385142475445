// The scaling that all analog channels share, and the packing of digital channels into 16-bit words.
#pragma once

#include "classes/channels.h"
#include "io/io.h"

// These four compute a channel's coefficients from its ranges and clear its `CalculateNewCoef`. An empty range is
// logged with the channel's name and gives `IO__CHANRANGE`; what was computed before it stays. An empty entry succeeds.
orv_tStatus io_AiRangeToCoef(io_sChannel* chanp);  ///< For `ChanAi` and `ChanAit`.
orv_tStatus io_BiRangeToCoef(io_sChannel* chanp);
orv_tStatus io_AoRangeToCoef(io_sChannel* chanp);
orv_tStatus io_BoRangeToCoef(io_sChannel* chanp);

/// The actual value of a raw reading, by the channel's sensor type. An unknown type leaves `*actvalue_p` as it is.
void io_ConvertAi(const orv_sClass_ChanAi* cop, orv_tInt16 rawvalue, orv_tFloat32* actvalue_p);
void io_ConvertAi32(const orv_sClass_ChanAi* cop, orv_tInt32 rawvalue, orv_tFloat32* actvalue_p);

/// The actual value of a raw reading, by the channel's table of line segments.
void io_ConvertAit(const orv_sClass_ChanAit* cop, orv_tInt16 rawvalue, orv_tFloat32* actvalue_p);

/// Stores the bits of `data` that `mask` selects in the signals of entries 0 to 15, or of 16 to 31 if `index` is not 0.
/// Entries that the card lacks, and those without a signal, are skipped.
void io_DiUnpackWord(const io_sCard* cp, orv_tUInt16 data, orv_tUInt16 mask, int index);

/// The reverse of `io_DiUnpackWord`. A skipped entry gives a 0 bit.
void io_DoPackWord(const io_sCard* cp, orv_tUInt16* data, int index);
