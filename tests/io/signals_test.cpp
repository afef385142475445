/*
 * Checks how start-up gives signals their places in the value area of their kind and links them
 * with their channels in both directions. A test first builds a plant of signals and channels,
 * then starts it, since the areas must exist before `area` can find them, and compares indexes,
 * references, counts and the log. Some tests repeat the initialization by hand on altered state.
 * The fixture's own classes add block signals and a component that reaches its channel through
 * `IoConnect`.
 */
#include "io/signals.h"

#include <gmock/gmock.h>

#include "classes/areas.h"
#include "tests/support/io_test.h"

namespace test {
namespace {

using orv::Area;
using testing::ElementsAre;

using Shorts = orv::BlockSignal<orv_sClass_Bi, orv_tInt16, 3>;
using OneInt = orv::BlockSignal<orv_sClass_Bi, orv_tInt32, 1>;
using Floats = orv::BlockSignal<orv_sClass_Bo, orv_tFloat32, 2>;

// `Spare` moves the channel away from offset 0, so a link that drops the offset inside the module
// shows up.
struct Module {
  orv_tUInt32 Spare;
  orv_sClass_ChanAi Speed;
};

// The status lies in the object around the module, where the search that starts from `Inner` has
// to find it.
struct Drive {
  orv_tStatus Status;
  Module Inner;
};

struct Motor {
  orv_sAttrRef IoConnect;
  orv_tRtdbRef IoStatus;
  orv_sClass_Ai Speed;
};

constexpr orv_tCid kModule = 0xfaf00020;

class Signals : public IoTest {
 protected:
  Signals() {
    plant.classes.define_block_signal<Shorts>("Shorts", 0xfaf00008);
    plant.classes.define_block_signal<OneInt>("OneInt", 0xfaf00010);
    plant.classes.define_block_signal<Floats>("Floats", 0xfaf00018);
    {
      using Body = Module;
      plant.classes.define<Body>("Module", kModule).with({ORV_MEMBER(Spare), ORV_MEMBER(Speed)});
    }
    {
      using Body = Drive;
      plant.classes.define<Body>("Drive", 0xfaf00028).with({ORV_STATUS(Status), ORV_MEMBER(Inner)});
    }
    {
      using Body = Motor;
      plant.classes.define<Body>("Motor", 0xfaf00030)
          .with({ORV_MEMBER(IoConnect), ORV_MEMBER(IoStatus).pointing_to<orv_tStatus>(), ORV_MEMBER(Speed)});
    }
  }

  template <class Element>
  static Element* area(Area which) {
    void* body = nullptr;
    standin::check(gdh_NameToPointer(orv::definition_of(which).name, &body), "area");
    return static_cast<Element*>(body);
  }

  static void* target_of(orv_tRtdbRef reference) { return gdh_TranslateRtdbPointer(reference); }
  // An initial-value area holds references to the signals' `InitialValue`, not copies of it; an
  // empty entry gives null.
  static void* init_entry(Area which, int index) { return target_of(area<orv_tRtdbRef>(which)[index]); }

  /// Adds two signals, and returns the check that the second has its places.
  template <class Signal>
  std::function<void()> add_two(const std::string& name, Area values, Area initial_values, int index = 1) {
    // Takes the place before, so a wrong step from one signal to the next shows in the second.
    plant.add<Signal>(name + "0");
    // The areas do not exist yet, so the checks wait in a closure that keeps its own copies of the
    // arguments and the signal handle.
    return [=, this, signal = plant.add<Signal>(name + "1")] {
      SCOPED_TRACE(name);
      EXPECT_EQ(signal->ValueIndex, index);
      // The sum counts elements, not bytes: index 1 in an area of `orv_tInt32` is 4 bytes in.
      EXPECT_EQ(target_of(signal->ActualValue), area<decltype(signal->InitialValue)>(values) + index);
      EXPECT_EQ(init_entry(initial_values, index), &signal->InitialValue);
      EXPECT_EQ(io_handler->*orv::definition_of(values).count, index + 1);
    };
  }

  // Every motor gets the same `SigChanCon`, which names the class `kModule` and an offset in it
  // instead of an object. Which module is meant follows from `IoConnect` alone.
  standin::Object<Motor> add_motor(const char* name, const orv_sAttrRef& io_object) {
    const auto motor = plant.add<Motor>(name);
    motor->IoConnect = io_object;
    motor->Speed.SigChanCon = {.Objid = {kModule, orv_cIoConnectVolume},
                               .Offset = offsetof(Module, Speed),
                               .Size = sizeof(orv_sClass_ChanAi),
                               .Flags = orv_mAttrRef_ObjectAttr};
    return motor;
  }
};

TEST_F(Signals, EveryKindGetsItsPlacesAndASecondRunKeepsThem) {
  const std::function<void()> checks[] = {
      add_two<orv_sClass_Di>("Di", Area::kDi, Area::kDiInit),
      add_two<orv_sClass_Do>("Do", Area::kDo, Area::kDoInit),
      add_two<orv_sClass_Ai>("Ai", Area::kAi, Area::kAiInit),
      add_two<orv_sClass_Ao>("Ao", Area::kAo, Area::kAoInit),
      add_two<orv_sClass_Ii>("Ii", Area::kIi, Area::kIiInit),
      add_two<orv_sClass_Io>("Io", Area::kIo, Area::kIoInit),
      add_two<orv_sClass_Dv>("Dv", Area::kDv, Area::kDvInit),
      add_two<orv_sClass_Av>("Av", Area::kAv, Area::kAvInit),
      add_two<orv_sClass_Iv>("Iv", Area::kIv, Area::kIvInit),
      add_two<orv_sClass_Sv>("Sv", Area::kSv, Area::kSvInit),
      add_two<orv_sClass_DTv>("DTv", Area::kDTv, Area::kDTvInit),
      add_two<orv_sClass_ATv>("ATv", Area::kATv, Area::kATvInit, 2),
  };
  // Takes place 0 of both counter areas, so `Counter` must land on 1 in each.
  plant.add<orv_sClass_Co>("Co0");
  const auto counter = add_point<CoPoint>("Counter");
  start();

  // The first pass checks what `start` did, the second what a repeated `io_init_signals` left.
  // Counts that had grown would mean that the run handed out new places after the old ones.
  for (int run = 0; run < 2; ++run) {
    for (const auto& check : checks) check();
    EXPECT_EQ(&counter.value(), area<orv_tInt32>(Area::kCo) + 1);
    EXPECT_EQ(&counter.absolute_value(), area<orv_tInt32>(Area::kCa) + 1);
    EXPECT_EQ(counter.channel->SigChanCon.Objid, counter.signal.oid());
    // Place 0 of the ATv area belongs to no signal, which is why the second ATv is expected at 2.
    EXPECT_EQ(init_entry(Area::kATvInit, 0), nullptr);
    EXPECT_FALSE(log.contains("E IO init"));

    // Puts a valid reference into the empty entry, so the null check in the next pass holds only
    // if the run clears it.
    area<orv_tRtdbRef>(Area::kATvInit)[0] = counter.signal->RawValue;
    ASSERT_EQ(io_init_signals(), IO__SUCCESS);
  }
}

// `Pulse` is created first but gets place 1, because Do signals are placed before Po signals in
// the area they share. A Po leaves its entry among the initial values null.
TEST_F(Signals, PulseOutputsFollowTheDigitalOutputs) {
  const auto pulse = add_point<Point<orv_sClass_Po, orv_sClass_ChanDo>>("Pulse");
  add_point<DoPoint>("Steady");
  start();

  EXPECT_EQ(&pulse.value(), area<orv_tBoolean>(Area::kDo) + 1);
  EXPECT_EQ(init_entry(Area::kDoInit, 1), nullptr);
  EXPECT_EQ(io_handler->DoCount, 2);
  EXPECT_EQ(pulse.channel->SigChanCon.Objid, pulse.signal.oid());
}

// `ValueIndex` is a byte offset here. Three 2-byte elements fill bytes 0 to 5, the next block
// starts at 8, and its 4 bytes bring `BiSize` to 12. `Wrong` and `Hollow` are refused and take no
// room.
TEST_F(Signals, BlocksStartAtMultiplesOfEightBytes) {
  const auto shorts = add_point<Point<Shorts, orv_sClass_ChanBi>>("Shorts");
  const auto wrong = add_point<Point<Shorts, orv_sClass_ChanBi>>("Wrong");
  const auto one = add_point<Point<OneInt, orv_sClass_ChanBi>>("One");
  const auto floats = add_point<Point<Floats, orv_sClass_ChanBo>>("Floats");
  // Three 2-byte elements need 6 bytes, so this size contradicts the class.
  wrong.signal->Super.Size = 5;
  // Has nothing but `Super`, so the initialization finds no value members in the class.
  struct Body {
    orv_sClass_Bo Super;
  };
  plant.classes.define<Body>("Hollow", 0xfaf00038).with({ORV_MEMBER(Super)});
  add_point<Point<Body, orv_sClass_ChanBo>>("Hollow");
  start();

  EXPECT_THAT(log.lines(), ElementsAre("E IO init: Signal size or type error 'Plant:Signal1'",
                                       "E IO init: Signal class structure error 'Plant:Signal4'"));
  EXPECT_EQ(std::tie(io_handler->BiCount, io_handler->BiSize, io_handler->BoCount, io_handler->BoSize),
            std::tuple(4, 12, 2, 8));
  EXPECT_EQ(one.signal->Super.ValueIndex, 8);
  const orv_tUInt64* sizes = area<orv_tUInt64>(Area::kBiInitSize);
  // An entry packs the byte offset into its upper half and the element size into its lower:
  // 0x8'0000'0004 is a 4-byte element at byte 8.
  EXPECT_THAT(std::vector(sizes, sizes + 4), ElementsAre(2, 0x2'0000'0002, 0x4'0000'0002, 0x8'0000'0004));
  EXPECT_EQ(target_of(shorts.signal->ActualValue[2]), area<char>(Area::kBi) + 4);
  EXPECT_EQ(init_entry(Area::kBiInit, 2), &shorts.signal->InitialValue[2]);
  EXPECT_EQ(floats.channel->SigChanCon.Objid, floats.signal.oid());
}

// The log follows the walk by class, Di, Do, Po and then Ai, not the order of creation.
TEST_F(Signals, WrongConnectionsAreLoggedAndTheWalkGoesOn) {
  // `plant.connect` would refuse Second, Misfit and Pulse, so their `SigChanCon` is written by hand.
  const auto first = add_point<DiPoint>("Shared");
  const auto second = plant.add<orv_sClass_Di>("Second");
  second->SigChanCon = first.channel.aref();
  plant.add<orv_sClass_Di>("Loose");
  plant.add<orv_sClass_Ai>("Misfit")->SigChanCon = first.channel.aref();
  const auto backwards = add_point<Point<orv_sClass_Do, orv_sClass_ChanD>>("Input");
  const auto output = plant.add<orv_sClass_ChanD>("Output");
  output->Type = orv_eDChanTypeEnum_Do;
  plant.add<orv_sClass_Po>("Pulse")->SigChanCon = output.aref();
  const auto abandoned = plant.add<orv_sClass_ChanAit>("Abandoned");
  // A back link left from before: no signal names this channel, so the walk must clear it.
  abandoned->SigChanCon = second.aref();
  start();

  EXPECT_THAT(log.lines(), ElementsAre("E IO init: Double signal connection 'Plant:Second' and 'Plant:Signal0'",
                                       "I IO init: Signal is not connected 'Plant:Loose'",
                                       "E IO init: ChanD type is not Do 'Plant:Signal1'",
                                       "E IO init: Signal SigChanCon error 'Plant:Pulse'",
                                       "E IO init: Signal SigChanCon error 'Plant:Misfit'"));
  // The later signal takes the channel over, although the double connection is logged.
  EXPECT_EQ(first.channel->SigChanCon.Objid, second.oid());
  EXPECT_EQ(backwards.channel->SigChanCon.Objid, backwards.signal.oid());
  EXPECT_EQ(abandoned->SigChanCon.Objid, orv_cNOid);
  // Signals with a bad connection or none still have places: Shared, Second and Loose.
  EXPECT_EQ(io_handler->DiCount, 3);
}

TEST_F(Signals, AComponentFindsItsChannelAndStatusThroughIoConnect) {
  const auto drive = plant.add<Drive>("Drive");
  const auto motor = add_motor("Motor", drive.part(drive->Inner).aref());
  const auto loose = add_motor("Loose", {});
  // Points at the whole drive instead of its module. The class is reported, yet the status is
  // still found.
  const auto mistaken = add_motor("Mistaken", drive.aref());
  const auto outside = plant.add<orv_sClass_Ai>("Outside");
  // A connection relative to a class, in a signal with no component around it, has no `IoConnect`
  // to resolve it. The result is `IO__NOTCONNECTED` below, without a line in the log.
  outside->SigChanCon = loose->Speed.SigChanCon;
  start();

  EXPECT_THAT(log.lines(), ElementsAre("I IO init: Object is not connected 'Plant:Loose.IoConnect'",
                                       "I IO init:  class of connected object 'Plant:Mistaken.IoConnect'"));
  EXPECT_EQ(drive->Inner.Speed.SigChanCon.Objid, motor.oid());
  EXPECT_EQ(drive->Inner.Speed.SigChanCon.Offset, offsetof(Motor, Speed));
  EXPECT_EQ(target_of(motor->IoStatus), &drive->Status);
  EXPECT_EQ(target_of(mistaken->IoStatus), &drive->Status);
  EXPECT_EQ(loose->IoStatus, 0);
  EXPECT_EQ(io_handler->AiCount, 4);
  EXPECT_EQ(io_replace_symbol(&outside->SigChanCon, &outside.aref()), IO__NOTCONNECTED);
}

TEST_F(Signals, AnAreaThatIsTooSmallIsRefused) {
  const auto values = {plant.add<orv_sClass_Av>("A"), plant.add<orv_sClass_Av>("B"), plant.add<orv_sClass_Av>("C")};
  const auto block = plant.add<Shorts>("Block");
  load();
  EXPECT_TRUE(orv::failed(io_init_signals())) << "without areas";

  orv_sClass_IOHandler counts = standin::count_signals();
  // Room for two of the three Av signals, and for 4 of the block's 6 bytes.
  counts.AvCount = 2;
  counts.BiSize = 4;
  standin::create_areas(counts);
  EXPECT_EQ(io_init_signals(), GDH__SIZE);
  EXPECT_TRUE(log.contains("E IO init: Area is too small 'orvNode-active-io-av'"));
  EXPECT_EQ(std::data(values)[2]->ActualValue, 0);

  // Called directly, so the result is that of the block signals and not of the Av area.
  EXPECT_EQ(io_init_bi_signals(&counts), GDH__SIZE);
  EXPECT_EQ(block->ActualValue[0], 0);
}

TEST_F(Signals, TheIoHandlerIsCreatedAndItsCycleTimesAreKeptSane) {
  start();
  EXPECT_EQ(get<float>("orvNode-IOHandler.CycleTimeBus"), 0.2F);

  io_handler->CycleTimeBus = 0.01F;
  io_handler->CycleTimeSerial = 0.3F;
  // The object exists already, so this call only corrects it: 0.01 becomes 0.02 and 0.3 becomes 1.
  // The float suffixes matter, as a float 0.02 does not equal the double 0.02.
  EXPECT_EQ(io_init_iohandler_object(), IO__SUCCESS);
  EXPECT_EQ(io_handler->CycleTimeBus, 0.02F);
  EXPECT_EQ(io_handler->CycleTimeSerial, 1.0F);
}

}  // namespace
}  // namespace test
