#include "io/filter.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "access/gdh.h"
#include "io/numbers.h"
#include "io/out_of_memory.h"

namespace {

using enum s_FilterData_1::State;
using enum s_FilterData::State;

constexpr orv_tUInt16 kDelayFilter = 1;

/// To the nearest scan; a negative time is none.
orv_tUInt32 scans_in(float time, float scan_time) { return orv::io::saturated<orv_tUInt32>(time / scan_time + 0.5); }

/// Takes one scan off a timer; false if it had run out.
bool count_down(orv_tUInt32& timer) {
  if (timer == 0) return false;
  --timer;
  return true;
}

/// The first output of a delay that holds back the change to `input`.
bool start_delay(s_FilterData_1& state, const orv_sClass_Di& signal, bool input) {
  if (input) {
    state.Type = _eState_1_DelayOn;
    state.TimerDelayOn = scans_in(signal.FilterAttribute[0], state.ScanTime);
  } else {
    state.Type = _eState_1_DelayOff;
    state.TimerDelayOff = scans_in(signal.FilterAttribute[1], state.ScanTime);
  }
  return !input;
}

bool delayed_bit(s_FilterData_1& state, const orv_sClass_Di& signal, bool input) {
  if (signal.FilterType != kDelayFilter) return input;

  const bool edge = input != (std::exchange(state.OldValue, input) != 0);
  if (state.Type == _eState_1_Neutral) return edge ? start_delay(state, signal, input) : input;

  const bool awaited = state.Type == _eState_1_DelayOn;
  if (edge && input == awaited) return start_delay(state, signal, input);
  if (count_down(awaited ? state.TimerDelayOn : state.TimerDelayOff)) return !awaited;

  // An input that falls just as its on delay runs out has been 1 for long enough, and shows so for one scan.
  state.Type = _eState_1_Neutral;
  return input || (edge && awaited);
}

/// Whether the output is at its pulse level in this scan.
bool is_pulsing(s_FilterData& state, const orv_sClass_Po& signal, bool value) {
  const bool edge = value != (std::exchange(state.OldValue, value) != 0);
  if (state.Type == _eState_Pulse) {
    if (count_down(state.TimerPulse)) return true;
    state.Type = _eState_Neutral;
    return false;
  }

  if (!edge || value != (signal.PosFlank == 1)) return false;
  if (signal.ResetActualValue == 1) *state.ActualValue = !value;
  if (!(signal.PulseLength > 0)) return false;

  state.TimerPulse = std::max(scans_in(signal.PulseLength, state.ScanTime), 1U) - 1;
  state.Type = _eState_Pulse;
  return true;
}

bool pulsed_bit(s_FilterData& state, const orv_sClass_Po& signal, bool value) {
  return is_pulsing(state, signal, value) == (signal.PosPulse == 1);
}

/// Replaces each bit that has a signal and a state by what `filter` makes of it.
template <class Signals, class States, class Filter>
void filter_word(const Signals& signals, States& states, orv_tUInt16& word, Filter filter) {
  for (std::size_t bit = 0; bit < signals.size(); ++bit) {
    if (signals[bit] == nullptr || states[bit] == nullptr) continue;

    const unsigned mask = 1U << bit;
    word = filter(*states[bit], *signals[bit], (word & mask) != 0) ? word | mask : word & ~mask;
  }
}

orv_tBoolean* cell_of(const auto& signal) {
  return static_cast<orv_tBoolean*>(gdh_TranslateRtdbPointer(signal.ActualValue));
}

/// A delay filter's state, for a signal that has one.
std::unique_ptr<s_FilterData_1> delay_state(const orv_sClass_Di& signal, float scan_time) {
  if (signal.FilterType != kDelayFilter) return nullptr;
  return std::make_unique<s_FilterData_1>(s_FilterData_1{
      .Type = _eState_1_Neutral,
      .ScanTime = scan_time,
      .TimerDelayOn = scans_in(signal.FilterAttribute[0], scan_time),
      .TimerDelayOff = scans_in(signal.FilterAttribute[1], scan_time),
      .OldValue = *cell_of(signal),
      .ActualValue = cell_of(signal),
  });
}

std::unique_ptr<s_FilterData> pulse_state(const orv_sClass_Po& signal, float scan_time) {
  return std::make_unique<s_FilterData>(s_FilterData{
      .Type = _eState_Neutral,
      .ScanTime = scan_time,
      .TimerPulse = scans_in(signal.PulseLength, scan_time),
      .OldValue = *cell_of(signal),
      .ActualValue = cell_of(signal),
  });
}

/// Gives each bit whose signal wants filtering the state that `make_state` makes; `*filter` says whether any does.
template <class Signals, class States, class MakeState>
orv_tStatus init_filter(const Signals& signals, orv_tBoolean* filter, States& states, float scan_time,
                        MakeState make_state) {
  return orv::io::unless_out_of_memory(
      [&] {
        *filter = 0;
        for (std::size_t bit = 0; bit < signals.size() && scan_time > 0; ++bit) {
          if (signals[bit] == nullptr) continue;
          if (auto state = make_state(*signals[bit], scan_time)) {
            states[bit] = std::move(state);
            *filter = 1;
          }
        }
        return IO__SUCCESS;
      },
      IO__ALLOC);
}

}  // namespace

orv_tStatus io_InitDiFilter(const io_tDiSignals& SignalObj, orv_tBoolean* Filter, io_tDiFilterData& FilterData,
                            orv_tFloat32 ScanTime) {
  return init_filter(SignalObj, Filter, FilterData, ScanTime, delay_state);
}

orv_tStatus io_DiFilter(const io_tDiSignals& SignalObj, orv_tUInt16* Data, io_tDiFilterData& FilterData) {
  filter_word(SignalObj, FilterData, *Data, delayed_bit);
  return IO__SUCCESS;
}

void io_CloseDiFilter(io_tDiFilterData& FilterData) { FilterData = {}; }

orv_tStatus io_InitPoFilter(const io_tPoSignals& SignalObj, orv_tBoolean* Filter, io_tPoFilterData& FilterData,
                            orv_tFloat32 ScanTime) {
  return init_filter(SignalObj, Filter, FilterData, ScanTime, pulse_state);
}

orv_tStatus io_PoFilter(const io_tPoSignals& SignalObj, orv_tUInt16* Data, io_tPoFilterData& FilterData) {
  filter_word(SignalObj, FilterData, *Data, pulsed_bit);
  return IO__SUCCESS;
}

void io_ClosePoFilter(io_tPoFilterData& FilterData) { FilterData = {}; }
