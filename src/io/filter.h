// Shaping the bits of a 16-bit word in time: on and off delays for Di signals, pulses for Po signals.
// A card keeps, for each word, its signals, their filter data and the flag that says whether any bit is filtered.
#pragma once

#include <array>
#include <memory>

#include "classes/signals.h"

/// The state of one delayed input bit.
struct s_FilterData_1 {
  enum State { _eState_1_Neutral = 1, _eState_1_DelayOn = 2, _eState_1_DelayOff = 3 };

  State Type;
  orv_tFloat32 ScanTime;
  orv_tUInt32 TimerDelayOn;  ///< Scans left.
  orv_tUInt32 TimerDelayOff;
  orv_tBoolean OldValue;  ///< The unfiltered bit of the scan before.
  orv_tBoolean* ActualValue;
};

/// The state of one pulse output bit.
struct s_FilterData {
  enum State { _eState_Neutral = 1, _eState_Pulse = 2 };

  State Type;
  orv_tFloat32 ScanTime;
  orv_tUInt32 TimerPulse;  ///< Scans left.
  orv_tBoolean OldValue;   ///< The unshaped bit of the scan before.
  orv_tBoolean* ActualValue;
};

// Element i belongs to bit i, and is null where that bit has no such signal or no filter.
using io_tDiSignals = std::array<orv_sClass_Di*, 16>;
using io_tPoSignals = std::array<orv_sClass_Po*, 16>;
using io_tDiFilterData = std::array<std::unique_ptr<s_FilterData_1>, 16>;
using io_tPoFilterData = std::array<std::unique_ptr<s_FilterData>, 16>;

/// Makes filter data for the signals whose `FilterType` is 1, and tells in `*Filter` whether there is any.
orv_tStatus io_InitDiFilter(const io_tDiSignals& SignalObj, orv_tBoolean* Filter, io_tDiFilterData& FilterData,
                            orv_tFloat32 ScanTime);

/// Filters the raw input word, once a scan, before `io_DiUnpackWord`. A change passes one scan after its delay.
orv_tStatus io_DiFilter(const io_tDiSignals& SignalObj, orv_tUInt16* Data, io_tDiFilterData& FilterData);

void io_CloseDiFilter(io_tDiFilterData& FilterData);

/// Makes filter data for every signal, and tells in `*Filter` whether there is any.
orv_tStatus io_InitPoFilter(const io_tPoSignals& SignalObj, orv_tBoolean* Filter, io_tPoFilterData& FilterData,
                            orv_tFloat32 ScanTime);

/// Turns edges in the word from `io_DoPackWord` into pulses, once a scan. Edges during a pulse are not seen.
orv_tStatus io_PoFilter(const io_tPoSignals& SignalObj, orv_tUInt16* Data, io_tPoFilterData& FilterData);

void io_ClosePoFilter(io_tPoFilterData& FilterData);
