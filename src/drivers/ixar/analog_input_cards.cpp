// The analog input cards: Ai_KN58mX and Ixar_AimX with a register for each channel, Ai_RSKN58 with one for all.
#include "drivers/ixar/analog_channels.h"
#include "drivers/ixar/card.h"
#include "drivers/method_table.h"

using namespace orv;
using namespace orv::ixar;

namespace {

/// Selects a channel of the one converter, and polls until that is done.
std::optional<orv_tUInt16> read_multiplexed(Registers& registers, int channel) {
  constexpr int kMaxPolls = 100;
  constexpr orv_tUInt16 kConversionDone = 0x8000;
  constexpr orv_tUInt16 kValueBits = 0x0FFF;

  // The same register takes the channel number and gives back the result.
  if (!registers.write(0, channel)) return std::nullopt;
  // The number of polls is bounded, so a converter that never reports done costs at most 100 reads
  // and gives no value.
  for (int poll = 0; poll < kMaxPolls; ++poll) {
    const std::optional<orv_tUInt16> word = registers.read(0);
    if (!word) break;
    // The done bit and the other high bits are stripped: 0x8ABC gives 0x0ABC.
    if ((*word & kConversionDone) != 0) return *word & kValueBits;
  }
  return std::nullopt;
}

// One record serves three card classes. `Body` decides at compile time between a register for each
// channel and the multiplexed converter, and with it the scaling.
template <class Body>
struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of ai card '%s'";
  static constexpr const char* kCloseText = "IO closing ai card '%s'";
  static constexpr bool kMultiplexed = std::is_same_v<Body, orv_sClass_Ai_RSKN58>;

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card)) {}

  orv_tStatus init() {
    inputs = AnalogInput::find(card, card.ChanListSize, kMultiplexed ? Converter::kInverting12 : Converter::kSigned);
    // The multiplexed read must see each polled word before it can go on, which is why this card
    // is refused in a remote rack.
    return kMultiplexed ? require_local_rack() : kDone;
  }

  orv_tStatus read() {
    Pass pass(errors);
    for (AnalogInput& input : inputs) {
      if (!input.is_due()) continue;

      // Without a value `store` is not called, so the signal is not updated here and the channel's
      // interval does not restart.
      if (const auto raw = pass.input(read_channel(input.number()))) input.store(*raw, ctx.ScanTime);
      // Channels after this one are not asked `is_due`, so this read does not count towards their
      // intervals.
      if (pass.stopped()) break;
    }
    return pass.finish();
  }

  std::optional<orv_tUInt16> read_channel(int number) {
    return kMultiplexed ? read_multiplexed(registers, number) : registers.read(number);
  }

  std::vector<AnalogInput> inputs;
};

using Kn58mx = io_sLocal<orv_sClass_Ai_KN58mX>;
using Rskn58 = io_sLocal<orv_sClass_Ai_RSKN58>;
using Aimx = io_sLocal<orv_sClass_Ixar_AimX>;

}  // namespace

// The methods of a table must name the same record type, because `IoCardRead` asks the card for
// the type that `IoCardInit` put there.
constinit const orv_sMethodBinding orv_gAi_KN58mX_IoMethods[] = {
    {"IoCardInit", IoCardInit<Kn58mx>},
    {"IoCardClose", IoCardClose<Kn58mx>},
    {"IoCardRead", IoCardRead<Kn58mx>},
    {},
};

constinit const orv_sMethodBinding orv_gAi_RSKN58_IoMethods[] = {
    {"IoCardInit", IoCardInit<Rskn58>},
    {"IoCardClose", IoCardClose<Rskn58>},
    {"IoCardRead", IoCardRead<Rskn58>},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_AimX_IoMethods[] = {
    {"IoCardInit", IoCardInit<Aimx>},
    {"IoCardClose", IoCardClose<Aimx>},
    {"IoCardRead", IoCardRead<Aimx>},
    {},
};
