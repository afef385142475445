// The two 16-bit words of a digital card, and the filters of their bits.
#pragma once

#include "io/driver.h"
#include "io/filter.h"

namespace orv::ixar {

inline constexpr int kWordBits = 16;
inline constexpr int kDigitalWords = 2;

/// The signals of class `cid` among the channels of a word, by bit.
template <class Signal>
std::array<Signal*, kWordBits> signals_of_word(const io_sCard& card, int word, orv_tCid cid) {
  std::array<Signal*, kWordBits> signals{};
  for (int bit = 0; bit < kWordBits; ++bit) {
    const io_sChannel* entry = io::connected_channel(card, word * kWordBits + bit);
    if (entry != nullptr && entry->SigClass == cid) signals[bit] = &io::signal_of<Signal>(*entry);
  }
  return signals;
}

/// The filter of one word's bits, by the functions of `io/filter.h` for `Signal`. Until `init` it changes nothing.
template <class Signal, orv_tCid kSignalClass, class Data, auto kInit, auto kApply, auto kClose>
class WordFilter {
 public:
  ~WordFilter() { kClose(data_); }

  void init(const io_sCard& card, int word, float scan_time) {
    signals_ = signals_of_word<Signal>(card, word, kSignalClass);
    kInit(signals_, &found_, data_, scan_time);
  }

  orv_tUInt16 apply(orv_tUInt16 value) {
    if (found_ != 0) kApply(signals_, &value, data_);
    return value;
  }

 private:
  std::array<Signal*, kWordBits> signals_{};
  Data data_;
  orv_tBoolean found_ = 0;
};

/// The on and off delays of one input word.
using DelayFilter =
    WordFilter<orv_sClass_Di, orv_eClass_Di, io_tDiFilterData, io_InitDiFilter, io_DiFilter, io_CloseDiFilter>;

/// The pulses of one output word.
using PulseFilter =
    WordFilter<orv_sClass_Po, orv_eClass_Po, io_tPoFilterData, io_InitPoFilter, io_PoFilter, io_ClosePoFilter>;

}  // namespace orv::ixar
