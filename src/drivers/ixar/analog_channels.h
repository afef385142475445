// The analog channels of a card. They scale by the cards' own rules, not by those of io/convert.h: the low ends of the
// raw range and of the channel's signal range are taken as 0, and an input's full scale is the converter's.
#pragma once

#include <vector>

#include "io/io.h"

namespace orv::ixar {

/// What an input card's raw values mean.
enum class Converter {
  kSigned,       ///< 30000 is the high end of the channel's signal range.
  kInverting12,  ///< 12 bits: 0 is 1.024 times the high end, 2048 is zero.
};

/// A `ChanAi` or `ChanAit` with an `Ai`.
class AnalogInput {
 public:
  /// The inputs among the first `count` entries of a card, with their coefficients computed.
  static std::vector<AnalogInput> find(const io_sCard& card, int count, Converter converter);

  int number() const { return number_; }

  /// Counts one read of the card, and says whether this channel takes part in it. Renews the coefficients on request.
  bool is_due();

  /// Converts a reading into the signal, and starts the channel's `ScanInterval`.
  void store(orv_tUInt16 raw, float scan_time);

 private:
  AnalogInput(io_sChannel& entry, int number, Converter converter)
      : entry_(&entry), number_(number), converter_(converter) {}

  io_sChannel* entry_;
  int number_;
  Converter converter_;
  orv_tUInt32 ScanCount = 0;  ///< Reads of the card until the next of this channel.
};

/// A `ChanAo` with an `Ao`.
class AnalogOutput {
 public:
  struct Value {
    float actual;  ///< Within the channel's range.
    orv_tUInt16 raw;
  };

  /// The outputs among `count` entries from `first` on, numbered from there, with their coefficients computed.
  static std::vector<AnalogOutput> find(const io_sCard& card, int first, int count);

  int number() const { return number_; }
  const io_sChannel& entry() const { return *entry_; }

  /// What the channel is to send now, which the signal's `RawValue` gets too. Renews the coefficients on request.
  Value convert(bool fixed_output) const;

 private:
  AnalogOutput(io_sChannel& entry, int number) : entry_(&entry), number_(number) {}

  io_sChannel* entry_;
  int number_;
};

}  // namespace orv::ixar
