// Class records made from definitions, and the walks through a class's objects and instances.
#include "tests/db/database_test.h"

namespace orv::db {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

/// Loads the definition of one class by hand, into a class volume of its own.
class Definitions : public DatabaseTest {
 protected:
  static constexpr orv_tVid kVolume = 9;
  // The upper 16 bits hold the volume: 9 << 16 is 0x90000. Changing kVolume means changing this
  // too.
  static constexpr orv_tCid kClass = 0x90008;
  static constexpr orv_tOix kClassIndex = 0x80040000;
  // Bodies lie 0x8000 apart below their class, and an attribute's number goes into the low bits,
  // so the second attribute is 0x80048002.
  static constexpr orv_tOix kBodyIndex = 0x80048000;

  /// Begins a definition of 16 bytes that announces two attributes.
  void begin(co_eBO order) {
    co_mFormat format = 0;
    volume = gdb_LoadVolume(&sts, kVolume, "Own", orv_eClass_ClassVolume, kRoot, {},
                            gdb_mLoad_native | gdb_mLoad_loaded, co_SetFormat(&format, order, co_eFT_ieeeS));
    // Must be set before the first call of word(), which the definitions below use. The comparison
    // takes the machine running the test to be little-endian.
    swapped = order != co_eBO_little;
    add("Own", 0, 0, orv_eClass_ClassVolume, orv_uVolume{});
    add("Gauge", kClassIndex, 0, orv_eClass_ClassDef, orv_sClassDef{.Flags = word(0x1000), .NumOfObjBodies = word(1)});
    add("RtBody", kBodyIndex, kClassIndex, orv_eClass_ObjBodyDef,
        orv_sObjBodyDef{.NumOfParams = word(2), .Size = word(16)});
  }

  // The index is the caller's, while name and identity count up by themselves as A1, A2 and so on.
  // That lets a test write definitions whose indices do not fit their order.
  void add_attribute(orv_tUInt32 index, orv_tUInt32 offset, orv_mAdef flags = 0) {
    const orv_sParam param{
        {"", orv_eType{word(orv_eType_Int32)}, word(offset), word(4), word(flags), word(1), word(index)},
        word(orv_eType_Int32)};
    ++last_aix;
    add("A" + std::to_string(last_aix), kBodyIndex | last_aix, kBodyIndex, orv_eClass_Param, param);
  }

  template <class Body>
  gdb_sObject* add(const std::string& name, orv_tOix oix, orv_tOix parent, orv_tCid cid, const Body& body) {
    // The volume object has index 0 and no parent; anything else needs a parent that was added
    // earlier.
    const orv_tOid poid = oix == 0 ? orv_cNOid : orv_tOid{parent, kVolume};
    gdb_sObject* added = gdb_AddObject(&sts, name.c_str(), {oix, kVolume}, cid, sizeof body, poid, 0, orv_cNOid);
    // The body is written between the two passes, so that the second one finds it filled in.
    vol_LinkObject(&sts, volume, added, vol_mLink_firstPass);
    *body_at<Body>(added->u.n.body) = body;
    return vol_LinkObject(&sts, volume, added, vol_mLink_secondPass);
  }

  gdb_sClass* link() { return mvol_LinkClass(&sts, class_by_id(nullptr, kClass), 0); }

  // Swaps the value into the byte order of the volume being built. A word stored without it is, in
  // a big-endian volume, a wrong value on purpose.
  orv_tUInt32 word(orv_tUInt32 value) const { return swapped ? __builtin_bswap32(value) : value; }

  gdb_sVolume* volume = nullptr;
  bool swapped = false;
  orv_tAix last_aix = 0;
};

TEST_F(Definitions, ABigEndianVolumeIsDecodedAndItsClassKeepsItsObjects) {
  open();
  begin(co_eBO_big);
  add_attribute(0, 0);
  add_attribute(1, 8, orv_mAdef_pointer);
  // The count of 77 belongs to a second body and must not affect the two attributes expected
  // below.
  add("DevBody", kBodyIndex + 0x8000, kClassIndex, orv_eClass_ObjBodyDef, orv_sObjBodyDef{.NumOfParams = 77});
  const gdb_sObject* pattern = add("Template", 5, kClassIndex, kClass, orv_tTime{});
  const gdb_sObject* instance = add("Instance", 6, 0, kClass, orv_tTime{});

  const gdb_sClass* cp = link();
  // Has to end the test on failure, because the next line reads the second attribute.
  ASSERT_EQ(cp->acount, 2U);
  const gdb_sAttribute& pointer = attributes_of(*cp)[1];
  EXPECT_EQ(cp->size, 16U);
  // The definition says four bytes, but a pointer takes eight, so the last byte is 8 + 8 - 1 = 15.
  EXPECT_EQ(std::tuple(pointer.offs, pointer.moffset, pointer.aix, pointer.tid), std::tuple(8U, 15U, 2U, 0x18007U));
  EXPECT_EQ(body_at<orv_sClassDef>(cp->cbr)->Flags, 0x1000U);
  // Unlike Flags, this word keeps its foreign byte order: a big-endian 1 read here is 0x01000000.
  EXPECT_EQ(body_at<orv_sClassDef>(cp->cbr)->NumOfObjBodies, 0x01000000U);

  // The template under the class is an object of the class too, yet the walk starts at Instance,
  // and stepping on from the template finds no list to follow.
  EXPECT_EQ(mvol_ClassList(&sts, kClass, {}, mvol_eList_first), instance);
  EXPECT_EQ(mvol_ClassList(&sts, 0, pattern->g.oid, mvol_eList_next), nullptr);
  EXPECT_EQ(sts, GDH__NO_TYPE);

  orv_sAttrRef aref = cdh_ObjidToAref(pattern->g.oid);
  mvol_ClassListAttrRef(&sts, kClass, &aref, &aref, mvol_eList_next);
  EXPECT_EQ(sts, GDH__NO_TYPE);
}

TEST_F(Definitions, ABodyThatIsTooShortIsNotDecoded) {
  open();
  begin(co_eBO_big);
  // The body holds the ParInfo part without the rest of a Param. Size is written unswapped, so it
  // would read 0x04000000 had it been decoded.
  const gdb_sObject* cut = add("Cut", kBodyIndex | 1, kBodyIndex, orv_eClass_Param, orv_sParInfo{.Size = 4});
  EXPECT_FALSE(cut->u.n.flags & gdb_mNo_bodyDecoded);
  EXPECT_EQ(body_at<orv_sParInfo>(cut->u.n.body)->Size, 4U);
}

TEST_F(Definitions, ADefinitionThatContradictsItselfEndsTheProcess) {
  open();
  begin(co_eBO_little);
  // Linking runs in a child because a contradiction ends the process; the definition is then
  // altered for the next case.
  const auto expect_refusal = [&](const std::string& text) { expect_death([&] { link(); }, 1, text); };

  // One attribute where the body announces two.
  add_attribute(0, 8);
  expect_refusal("(count == cp->acount)");

  // The count now fits, but index 1000000 is not the next one after 0.
  add_attribute(1'000'000, 0);
  expect_refusal("(i == count)");

  orv_sParInfo& second = body_at<orv_sParam>(object("Own:Gauge-RtBody-A2").u.n.body)->Info;
  // The indices are right at last, but A2 lies at offset 0, before A1 at 8.
  second.ParamIndex = 1;
  expect_refusal("---   Class: Gauge, Attribute: A2\n");

  second.Offset = 12;
  // With A2 moved to 12 the first two agree, and a third attribute exceeds the announced two.
  add_attribute(2, 16);
  expect_refusal("(count == cp->acount)");

  // Multiplied by a record size divisible by eight, this count is a multiple of 2^32 and would
  // shrink to 0 in 32 bits. The call has to fail with a status instead of making a tiny array.
  body_at<orv_sObjBodyDef>(class_by_id(nullptr, kClass)->bbr)->NumOfParams = 0x20000000;
  EXPECT_EQ(link(), nullptr);
  EXPECT_EQ(sts, POOL__TOOBIG);
}

struct Lamp {
  orv_tInt64 On;
};

struct Panel {
  orv_tInt64 Number;
  Lamp Row[10];
};

// A Room holds 21 lamps: the door at 0 and ten in each panel. A panel is 88 bytes with its row at
// 8, so the rows begin at 8 + 8 = 16 and 8 + 88 + 8 = 104.
struct Room {
  Lamp Door;
  Panel Panels[2];
};

// Each disabling word fills the eight bytes right before the lamp it governs, which puts the lamps
// at 8 and 24.
struct Option {
  alignas(8) orv_tDisableAttr NoFirst;
  Lamp First;
  alignas(8) orv_tDisableAttr NoSecond;
  Lamp Second;
};

constexpr orv_tCid kLamp = 0x50008;
constexpr orv_tCid kPanel = 0x50010;
constexpr orv_tCid kRoom = 0x50018;
constexpr orv_tCid kOption = 0x50020;

class Instances : public DatabaseTest {
 protected:
  Instances() {
    {
      using Body = Lamp;
      plant.classes.define<Body>("Lamp", kLamp).with({ORV_MEMBER(On)});
    }
    {
      using Body = Panel;
      plant.classes.define<Body>("Panel", kPanel).with({ORV_MEMBER(Number), ORV_MEMBER(Row)});
    }
    {
      using Body = Room;
      plant.classes.define<Body>("Room", kRoom).with({ORV_MEMBER(Door), ORV_MEMBER(Panels)});
    }
    using Body = Option;
    plant.classes.define<Body>("Option", kOption)
        .with({ORV_MEMBER(NoFirst), ORV_MEMBER(First).flagged(orv_mAdef_disableattr), ORV_MEMBER(NoSecond),
               ORV_MEMBER(Second).flagged(orv_mAdef_disableattr)});
  }

  /// The instances of Lamp, an embedded one as its host's name, "+" and its offset.
  Names walk(mvol_eList first, mvol_eList next, orv_tOid host = {}) {
    Names found;
    orv_sAttrRef aref = cdh_ObjidToAref(host);
    // The same reference is input and output, so each step goes on from the previous result. The
    // loop stops at any other status, and the check after it tells the regular end from an error.
    for (mvol_ClassListAttrRef(&sts, kLamp, &aref, &aref, first); sts == MVOL__SUCCESS;
         mvol_ClassListAttrRef(&sts, kLamp, &aref, &aref, next)) {
      const bool embedded = aref.Flags == orv_mAttrRef_ObjectAttr;
      EXPECT_EQ(aref.Size, sizeof(Lamp));
      EXPECT_EQ(aref.Body, embedded ? kLamp : 0);
      found.push_back(object_by_id(nullptr, aref.Objid)->g.f.name.orig);
      if (embedded) found.back() += "+" + std::to_string(aref.Offset);
    }
    EXPECT_EQ(sts, GDH__NO_TYPE);
    return found;
  }
};

TEST_F(Instances, ComeByObjectThenHostClassThenHostThenOffset) {
  // The objects are added in an order that follows neither class nor name. Lamps come first, then
  // those in Rooms, whose class id is lower than Option's; within a class the hosts keep their
  // order of creation.
  plant.add<Option>("O1")->NoFirst = 1;
  plant.add<Option>("O2")->NoSecond = 1;
  plant.add<Room>("R2");
  plant.add<Room>("R1");
  plant.add<Lamp>("L2");
  plant.add<Lamp>("L1");
  open();

  Names expected{"L2", "L1"};
  for (const std::string room : {"R2+", "R1+"}) {
    expected.push_back(room + "0");
    for (const int row : {16, 104}) {
      for (int lamp = 0; lamp < 10; ++lamp) expected.push_back(room + std::to_string(row + 8 * lamp));
    }
  }
  expected.insert(expected.end(), {"O1+24", "O2+8"});
  EXPECT_THAT(walk(mvol_eList_first, mvol_eList_next), ElementsAreArray(expected));

  const auto inside = [&](const char* host) { return walk(mvol_eList_objectfirst, mvol_eList_objectnext, oid(host)); };
  EXPECT_EQ(inside("R2").size(), 21U);
  // The first step within a host returns the lamp at 8 although it is disabled; the steps after it
  // skip disabled ones, as O2 shows.
  EXPECT_THAT(inside("O1"), ElementsAre("O1+8", "O1+24"));
  EXPECT_THAT(inside("O2"), ElementsAre("O2+8"));
  EXPECT_THAT(inside("L1"), ElementsAre());
}

TEST_F(Instances, TheFirstMayBeEmbeddedAndIsSkippedIfDisabled) {
  plant.add<Option>("O")->NoFirst = 1;
  open();

  // There is no Lamp object here, so the very first step must go to the embedded ones and pass
  // over offset 8.
  EXPECT_THAT(walk(mvol_eList_first, mvol_eList_next), ElementsAre("O+24"));
}

TEST_F(Instances, BadStepsAreRefusedAndLeaveTheResultAlone) {
  open();
  const struct {
    orv_tCid cid;
    mvol_eList step;
    orv_tStatus of_objects, of_instances;
  } cases[] = {
      {kLamp, mvol_eList_first, GDH__NO_TYPE, GDH__NO_TYPE},  {kLamp, mvol_eList_last, GDH__NO_TYPE, GDH__NYI},
      {kLamp, mvol_eList_next, GDH__WEIRD, GDH__WEIRD},       {0, mvol_eList_first, GDH__WEIRD, GDH__WEIRD},
      {kLamp, mvol_eList_objectnext, GDH__WEIRD, GDH__WEIRD}, {8, mvol_eList_first, GDH__BADOBJTYPE, GDH__BADOBJTYPE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mvol_ClassList(&sts, c.cid, {}, c.step), nullptr);
    EXPECT_EQ(sts, c.of_objects) << &c - cases;

    // The 42 is a marker that shows whether a refused step wrote to the result.
    orv_sAttrRef result{.Offset = 42};
    mvol_ClassListAttrRef(&sts, c.cid, nullptr, &result, c.step);
    EXPECT_EQ(sts, c.of_instances) << &c - cases;
    EXPECT_EQ(result.Offset, 42U);
  }
}

TEST_F(Instances, ObjectsStepWithinTheirOwnListAndAliasesWithinTheirs) {
  const orv_tOid first = plant.add<Lamp>("L1").oid();
  const orv_tOid alias = plant.add_alias("Alias", first);
  const orv_tOid second = plant.add<Lamp>("L2").oid();
  open();
  // The class given is Room although the objects are Lamps: a step from an object follows that
  // object's own list.
  const auto step = [&](orv_tOid from, mvol_eList list) { return name_of(mvol_ClassList(&sts, kRoom, from, list)); };

  EXPECT_EQ(step(first, mvol_eList_next), "Plant:L2");
  EXPECT_EQ(sts, HASH__SUCCESS);
  EXPECT_EQ(step(second, mvol_eList_prev), "Plant:L1");
  EXPECT_EQ(step(first, mvol_eList_prev), "none");
  EXPECT_EQ(step(alias, mvol_eList_next), "none");
  EXPECT_EQ(sts, GDH__NO_TYPE);
}

TEST_F(Instances, ClassesAreFoundByNameAndLinkedToTheirAttributes) {
  open();
  for (const char* name : {"Nothing", "Class-Room", "Room.Door", "_O0.0.0.5:1-Room", "_C0.5:3"}) {
    EXPECT_EQ(mvol_NameToClass(&sts, name), nullptr) << name;
    EXPECT_EQ(sts, GDH__BADOBJTYPE) << name;
  }

  // Class names are found regardless of case.
  gdb_sClass* room = mvol_NameToClass(&sts, "room");
  ASSERT_EQ(room->cid, kRoom);
  room->hasSc = true;
  mvol_LinkSubClassToAttribute(&sts, room);
  EXPECT_EQ(record_at<gdb_sClass>(attributes_of(*room)[1].cr)->cid, kPanel);

  // The first attribute is Door, and 8 is no class, so linking ends the process.
  room->attr[0].tid = 8;
  expect_death([&] { mvol_LinkSubClassToAttribute(&sts, room); }, GDH__WEIRD, "No sub class");
}

TEST_F(Instances, AClassThatContainsItselfHasNoTreeOfInstances) {
  open();
  // A Room inside a Room would make the tree endless, so building it must stop with a status.
  class_by_id(nullptr, kRoom)->attr[0].tid = kRoom;
  mvol_BuildCatt(&sts);
  EXPECT_EQ(sts, GDH__WEIRD);
}

}  // namespace
}  // namespace orv::db
