// The digital input cards: Di_GFY7 and Ixar_Di.
#include "drivers/ixar/card.h"
#include "drivers/ixar/digital_words.h"
#include "drivers/method_table.h"
#include "io/convert.h"

using namespace orv;
using namespace orv::ixar;

namespace {

bool has_second_word(const orv_sClass_Di_GFY7& body) { return body.MaxNoOfChannels > kWordBits; }
bool has_second_word(const orv_sClass_Ixar_Di& body) { return body.MaxNoOfChannels != kWordBits; }

template <class Body, Marking kMarking>
struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of di card '%s'";
  static constexpr const char* kCloseText = "IO closing di card '%s'";

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card), kMarking) {}

  orv_tStatus init() {
    for (int word = 0; word < kDigitalWords; ++word) Filter[word].init(card, word, ctx.ScanTime);
    return kDone;
  }

  orv_tStatus read() {
    Pass pass(errors);
    read_word(0, body.InvMask1, body.ConvMask1, pass);

    const auto second_word_channels = static_cast<orv_tUInt16>(body.ConvMask2);
    if (!pass.stopped() && has_second_word(body) && second_word_channels != 0)
      read_word(1, body.InvMask2, second_word_channels, pass);
    return pass.finish();
  }

  void read_word(int word, orv_tUInt16 inverted, orv_tUInt16 converted, Pass& pass) {
    const std::optional<orv_tUInt16> value = pass.input(registers.read(word));
    if (value) io_DiUnpackWord(&card, Filter[word].apply(*value ^ inverted), converted, word);
  }

  const Body& body = io::body_of<Body>(card);
  DelayFilter Filter[kDigitalWords];
};

using Gfy7 = io_sLocal<orv_sClass_Di_GFY7, Marking::kStallsOnly>;
using Di = io_sLocal<orv_sClass_Ixar_Di, Marking::kEveryReport>;

}  // namespace

constinit const orv_sMethodBinding orv_gDi_GFY7_IoMethods[] = {
    {"IoCardInit", IoCardInit<Gfy7>},
    {"IoCardClose", IoCardClose<Gfy7>},
    {"IoCardRead", IoCardRead<Gfy7>},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_Di_IoMethods[] = {
    {"IoCardInit", IoCardInit<Di>},
    {"IoCardClose", IoCardClose<Di>},
    {"IoCardRead", IoCardRead<Di>},
    {},
};
