/*
 * Describes the Ixar racks, cards and PID loop as class definitions, with the starting values that
 * let a new object work. The templates build on one another: `define_unit` gives the attributes of
 * racks and cards, `define_card` adds those of cards, and further ones add channels, digital masks
 * or counters. Each passes on a reference to the one definition held by `classes`, so later steps
 * extend it in place. Starting values are written either with `initially` or through `initial`,
 * which views the bytes of the starting body as the class's own struct.
 */
#include "standin/classes/ixar.h"

#include <algorithm>

#include "drivers/method_table.h"

namespace standin {
namespace {

// Both limits are written to each card by `define_card`. The soft limit is the lower one, so a
// rising error count meets it first.
constexpr orv_tUInt32 kSoftLimit = 15;
constexpr orv_tUInt32 kHardLimit = 50;
// The 16 low bits, one for each channel of a digital word.
constexpr orv_tMask kWholeWord = 0xFFFF;

/// What is needed to define any rack or card.
struct UnitClass {
  const char* name;
  orv_tCid cid;
  const orv_sMethodBinding* methods;
};

// Views the starting body as a `Body`, so that fields and whole arrays can be assigned directly.
// `Body` must be the type that the definition was made with: nothing checks it, and a larger one
// would reach past the end of the bytes. The reference holds only while `initial_body` keeps its
// storage.
template <class Body>
Body& initial(ClassDefinition& definition) {
  return *reinterpret_cast<Body*>(definition.initial_body.data());
}

// Unlike its namesake in devices.cpp, this one also attaches the method table, so a class built on
// it needs no `driven_by` of its own.
template <class Body>
ClassDefinition& define_unit(Classes& classes, UnitClass unit) {
  return classes.define<Body>(unit.name, unit.cid)
      .with({ORV_MEMBER(Description), ORV_MASK(Process), ORV_MEMBER(ThreadObject)})
      .driven_by(unit.methods);
}

/// With the attributes that every card has, and those that several kinds have.
template <class Body>
ClassDefinition& define_card(Classes& classes, UnitClass unit) {
  // This has to be a reference. A copy would take the additions below, and the definition in
  // `classes` would stay without them.
  ClassDefinition& card = define_unit<Body>(classes, unit);
  card.with({ORV_MEMBER(ErrorCount), ORV_MEMBER(ErrorSoftLimit), ORV_MEMBER(ErrorHardLimit), ORV_MEMBER(RegAddress),
             ORV_MEMBER(DataSheet)});
  // Each test asks at compile time whether `Body` has the member, and a branch that fails is
  // dropped before its member names are looked up. That works only because `Body` is a template
  // parameter. A card gains one of these attributes by having the field in its struct, with no
  // change here.
  if constexpr (requires { &Body::DevName; }) card.with({ORV_MEMBER(DevName)});
  if constexpr (requires { &Body::SwitchSettings; }) card.with({ORV_MEMBER(SwitchSettings)});
  // Only the first coefficient is tested for, so the two must come as a pair: a struct with
  // `DevPolyCoef0` alone would not compile.
  if constexpr (requires { &Body::DevPolyCoef0; }) card.with({ORV_MEMBER(DevPolyCoef0), ORV_MEMBER(DevPolyCoef1)});
  if constexpr (requires { &Body::Channels; }) card.with({ORV_MEMBER(Channels)});

  initial<Body>(card).ErrorSoftLimit = kSoftLimit;
  initial<Body>(card).ErrorHardLimit = kHardLimit;
  return card;
}

// The caller states the number of channels; it is not derived from the `Channels` array, which
// `define_card` lists only for structs that have one. The two have to be kept in step by hand.
template <class Body>
ClassDefinition& define_channel_card(Classes& classes, UnitClass unit, orv_tUInt16 channels) {
  ClassDefinition& card = define_card<Body>(classes, unit).with({ORV_MEMBER(MaxNoOfChannels)});
  initial<Body>(card).MaxNoOfChannels = channels;
  return card;
}

// The 32 channels are split over two words of 16, hence the paired masks. Both conversion masks
// start at 0xFFFF, which selects every channel, while the inversion masks stay at zero, so no
// input starts inverted.
template <class Body>
void define_digital_input_card(Classes& classes, UnitClass unit) {
  define_channel_card<Body>(classes, unit, 32)
      .with({ORV_MASK(ConvMask1), ORV_MASK(ConvMask2), ORV_MASK(InvMask1), ORV_MASK(InvMask2)})
      .initially(&Body::ConvMask1, kWholeWord)
      .initially(&Body::ConvMask2, kWholeWord);
}

// Leaves out the test values and fixed output values, because the two output cards describe them
// differently: `Do_RSGE58` as plain members and `Ixar_Do` as masks. The test masks start at zero.
template <class Body>
ClassDefinition& define_digital_output_card(Classes& classes, UnitClass unit) {
  return define_channel_card<Body>(classes, unit, 32)
      .with({ORV_MASK(InvMask1), ORV_MASK(InvMask2), ORV_MASK(TestMask1), ORV_MASK(TestMask2)});
}

// Built on `define_card`, not on `define_channel_card`, because a counter card gives its size in
// `MaxNoOfCounters` and has a single conversion mask.
template <class Body>
ClassDefinition& define_counter_card(Classes& classes, UnitClass unit) {
  ClassDefinition& card = define_card<Body>(classes, unit);
  card.with({ORV_MASK(ConvMask), ORV_MEMBER(MaxNoOfCounters), ORV_BOOLEAN(COAbsFlag),
             ORV_MEMBER(NoOfBits).as(orv_eType_Enum), ORV_BOOLEAN(COWrFlag), ORV_MEMBER(MulCount).as(orv_eType_Enum),
             ORV_MEMBER(DivCount).as(orv_eType_Enum), ORV_BOOLEAN(CopWrRough), ORV_BOOLEAN(CopWrFine),
             ORV_BOOLEAN(LoadWrReg), ORV_BOOLEAN(LengthMeasurement), ORV_BOOLEAN(SpeedMeasurement),
             ORV_MEMBER(SyncRawValue)});

  Body& body = initial<Body>(card);
  body.MaxNoOfCounters = orv_cIxarCounters;
  // Sets one bit for each counter: with 4 counters, (1 << 4) - 1 is 15, binary 1111. The number of
  // counters must stay below 32, the width of the shifted value.
  body.ConvMask = (1U << orv_cIxarCounters) - 1;
  // `COAbsFlag` and `NoOfBits` are arrays with an entry for each counter, so every entry is set,
  // not just the first.
  std::ranges::fill(body.COAbsFlag, 1);
  std::ranges::fill(body.NoOfBits, 16);
  return card;
}

// `Rack_IXAR` needs nothing beyond the unit attributes. The remote rack adds its address, ports
// and packet counts. Neither goes through `define_card`, so they get no error limits.
void define_racks(Classes& classes) {
  define_unit<orv_sClass_Rack_IXAR>(classes, {"Rack_IXAR", orv_eClass_Rack_IXAR, orv_gRack_IXAR_IoMethods});

  using Body = orv_sClass_Ixar_RemoteRack;
  define_unit<Body>(classes, {"Ixar_RemoteRack", orv_eClass_Ixar_RemoteRack, orv_gIxar_RemoteRack_IoMethods})
      .with({ORV_MEMBER(Address), ORV_MEMBER(LocalPort), ORV_MEMBER(RemotePort), ORV_MEMBER(StallAction),
             ORV_STATUS(Status), ORV_MEMBER(RX_packets), ORV_MEMBER(TX_packets)});
}

// The cards differ only in struct, identity, methods and number of channels. Input cards have 32
// channels, while the output cards have 4, 8 and 16.
void define_analog_cards(Classes& classes) {
  define_channel_card<orv_sClass_Ai_KN58mX>(classes, {"Ai_KN58mX", orv_eClass_Ai_KN58mX, orv_gAi_KN58mX_IoMethods}, 32);
  define_channel_card<orv_sClass_Ai_RSKN58>(classes, {"Ai_RSKN58", orv_eClass_Ai_RSKN58, orv_gAi_RSKN58_IoMethods}, 32);
  define_channel_card<orv_sClass_Ixar_AimX>(classes, {"Ixar_AimX", orv_eClass_Ixar_AimX, orv_gIxar_AimX_IoMethods}, 32);
  define_channel_card<orv_sClass_Ao_RSKT6>(classes, {"Ao_RSKT6", orv_eClass_Ao_RSKT6, orv_gAo_RSKT6_IoMethods}, 4);
  define_channel_card<orv_sClass_Ao_KT7mX>(classes, {"Ao_KT7mX", orv_eClass_Ao_KT7mX, orv_gAo_KT7mX_IoMethods}, 8);
  define_channel_card<orv_sClass_Ixar_AomX>(classes, {"Ixar_AomX", orv_eClass_Ixar_AomX, orv_gIxar_AomX_IoMethods}, 16);
}

void define_digital_cards(Classes& classes) {
  define_digital_input_card<orv_sClass_Di_GFY7>(classes, {"Di_GFY7", orv_eClass_Di_GFY7, orv_gDi_GFY7_IoMethods});
  define_digital_input_card<orv_sClass_Ixar_Di>(classes, {"Ixar_Di", orv_eClass_Ixar_Di, orv_gIxar_Di_IoMethods});
  {
    using Body = orv_sClass_Do_RSGE58;
    define_digital_output_card<Body>(classes, {"Do_RSGE58", orv_eClass_Do_RSGE58, orv_gDo_RSGE58_IoMethods})
        .with({ORV_MEMBER(TestValue1), ORV_MEMBER(TestValue2), ORV_MEMBER(FixedOutValue1), ORV_MEMBER(FixedOutValue2)});
  }
  {
    using Body = orv_sClass_Ixar_Do;
    define_digital_output_card<Body>(classes, {"Ixar_Do", orv_eClass_Ixar_Do, orv_gIxar_Do_IoMethods})
        .with({ORV_MASK(TestValue1), ORV_MASK(TestValue2), ORV_MASK(FixedOutValue1), ORV_MASK(FixedOutValue2)});
  }
}

// The first two cards are fully described by the template. `Ixar_Co` also lists its four channels
// one by one, as separate members and not as a `Channels` array.
void define_counter_cards(Classes& classes) {
  define_counter_card<orv_sClass_Co_GL57WE>(classes, {"Co_GL57WE", orv_eClass_Co_GL57WE, orv_gCo_GL57WE_IoMethods});
  define_counter_card<orv_sClass_Co_ZE6mX>(classes, {"Co_ZE6mX", orv_eClass_Co_ZE6mX, orv_gCo_ZE6mX_IoMethods});

  using Body = orv_sClass_Ixar_Co;
  define_counter_card<Body>(classes, {"Ixar_Co", orv_eClass_Ixar_Co, orv_gIxar_Co_IoMethods})
      .with({ORV_MEMBER(Ch1), ORV_MEMBER(Ch2), ORV_MEMBER(Ch3), ORV_MEMBER(Ch4)});
}

// Has a channel count for each kind of signal in place of one `MaxNoOfChannels`, so it builds on
// `define_card`. The counts set here come from the bounds of the channel arrays and follow them if
// an array is resized. The members must stay true arrays, as `std::extent_v` gives 0 for any other
// type.
void define_multi_io_card(Classes& classes) {
  using Body = orv_sClass_Ixar_MIOmX;
  define_card<Body>(classes, {"Ixar_MIOmX", orv_eClass_Ixar_MIOmX, orv_gIxar_MIOmX_IoMethods})
      .with({ORV_MEMBER(MaxNoOfAiChannels), ORV_MEMBER(MaxNoOfAoChannels), ORV_MEMBER(MaxNoOfDiChannels),
             ORV_MEMBER(MaxNoOfDoChannels), ORV_MEMBER(AiChannels), ORV_MEMBER(AoChannels), ORV_MEMBER(DoChannels),
             ORV_MASK(DiConvMask), ORV_MASK(DiInvMask), ORV_MASK(DoInvMask), ORV_MASK(DoTestMask),
             ORV_MASK(DoTestValue), ORV_MASK(DoFixedOutValue)})
      .initially(&Body::MaxNoOfAiChannels, std::extent_v<decltype(Body::AiChannels)>)
      .initially(&Body::MaxNoOfAoChannels, std::extent_v<decltype(Body::AoChannels)>)
      .initially(&Body::MaxNoOfDoChannels, std::extent_v<decltype(Body::DoChannels)>);
}

void define_pid_card(Classes& classes) {
  using Body = orv_sClass_Ixar_PIDmX;
  define_card<Body>(classes, {"Ixar_PIDmX", orv_eClass_Ixar_PIDmX, orv_gIxar_PIDmX_IoMethods})
      .with({ORV_MEMBER(PidXCon)});
}

// Neither a rack nor a card: it is defined without `define_unit`, so it has no `Process`, no
// `ThreadObject`, no method table and no error limits. All its values start at zero, gains and
// ranges included, and have to be set before the loop can do useful work. The separate `with`
// calls merely group the attributes, such as those for bias, analog output or position.
void define_pid_loop(Classes& classes) {
  using Body = orv_sClass_PidX;
  classes.define<Body>("PidX", orv_eClass_PidX)
      .with({ORV_MEMBER(SetVal), ORV_MEMBER(Bias), ORV_MEMBER(ForcVal), ORV_MEMBER(Force), ORV_MEMBER(IntOff)})
      .with({ORV_MEMBER(PidAlg).as(orv_eType_Enum), ORV_MEMBER(Inverse), ORV_MEMBER(PidGain), ORV_MEMBER(IntTime),
             ORV_MEMBER(DerTime), ORV_MEMBER(DerGain), ORV_MEMBER(MinOut), ORV_MEMBER(MaxOut), ORV_MEMBER(EndHys)})
      .with({ORV_MEMBER(ProcMax), ORV_MEMBER(ProcMin), ORV_MEMBER(ProcFiltTime), ORV_MEMBER(ProcRawMax),
             ORV_MEMBER(ProcRawMin)})
      .with({ORV_MEMBER(BiasGain), ORV_BOOLEAN(UseDynBias), ORV_MEMBER(BiasMax), ORV_MEMBER(BiasMin),
             ORV_MEMBER(BiasFiltTime), ORV_MEMBER(BiasRawMax), ORV_MEMBER(BiasRawMin)})
      .with({ORV_BOOLEAN(UseAo), ORV_MEMBER(AoMax), ORV_MEMBER(AoMin), ORV_MEMBER(AoRawMax), ORV_MEMBER(AoRawMin)})
      .with({ORV_BOOLEAN(UsePos3p), ORV_MEMBER(PosMax), ORV_MEMBER(PosMin), ORV_MEMBER(PosFiltTime),
             ORV_MEMBER(PosRawMax), ORV_MEMBER(PosRawMin), ORV_MEMBER(ErrSta), ORV_MEMBER(ErrSto),
             ORV_MEMBER(Pos3pGain)})
      .with(
          {ORV_BOOLEAN(UseInc3p), ORV_MEMBER(Inc3pGain), ORV_MEMBER(MinTim), ORV_MEMBER(MaxTim), ORV_MEMBER(MaxInteg)})
      .with({ORV_MEMBER(PosVal), ORV_MEMBER(ProcVal), ORV_MEMBER(OutVal), ORV_MEMBER(ControlDiff), ORV_MEMBER(EndMax),
             ORV_MEMBER(EndMin), ORV_MEMBER(Pid1mXCon)});
}

}  // namespace

// The order is free as far as these functions go, since none reads what another has defined.
void define_ixar_classes(Classes& classes) {
  define_racks(classes);
  define_analog_cards(classes);
  define_digital_cards(classes);
  define_counter_cards(classes);
  define_multi_io_card(classes);
  define_pid_card(classes);
  define_pid_loop(classes);
}

}  // namespace standin
