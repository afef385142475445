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

/// The on and off delays of one input word.
class DelayFilter {
 public:
  ~DelayFilter() { io_CloseDiFilter(data_); }

  void init(const io_sCard& card, int word, float scan_time) {
    signals_ = signals_of_word<orv_sClass_Di>(card, word, orv_eClass_Di);
    io_InitDiFilter(signals_, &found_, data_, scan_time);
  }

  orv_tUInt16 apply(orv_tUInt16 value) {
    if (found_ != 0) io_DiFilter(signals_, &value, data_);
    return value;
  }

 private:
  io_tDiSignals signals_{};
  io_tDiFilterData data_;
  orv_tBoolean found_ = 0;
};

/// The pulses of one output word. Until `init` it changes nothing.
class PulseFilter {
 public:
  ~PulseFilter() { io_ClosePoFilter(data_); }

  void init(const io_sCard& card, int word, float scan_time) {
    signals_ = signals_of_word<orv_sClass_Po>(card, word, orv_eClass_Po);
    io_InitPoFilter(signals_, &found_, data_, scan_time);
  }

  orv_tUInt16 apply(orv_tUInt16 value) {
    if (found_ != 0) io_PoFilter(signals_, &value, data_);
    return value;
  }

 private:
  io_tPoSignals signals_{};
  io_tPoFilterData data_;
  orv_tBoolean found_ = 0;
};

}  // namespace orv::ixar
