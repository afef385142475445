// The analog output cards, with a register for each channel: Ao_RSKT6, Ao_KT7mX and Ixar_AomX.
#include "drivers/ixar/analog_channels.h"
#include "drivers/ixar/card.h"
#include "drivers/method_table.h"

using namespace orv;
using namespace orv::ixar;

namespace {

template <class Body>
struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of ao card '%s'";
  static constexpr const char* kCloseText = "IO closing ao card '%s'";
  static constexpr bool kChecksWrites = std::is_same_v<Body, orv_sClass_Ixar_AomX>;

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card)) {}

  orv_tStatus init() {
    outputs = AnalogOutput::find(card, 0, card.ChanListSize);
    // Sized by the channel list, not by the outputs found, since it is indexed by channel number
    // and entries that are no outputs leave gaps.
    CheckWrite.resize(card.ChanListSize);
    return kDone;
  }

  orv_tStatus write() {
    // Asked once, so that all outputs of a pass are treated alike.
    const bool fixed = io::outputs_are_fixed(ctx);

    Pass pass(errors);
    for (const AnalogOutput& output : outputs) {
      // Must come before the new write to the same register, as the answer looked for is the one
      // to the previous write.
      if (kChecksWrites) check_earlier_write(output.number(), pass);
      if (pass.stopped()) break;

      CheckWrite[output.number()] = pass.output(registers.write(output.number(), output.convert(fixed).raw));
      if (pass.stopped()) break;
    }
    return pass.finish();
  }

  /// A refusal that the stall action resets is as good as an acknowledgement.
  void check_earlier_write(int number, Pass& pass) {
    if (!CheckWrite[number]) return;
    // Cleared before the answer is looked at, so a write is checked once, whatever the answer.
    CheckWrite[number] = false;

    const Acknowledgement answer = registers.acknowledgement(number);
    // `remote_fault` is called for a refusal only. With an answer that is neither a reset refusal
    // nor an acknowledgement, the errors stay as they are.
    const bool reset = answer == Acknowledgement::kRefused && pass.remote_fault();
    if (reset || answer == Acknowledgement::kWritten) errors.clear();
  }

  std::vector<AnalogOutput> outputs;
  std::vector<bool> CheckWrite;  ///< By channel number: a write awaits its acknowledgement.
};

using Rskt6 = io_sLocal<orv_sClass_Ao_RSKT6>;
using Aomx = io_sLocal<orv_sClass_Ixar_AomX>;

}  // namespace

constinit const orv_sMethodBinding orv_gAo_RSKT6_IoMethods[] = {
    {"IoCardInit", IoCardInit<Rskt6>},
    {"IoCardClose", IoCardClose<Rskt6>},
    {"IoCardWrite", IoCardWrite<Rskt6>},
    {},
};

// Uses the record of Ao_RSKT6, which reads the body as that class. This works because the body of
// Ao_KT7mX derives from it and adds no members.
constinit const orv_sMethodBinding orv_gAo_KT7mX_IoMethods[] = {
    {"IoCardInit", IoCardInit<Rskt6>},
    {"IoCardClose", IoCardClose<Rskt6>},
    {"IoCardWrite", IoCardWrite<Rskt6>},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_AomX_IoMethods[] = {
    {"IoCardInit", IoCardInit<Aomx>},
    {"IoCardClose", IoCardClose<Aomx>},
    {"IoCardWrite", IoCardWrite<Aomx>},
    {},
};
