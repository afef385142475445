// The counter cards: Co_GL57WE, Co_ZE6mX and Ixar_Co. A counter has two registers, its low word and its high word.
// Reading them gives the count; writing them loads the preset and the control bits.
#include <algorithm>
#include <vector>

#include "drivers/ixar/card.h"
#include "drivers/method_table.h"

using namespace orv;
using namespace orv::ixar;

namespace {

constexpr int kShortBits = 16;
constexpr int kLongBits = 24;

// The control bits, in the high word. They overlap the top byte of the preset.
constexpr orv_tUInt16 kSpeedMeasurement = 0x0100;
constexpr orv_tUInt16 kDivideBy16 = 0x0200;
constexpr orv_tUInt16 kLengthMeasurement = 0x0400;
constexpr orv_tUInt16 kMultiplyBy2 = 0x0800;
constexpr orv_tUInt16 kShortCounter = 0x1000;
constexpr orv_tUInt16 kCopyRough = 0x2000;
constexpr orv_tUInt16 kCopyFine = 0x4000;
constexpr orv_tUInt16 kLoadPreset = 0x8000;

template <class Body>
orv_tUInt16 control_bits(const Body& body, int counter) {
  orv_tUInt16 bits = 0;
  if (body.SpeedMeasurement[counter] == 1) bits |= kSpeedMeasurement;
  if (body.DivCount[counter] == 16) bits |= kDivideBy16;
  if (body.LengthMeasurement[counter] == 1) bits |= kLengthMeasurement;
  if (body.MulCount[counter] == 2) bits |= kMultiplyBy2;
  if (body.NoOfBits[counter] == kShortBits) bits |= kShortCounter;
  if (body.CopWrRough[counter] == 1) bits |= kCopyRough;
  if (body.CopWrFine[counter] == 1) bits |= kCopyFine;
  if (body.LoadWrReg[counter] == 1) bits |= kLoadPreset;
  return bits;
}

constexpr int low_register(int counter) { return 2 * counter; }
constexpr int high_register(int counter) { return 2 * counter + 1; }

struct Reading {
  enum Outcome { kGood, kFailed, kUnsteady };

  Outcome outcome;
  orv_tInt32 count = 0;
};

Reading joined(orv_tUInt16 low, orv_tUInt16 high) {
  return {Reading::kGood, static_cast<orv_tInt32>(orv_tUInt32{high} << 16 | low)};
}

Reading read_one_word(Registers& registers, int counter) {
  const std::optional<orv_tUInt16> low = registers.read(low_register(counter));
  return low ? Reading{Reading::kGood, static_cast<orv_tInt16>(*low)} : Reading{Reading::kFailed};
}

Reading read_two_words(Registers& registers, int counter) {
  const std::optional<orv_tUInt16> low = registers.read(low_register(counter));
  const std::optional<orv_tUInt16> high = registers.read(high_register(counter));
  return low && high ? joined(*low, *high) : Reading{Reading::kFailed};
}

/// The counter runs between two transfers, so a low word counts only between two equal high words.
Reading read_two_steady_words(Registers& registers, int counter) {
  constexpr int kMaxRounds = 5;
  constexpr orv_tUInt16 kInvalidHighWord = 0x0100;

  std::optional<orv_tUInt16> before = registers.read(high_register(counter));
  if (!before) return {Reading::kFailed};

  for (int round = 0; round < kMaxRounds; ++round) {
    const Reading reading = read_two_words(registers, counter);
    if (reading.outcome != Reading::kGood) return reading;

    const auto high = static_cast<orv_tUInt16>(reading.count >> 16);
    if (high == before && high != kInvalidHighWord) return reading;
    before = high;
  }
  return {Reading::kUnsteady};
}

/// How far a counter of `bits` bits has moved, if it went the shorter way round.
std::int64_t distance(orv_tInt32 from, orv_tInt32 to, int bits) {
  const std::int64_t turn = std::int64_t{1} << bits;
  const auto difference = static_cast<orv_tInt32>(std::int64_t{to} - from);
  if (difference <= -turn / 2) return difference + turn;
  return difference >= turn / 2 ? difference - turn : difference;
}

struct Counter {
  int number;
  orv_tInt32& raw;  ///< The two cells of the signal.
  orv_tInt32& absolute;
  orv_tInt32 OldValue = 0;  ///< The count that `absolute` has taken in.
  bool FirstScan = true;    ///< Until the first good reading, which moves nothing.
};

template <class Body>
struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of co card '%s'";
  static constexpr const char* kCloseText = "IO closing co card '%s'";
  static constexpr bool kGeneric = std::is_same_v<Body, orv_sClass_Ixar_Co>;

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card)) {}

  orv_tStatus init() {
    find_counters();
    for (Counter& counter : counters) {
      if (!load(counter.number)) return IO__ERRDEVICE;

      if (body.LoadWrReg[counter.number] == 1) {
        counter.raw = counter.absolute = static_cast<orv_tInt32>(body.SyncRawValue[counter.number]);
      } else {
        counter.raw = 0;
      }
      body.COWrFlag[counter.number] = 0;
    }
    return kDone;
  }

  orv_tStatus read() {
    for (Counter& counter : counters) {
      if ((body.ConvMask & 1U << counter.number) == 0) continue;

      if (body.COWrFlag[counter.number] != 0) {
        load(counter.number);
        body.COWrFlag[counter.number] = 0;
      }

      const Reading reading = read_count(counter.number);
      if (reading.outcome == Reading::kGood) store(counter, reading.count);
      if (reading.outcome == Reading::kFailed && failed(count_error())) return IO__ERRDEVICE;
    }

    errors.decay();
    return kDone;
  }

  void find_counters() {
    for (int number = 0; number < std::min<int>(body.MaxNoOfCounters, orv_cIxarCounters); ++number) {
      const io_sChannel* entry = io::connected_channel(card, number);
      if (entry == nullptr || entry->SigClass != orv_eClass_Co) continue;
      counters.push_back({number, io::cell_of<orv_tInt32>(*entry), *static_cast<orv_tInt32*>(entry->abs_vbp)});
    }
  }

  bool load(int counter) {
    const orv_tUInt32 preset = body.SyncRawValue[counter];
    const bool written = registers.write(low_register(counter), static_cast<orv_tUInt16>(preset)) &&
                         registers.write(high_register(counter), preset >> 16 | control_bits(body, counter));
    if (!written) errh_Error("IO init, Fatal write error, card '%s', IO i stopped", card.Name);
    return written;
  }

  int bits_of(int counter) const { return body.NoOfBits[counter] == kLongBits ? kLongBits : kShortBits; }

  Reading read_count(int counter) {
    if (bits_of(counter) == kShortBits) return read_one_word(registers, counter);
    if (kGeneric || registers.remote()) return read_two_words(registers, counter);
    return read_two_steady_words(registers, counter);
  }

  void store(Counter& counter, orv_tInt32 count) {
    if (counter.FirstScan) counter.OldValue = count;
    counter.FirstScan = false;
    counter.raw = count;
    if (body.COAbsFlag[counter.number] != 1) return;

    const std::int64_t moved = distance(counter.OldValue, count, bits_of(counter.number));
    counter.absolute = static_cast<orv_tInt32>(counter.absolute + moved);
    counter.OldValue = count;
  }

  /// Unlike on the other cards, each counter's fault counts on a remote rack too, and a good reading clears nothing.
  orv_tStatus count_error() {
    errors.count();
    if (!kGeneric) return errors.stop_at_hard_limit();
    if (!registers.remote()) return errors.stop_at_hard_limit_reporting_once();
    return errors.stall_at_hard_limit() == orv_eStallActionEnum_EmergencyBreak ? IO__ERRDEVICE : kDone;
  }

  Body& body = io::body_of<Body>(card);
  std::vector<Counter> counters;
};

using Gl57we = io_sLocal<orv_sClass_Co_GL57WE>;
using Co = io_sLocal<orv_sClass_Ixar_Co>;

}  // namespace

constinit const orv_sMethodBinding orv_gCo_GL57WE_IoMethods[] = {
    {"IoCardInit", IoCardInit<Gl57we>},
    {"IoCardClose", IoCardClose<Gl57we>},
    {"IoCardRead", IoCardRead<Gl57we>},
    {},
};

constinit const orv_sMethodBinding orv_gCo_ZE6mX_IoMethods[] = {
    {"IoCardInit", IoCardInit<Gl57we>},
    {"IoCardClose", IoCardClose<Gl57we>},
    {"IoCardRead", IoCardRead<Gl57we>},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_Co_IoMethods[] = {
    {"IoCardInit", IoCardInit<Co>},
    {"IoCardClose", IoCardClose<Co>},
    {"IoCardRead", IoCardRead<Co>},
    {},
};
