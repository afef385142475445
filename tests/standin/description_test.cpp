/*
 * Builds small plants in code and checks two sides of a description: what it refuses, with the
 * exact text of the error, and what a node loaded from it holds. The two tables run each wrong
 * line against a fresh description, so one case cannot disturb the next. The later tests use the
 * fixture's `plant` and `node`: they describe first, then call load() or start(), and read values
 * back from the running database. The order matters, since a loaded node holds the description,
 * and additions are refused while it does.
 */
#include "standin/description.h"

#include <functional>
#include <string>

#include <gmock/gmock.h>

#include "access/names.h"
#include "tests/support/node_test.h"

namespace {

using standin::Description;
using testing::StrEq;
using testing::ThrowsMessage;

struct Valve {
  orv_tString40 Tag;
  orv_sClass_Di Ends[2];
  orv_tBoolean Open;
};

/// A digital input of the plant's own.
struct Switch {
  orv_sClass_Di Super;
  orv_tUInt32 Bounces;
};

// ORV_MEMBER looks the member up in whatever type is called Body here, so the alias must name the
// record being defined.
void define_switch(Description& plant) {
  using Body = Switch;
  plant.classes.define<Body>("Switch", 0x30018).with({ORV_MEMBER(Super), ORV_MEMBER(Bounces)});
}

void define_valve(Description& plant) {
  using Body = Valve;
  plant.classes.define<Body>("Valve", 0x30008).with({ORV_BOOLEAN(Open), ORV_MEMBER(Tag), ORV_MEMBER(Ends)});
}

/// "Tank" and seven segments of 31 characters below it: 228 characters.
std::string long_parent() {
  std::string path = "Tank";
  // 'H' is the end, not a segment: A to G give 7 segments of 32 characters with their hyphen, and
  // 4 + 7 * 32 = 228.
  for (char letter = 'A'; letter != 'H'; ++letter) path += "-" + std::string(31, letter);
  return path;
}

/// Adds the parents of `long_parent` below "Tank" in `volume`.
void add_long_parent(Description& plant, const std::string& volume = {}) {
  const std::string path = long_parent();
  // Searching from 5 skips the hyphen at index 4, right after "Tank", which the caller has already
  // added. The next one is at 36, so the first object is "Tank-" and 31 A's, and the loop adds six
  // parents. The volume is put in front only afterwards, so it does not shift these positions.
  for (std::size_t end = path.find('-', 5); end != std::string::npos; end = path.find('-', end + 1))
    plant.add<orv_sPlantHier>(volume + path.substr(0, end));
  plant.add<orv_sPlantHier>(volume + path);
}

TEST(Description, NamesTheObjectOfAWrongLine) {
  // Each line runs on a plant to which only Tank was added, with object index 7. That is why
  // "TANK" and "PLANT:tank" clash, names being compared without regard to case, and why index 7 is
  // taken for Level.
  const struct {
    std::function<void(Description&)> line;
    std::string message;
  } cases[] = {
      {[](Description& d) { d.add<orv_sClass_Ai>("Tnak-Level"); }, "Tnak-Level: its parent is not described"},
      {[](Description& d) { d.add<orv_sClass_Ai>("TANK"); }, "TANK: the name is taken"},
      {[](Description& d) { d.add<Valve>("Tank-Inlet"); }, "Tank-Inlet: its class has no definition"},
      {[](Description& d) { d.add<orv_sClass_Ai>("Tank-A.B"); }, "Tank-A.B: not a valid object name"},
      {[](Description& d) { d.add<orv_sClass_Ai>("Tank-"); }, "Tank-: not a valid object name"},
      {[](Description& d) { d.add<orv_sClass_Ai>("Far:Level"); }, "Far:Level: its volume is not described"},
      {[](Description& d) { d.add<orv_sClass_Ai>("PLANT:tank"); }, "PLANT:tank: the name is taken"},
      {[](Description& d) { d.add_volume("Other", 0x00010203, orv_eClass_RootVolume); },
       "Other: a volume of a node's own is a SubVolume, a SharedVolume or a DynamicVolume"},
      {[](Description& d) { d.add<orv_sClass_Ai>("Level", {.oix = 7}); }, "Level: its object index is taken"},
      {[](Description& d) {
         const auto level = d.add<orv_sClass_Ai>("Tank-Level");
         // The reference is to a member of Tank-Spare's record, so it cannot be a part of
         // Tank-Level.
         level.part(d.add<orv_sClass_Ai>("Tank-Spare")->SigChanCon);
       },
       "Tank-Level: the part lies outside the object's body"},
      {[](Description& d) { d.add<orv_sClass_Ai>("orvNode-A"); }, "orvNode-A: its parent is an alias or mount"},
      {[](Description& d) {
         std::string path = "Tank";
         // Tank and 19 times "-L" make 20 segments, which are still accepted; "-Level" would be
         // the 21st.
         for (int level = 2; level <= 20; ++level) d.add<orv_sPlantHier>(path += "-L");
         d.add<orv_sClass_Ai>(path + "-Level");
       },
       "Tank-L-L-L-L-L-L-L-L-L-L-L-L-L-L-L-L-L-L-L-Level: a name has 20 segments at most, and no name would reach it"},
      {[](Description& d) {
         add_long_parent(d);
         // 228 + 1 + 27 = 256 characters, one more than a name may have.
         d.add<orv_sClass_Ai>(long_parent() + "-" + std::string(27, 'Z'));
       },
       long_parent() + "-" + std::string(27, 'Z') + ": a name has 255 characters at most, and no name would reach it"},
      {[](Description& d) {
         d.add_volume("Sub", 0x00010203, orv_eClass_SubVolume);
         d.add<orv_sPlantHier>("Sub:Tank");
         add_long_parent(d, "Sub:");
         // The volume counts too: 4 + 228 + 1 + 23 = 256. Without "Sub:" the name would have 252
         // and fit.
         d.add<orv_sClass_Ai>("Sub:" + long_parent() + "-" + std::string(23, 'Z'));
       },
       "Sub:" + long_parent() + "-" + std::string(23, 'Z') +
           ": a name has 255 characters at most, and no name would reach it"},
      {[](Description& d) { d.add<orv_sClass_CycleSup>("Tank-Watchdog"); },
       "Tank-Watchdog: a CycleSup supervises the PlcThread that it lies below, and its parent is not one"},
      {[](Description& d) { d.add<orv_sClass_CycleSup>("Watchdog"); },
       "Watchdog: a CycleSup supervises the PlcThread that it lies below, and its parent is not one"},
      {[](Description& d) {
         d.add_alias("Other", {99, d.nid()});
       },
       "Other: the object it stands for is not described"},
      {[](Description& d) { d.add_dynamic_mount("Batch", "Dyn:" + std::string(252, 'B')); },
       "Batch: the name that it mounts is longer than a name can be"},
      {[](Description& d) {
         const auto channel = d.add<orv_sClass_ChanDo>("Tank-Ch0");
         d.connect(d.add<orv_sClass_Do>("Tank-Pump"), channel);
         // A channel takes one signal. The error names the signal that came second and the one
         // that holds the channel.
         d.connect(d.add<orv_sClass_Po>("Tank-Spare"), channel);
       },
       "Tank-Spare: its channel is connected to Tank-Pump already"},
      {[](Description& d) {
         const auto level = d.add<orv_sClass_Ai>("Tank-Level");
         d.connect(level, d.add<orv_sClass_ChanAi>("Tank-Ch0"));
         d.connect(level, d.add<orv_sClass_ChanAi>("Tank-Ch1"));
       },
       "Tank-Level: it is connected to Tank-Ch0 already"},
      {[](Description& d) { d.connect(d.add<orv_sClass_Ai>("Tank-Level"), d.add<orv_sClass_ChanAo>("Tank-Ch0")); },
       "Tank-Level: signals of class Ai connect to channels of class ChanAi or ChanAit, not ChanAo"},
      {[](Description& d) { d.classes.define<Valve>("Valve", 0x30008).method("IoCardread"); },
       "Valve: IoCardread is no action of an agent, a rack or a card"},
      {[](Description& d) { d.classes.define<Valve>("Valve", 0x30008).method("IoCardReadAll"); },
       "Valve: IoCardReadAll is no action of an agent, a rack or a card"},
      {[](Description& d) { d.classes.define<Valve>("Valve", 0x30008).method("IoRackInit").method("Read"); },
       "Valve: Read is no action of an agent, a rack or a card"},
      {[](Description& d) {
         define_valve(d);
         const auto valve = d.add<Valve>("Tank-Inlet");
         // The part is checked as a Di, the class of the member, while the message names the
         // object around it.
         d.connect(valve.part(valve->Ends[0]), d.add<orv_sClass_ChanDo>("Tank-Ch0"));
       },
       "Tank-Inlet: signals of class Di connect to channels of class ChanDi or ChanD, not ChanDo"},
      {[](Description& d) {
         define_switch(d);
         // Switch is not Di itself, but its Super is one, so it is held to the channels of a Di.
         d.connect(d.add<Switch>("Tank-Switch"), d.add<orv_sClass_ChanAi>("Tank-Ch0"));
       },
       "Tank-Switch: signals of class Switch connect to channels of class ChanDi or ChanD, not ChanAi"},
  };
  for (const auto& c : cases) {
    // A new plant for each case, as a refused line may have added objects before it failed.
    Description plant;
    plant.add<orv_sPlantHier>("Tank", {.oix = 7});
    EXPECT_THAT([&] { c.line(plant); }, ThrowsMessage<standin::DescriptionError>(StrEq(c.message)));
  }
}

struct Flag {
  orv_tBoolean Open;
};

// Code is at byte 0, Mode at 1, Spare at 2 and Word at 4, 8 bytes in all without padding. The
// cases below count on these offsets.
struct Packed {
  orv_tUInt8 Code;
  enum class Mode : orv_tUInt8 { kOff, kOn } Mode;
  orv_tUInt16 Spare;
  orv_tUInt32 Word;
};

constexpr orv_tCid kPackedClass = 0x30010;

standin::ClassDefinition& define_packed(standin::Classes& classes) {
  using Body = Packed;
  // Word alone is defined, which leaves bytes 0 to 3 free for the attributes that the cases add.
  return classes.define<Body>("Packed", kPackedClass).with({ORV_MEMBER(Word)});
}

TEST(ClassDefinition, RefusesWhatTheDatabaseWouldMisreadOrCouldNotHold) {
  using standin::Attribute;
  constexpr orv_tTid kMode = orv::make_tid(3, 1, 1);
  // Besides sizes and offsets, the cases cover names that differ only in case, which count as
  // equal: WORD and Word, AI and Ai, OFF and Off. Low is refused since its bytes 6 and 7 lie
  // inside Word, which has 4 to 7.
  const struct {
    std::function<void(standin::Classes&)> line;
    const char* message;
  } cases[] = {
      {[](standin::Classes& c) {
         using Body = Packed;
         define_packed(c).with({ORV_BOOLEAN(Code)});
       },
       "Packed.Code: its member has 1 bytes, and its type takes 4"},
      {[](standin::Classes& c) {
         using Body = Packed;
         define_packed(c).with({ORV_MEMBER(Mode)});
       },
       "Packed.Mode: its member has 1 bytes, and its type takes 4"},
      {[](standin::Classes& c) { define_packed(c).with({Attribute::of<orv_tUInt16>("Low", 6)}); },
       "Packed.Low: it overlaps Packed.Word"},
      {[](standin::Classes& c) { define_packed(c).with({Attribute::of<orv_tUInt32>("WORD", 4)}); },
       "Packed.WORD: the attribute is defined twice"},
      {[](standin::Classes& c) {
         using Body = Valve;  // Not the record that the class was defined with.
         // Body is Valve here, so Tag brings its offset 0 and its 40 bytes to a class whose body
         // is Flag's 4.
         c.define<Flag>("Flag", 0x30008).with({ORV_MEMBER(Tag)});
       },
       "Flag.Tag: it ends at byte 40, beyond the body of class Flag, which has 4"},
      {[](standin::Classes& c) { c.define<Flag>("Flag", 0x30008).initially(&Packed::Word, 1); },
       "Flag: its body has 4 bytes, fewer than its record's 8"},
      {[](standin::Classes& c) { define_packed(c).method("IoCardRead").method("IoCardRead"); },
       "Packed: IoCardRead is bound twice"},
      {[](standin::Classes& c) { c.define<Flag>("Flag", 0x30009); }, "Flag: not a valid class identity"},
      {[](standin::Classes& c) { c.define<Flag>("Flag", 0x38008); }, "Flag: not a valid class identity"},
      {[](standin::Classes& c) { c.define<Flag>("Flag", 0x8); }, "Flag: not a valid class identity"},
      {[](standin::Classes& c) { c.define<Flag>("Fl ag", 0x30008); }, "Fl ag: not a valid class name"},
      {[](standin::Classes& c) { c.define<Flag>("AI", 0x30008); }, "AI: its name is that of class Ai"},
      {[](standin::Classes& c) {
         c.define_type({"Mode", kMode, orv_eType_Enum, {{"Off", 0}, {"OFF", 1}}});
       },
       "Mode.OFF: the value is defined twice"},
      {[](standin::Classes& c) {
         c.define_type({"Mode", orv_eType_Int32, orv_eType_Enum, {}});
       },
       "Mode: not a valid type identity, or that of a base type"},
      {[](standin::Classes& c) {
         c.define_type({"Mode", kMode, orv_eType_Int32, {}});
       },
       "Mode: a defined type is an enumeration or a mask"},
      {[](standin::Classes& c) {
         c.define_type({"Mode", kMode, orv_eType_Enum, {}});
         c.define_type({"State", kMode, orv_eType_Enum, {}});
       },
       "State: its identity is that of Mode"},
  };
  for (const auto& c : cases) {
    Description plant;
    EXPECT_THAT([&] { c.line(plant.classes); }, ThrowsMessage<standin::DescriptionError>(StrEq(c.message)));
  }
}

using StandinNode = test::NodeTest;

TEST_F(StandinNode, LoadsWhatIsDescribedAndConnectsEmbeddedSignals) {
  define_valve(plant);
  const auto valve = plant.add<Valve>("Inlet");
  const auto channel = plant.add<orv_sClass_ChanDi>("Node-Closed");
  valve->Open = 1;
  plant.connect(valve.part(valve->Ends[1]), channel);

  start();

  EXPECT_EQ(get<orv_tBoolean>("Inlet.Open"), 1U);
  // Both ends count, though just the second is connected; they are numbered in the order of the
  // array, so Ends[1] has index 1.
  EXPECT_EQ(io_handler->DiCount, 2U);
  EXPECT_EQ(valve->Ends[1].ValueIndex, 1U);
  EXPECT_EQ(channel->SigChanCon.Objid, valve.oid());
  // Both ends share the valve's identity, so the offset is what tells them apart.
  EXPECT_EQ(channel->SigChanCon.Offset, offsetof(Valve, Ends[1]));
}

TEST_F(StandinNode, FindsAnObjectWhoseNameIsAsLongAsANameCanBe) {
  plant.add<orv_sPlantHier>("Tank");
  add_long_parent(plant);
  // 228 + 1 + 26 = 255, one fewer than the name that is refused above.
  const std::string name = long_parent() + "-" + std::string(26, 'Z');
  ASSERT_EQ(name.size(), 255U);
  const auto level = plant.add<orv_sClass_Av>(name);
  load();

  orv_tOid found{};
  EXPECT_TRUE(orv::ok(gdh_NameToObjid(name.c_str(), &found)));
  EXPECT_EQ(found, level.oid());
}

TEST_F(StandinNode, GivesARecordOfAnotherClassABodyThatHoldsIt) {
  // The object is a Dv by class, but its record is the longer Ai, and the body has to be sized by
  // the record.
  const auto level = plant.add<orv_sClass_Ai>("Level", {.cid = orv_eClass_Dv});
  level->FilterAttribute[0] = 2;  // Beyond the body of a Dv.
  start();

  orv_tUInt32 size = 0;
  ASSERT_TRUE(orv::ok(gdh_GetObjectSize(level.oid(), &size)));
  EXPECT_EQ(size, sizeof(orv_sClass_Ai));
  EXPECT_EQ(level->FilterAttribute[0], 2);
}

TEST_F(StandinNode, LeavesNothingBehind) {
  start();
  node.reset();

  EXPECT_TRUE(std::filesystem::is_empty(directory()));
}

TEST_F(StandinNode, HoldsItsDescriptionAloneAndThenGivesItBack) {
  const auto level = plant.add<orv_sClass_Av>("Level");
  level->InitialValue = 3;
  const auto input = plant.add<orv_sClass_Di>("Input");
  const auto channel = plant.add<orv_sClass_ChanDi>("Node-Ch0");
  load();
  // After load() the same pointer reaches the database, so 5 goes there, and the description keeps
  // its 3.
  level->InitialValue = 5;

  EXPECT_THAT(
      [&] { plant.add<orv_sClass_Av>("Late"); },
      ThrowsMessage<standin::DescriptionError>(StrEq("Late: the node is loaded already, and would not hold it")));
  EXPECT_THAT(
      [&] { plant.connect(input, channel); },
      ThrowsMessage<standin::DescriptionError>(StrEq("Input: the node is loaded already, and would not hold it")));
  EXPECT_THAT([&] { standin::Node second(plant); },
              ThrowsMessage<standin::DescriptionError>(StrEq("Plant: another node holds it already")));
  EXPECT_EQ(get<float>("Level.InitialValue"), 5);

  node.reset();
  EXPECT_EQ(level->InitialValue, 3);  // The description's, no longer the database that has gone.
  // A description can be loaded again once its node is gone, and starts from its own values.
  load();
  EXPECT_EQ(get<float>("Level.InitialValue"), 3);
}

TEST_F(StandinNode, RefusesAVolumeNamedAsAClassVolumeAndLeavesNothingBehind) {
  plant.add_volume("ORVB", 0x00010155, orv_eClass_DynamicVolume);

  // The names differ in case alone. The refusal comes during load(), so whatever was made until
  // then must be gone as well.
  EXPECT_THAT([&] { load(); },
              ThrowsMessage<standin::DescriptionError>(StrEq("ORVB: its name is that of class volume orvb")));
  EXPECT_TRUE(std::filesystem::is_empty(directory()));
}

}  // namespace
