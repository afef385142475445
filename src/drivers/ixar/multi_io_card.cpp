// Ixar_MIOmX: analog inputs, analog outputs and one digital output word, behind a select and a data register.
#include <algorithm>

#include "drivers/ixar/analog_channels.h"
#include "drivers/ixar/card.h"
#include "drivers/ixar/digital_words.h"
#include "drivers/method_table.h"

using namespace orv;
using namespace orv::ixar;

namespace {

using Body = orv_sClass_Ixar_MIOmX;

constexpr int kMaxAnalogChannels = 128;  // In each direction.
constexpr int kFirstDigitalEntry = 4;
constexpr int kUnconditionalWrites = 50;

// The select codes. Those of the inputs overlap those of the outputs: the direction of the transfer tells them apart.
constexpr orv_tUInt16 kSelectControl = 0;
constexpr orv_tUInt16 kSelectDigitalOutputs = 16;
constexpr orv_tUInt16 select_output(int number) { return (number + 2) * 16; }
constexpr orv_tUInt16 select_input(int number) { return (number + 3) * 16; }

constexpr orv_tUInt16 kBeforeInputs = 1;

void io_DoPackWord_Mio(const io_sCard* cp, orv_tUInt16* data) {
  *data = 0;
  for (int bit = 0; bit < kWordBits; ++bit) {
    const io_sChannel* entry = io::connected_channel(*cp, kFirstDigitalEntry + bit);
    if (entry == nullptr || entry->ChanClass != orv_eClass_ChanDo) continue;
    if (io::cell_of<orv_tBoolean>(*entry) != 0) *data |= 1U << bit;
  }
}

struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of Multi IO card '%s'";
  static constexpr const char* kCloseText = "IO closing ai card '%s'";

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card)) {}

  orv_tStatus init() {
    const auto served = [](int channels) { return std::min(channels, kMaxAnalogChannels); };
    inputs = AnalogInput::find(card, served(body.MaxNoOfAiChannels), Converter::kSigned);
    outputs = AnalogOutput::find(card, body.MaxNoOfAiChannels, served(body.MaxNoOfAoChannels));
    return kDone;
  }

  orv_tStatus read() {
    if (!registers.remote()) registers.write_selected(kSelectControl, kBeforeInputs);

    Pass pass(errors);
    for (AnalogInput& input : inputs) {
      if (!input.is_due()) continue;

      const std::optional<orv_tUInt16> raw = pass.input(registers.read_selected(select_input(input.number())));
      if (raw) input.store(*raw, ctx.ScanTime);
      if (pass.stopped()) break;
    }
    return pass.status();  // The count decays once a scan, in the write.
  }

  orv_tStatus write() {
    const bool fixed = io::outputs_are_fixed(ctx);

    Pass pass(errors);
    for (const AnalogOutput& output : outputs) {
      if (is_due(output, fixed)) write_analog(output, fixed, pass);
      if (pass.stopped()) return pass.status();
    }
    if (WriteFirst > 0) --WriteFirst;

    pass.output(registers.write_selected(kSelectDigitalOutputs, digital_word(fixed)));
    return pass.finish();
  }

  bool is_due(const AnalogOutput& output, bool fixed) const {
    const auto& channel = io::channel_of<orv_sClass_ChanAo>(output.entry());
    const bool is_or_was_tested = channel.TestOn != 0 || OldTestOn[output.number()];
    return WriteFirst > 0 || fixed || is_or_was_tested || channel.CalculateNewCoef != 0 ||
           has_changed(io::cell_of<orv_tFloat32>(output.entry()), OldValue[output.number()]);
  }

  void write_analog(const AnalogOutput& output, bool fixed, Pass& pass) {
    const bool tested = io::channel_of<orv_sClass_ChanAo>(output.entry()).TestOn != 0;
    const AnalogOutput::Value value = output.convert(fixed);
    if (!pass.output(registers.write_selected(select_output(output.number()), value.raw))) return;

    OldValue[output.number()] = value.actual;
    OldTestOn[output.number()] = tested;
  }

  orv_tUInt16 digital_word(bool fixed) const {
    auto word = static_cast<orv_tUInt16>(body.DoFixedOutValue);
    if (!fixed) io_DoPackWord_Mio(&card, &word);
    return with_test_bits(word ^ body.DoInvMask, body.DoTestMask, body.DoTestValue);
  }

  const Body& body = io::body_of<Body>(card);
  std::vector<AnalogInput> inputs;
  std::vector<AnalogOutput> outputs;
  float OldValue[kMaxAnalogChannels]{};  ///< By output number: what the card has.
  bool OldTestOn[kMaxAnalogChannels]{};
  int WriteFirst = kUnconditionalWrites;
};

}  // namespace

constinit const orv_sMethodBinding orv_gIxar_MIOmX_IoMethods[] = {
    {"IoCardInit", IoCardInit<io_sLocal>},
    {"IoCardClose", IoCardClose<io_sLocal>},
    {"IoCardRead", IoCardRead<io_sLocal>},
    {"IoCardWrite", IoCardWrite<io_sLocal>},
    {},
};
