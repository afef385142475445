// The digital output cards: Do_RSGE58 and Ixar_Do.
#include "drivers/ixar/card.h"
#include "drivers/ixar/digital_words.h"
#include "drivers/method_table.h"
#include "io/convert.h"

using namespace orv;
using namespace orv::ixar;

namespace {

struct WordSettings {
  orv_tMask inverted;
  orv_tMask tested;
  orv_tMask test_value;
  orv_tMask fixed_value;
};

template <class Body>
WordSettings settings_of(const Body& body, int word) {
  if (word == 0) return {body.InvMask1, body.TestMask1, body.TestValue1, body.FixedOutValue1};
  return {body.InvMask2, body.TestMask2, body.TestValue2, body.FixedOutValue2};
}

template <class Body>
struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of do card '%s'";
  static constexpr const char* kCloseText = "IO closing do card '%s'";
  static constexpr bool kChecksWrites = std::is_same_v<Body, orv_sClass_Ixar_Do>;

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card)) {}

  orv_tStatus init() {
    for (int word = 0; word < kDigitalWords; ++word) Filter[word].init(card, word, ctx.ScanTime);
    return kDone;
  }

  orv_tStatus write() {
    const bool fixed = io::outputs_are_fixed(ctx);
    const int words = body.MaxNoOfChannels > kWordBits ? kDigitalWords : 1;

    Pass pass(errors);
    for (int word = 0; word < words && !pass.stopped(); ++word) {
      pass.output(registers.write(word, next_value(word, fixed)));
      if (kChecksWrites && !FirstScan) check_earlier_write(word, pass);
    }
    FirstScan = false;
    return pass.finish();
  }

  /// The test bits come last, so they override even the fixed output.
  orv_tUInt16 next_value(int word, bool fixed) {
    const WordSettings settings = settings_of(body, word);

    auto value = static_cast<orv_tUInt16>(settings.fixed_value);
    if (!fixed) io_DoPackWord(&card, &value, word);
    value = Filter[word].apply(value ^ settings.inverted);
    return with_test_bits(value, settings.tested, settings.test_value);
  }

  void check_earlier_write(int word, Pass& pass) {
    const Acknowledgement answer = registers.acknowledgement(word);
    if (answer == Acknowledgement::kRefused) pass.remote_fault();
    if (answer == Acknowledgement::kWritten) errors.clear();
  }

  const Body& body = io::body_of<Body>(card);
  PulseFilter Filter[kDigitalWords];
  bool FirstScan = true;
};

using Rsge58 = io_sLocal<orv_sClass_Do_RSGE58>;
using Do = io_sLocal<orv_sClass_Ixar_Do>;

/// Keeps up the traffic to the card without changing an output: both words are read, and what they hold is not used.
orv_tStatus IoCardSwap(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp, io_eEvent event) {
  if (!is_swap_traffic(event)) return kDone;

  Do* local = cp->Local ? cp->Local.get<Do>() : make_record<Do>(ctx, rp, cp);
  if (local == nullptr) return IO__ERRINIDEVICE;

  for (int word = 0; word < kDigitalWords; ++word) local->registers.read(word);
  return kDone;
}

}  // namespace

constinit const orv_sMethodBinding orv_gDo_RSGE58_IoMethods[] = {
    {"IoCardInit", IoCardInit<Rsge58>},
    {"IoCardClose", IoCardClose<Rsge58>},
    {"IoCardWrite", IoCardWrite<Rsge58>},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_Do_IoMethods[] = {
    {"IoCardInit", IoCardInit<Do>},
    {"IoCardClose", IoCardClose<Do>},
    {"IoCardWrite", IoCardWrite<Do>},
    {"IoCardSwap", IoCardSwap},
    {},
};
