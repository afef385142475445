/*
 * Checks what the access API tells about classes, attributes and types. A test adds its
 * definitions to the plant, calls load() and then queries them. Lists come back through the shared
 * `list` and `rows` or through local pointers, and are freed by take, directly or within
 * described. Many checks look at the outputs after a refused call, to see whether it wrote to
 * them.
 */
#include <gmock/gmock.h>

#include "tests/access/access_test.h"

namespace test {
namespace {

using orv::ok;
using testing::ElementsAre;

class ClassInfo : public AccessTest {
 protected:
  /// A class of `size` bytes whose superclass, which need not exist, takes all but the last four.
  void define_subclass(orv_tCid cid, orv_tCid super, orv_tUInt32 size, const std::string& attribute = "Own") {
    // With a size of 12, Super takes bytes 0 to 7 and the own attribute starts at 8. The
    // superclass's real size is not looked up, which is what lets a test define circular and
    // broken chains.
    plant.classes.define("Class" + std::to_string(cid), cid, size)
        .with({{"Super", 0, size - 4, 1, orv_mAdef_superclass, super, super},
               standin::Attribute::of<orv_tInt32>(attribute, size - 4)});
  }

  /// Each name, with "^" if it is inherited and "!" if it is shadowed.
  static std::vector<std::string> described(gdh_sAttrDef* list, int rows) {
    std::vector<std::string> names;
    // Frees the list, so whatever else a test wants from it must be read before.
    for (const gdh_sAttrDef& entry : take(list, rows)) {
      names.emplace_back(entry.attrName);
      if (entry.flags & gdh_mAttrDef_Super) names.back() += "^";
      if (entry.flags & gdh_mAttrDef_Shadowed) names.back() += "!";
    }
    return names;
  }

  // Values that no successful call leaves behind, so a test can tell that a refused one wrote
  // nothing.
  gdh_sAttrDef* list = nullptr;
  int rows = -1;
};

TEST_F(ClassInfo, InheritedAttributesComeFirstAndMayBeShadowed) {
  load();
  ASSERT_EQ(gdh_GetObjectBodyDef(kPump, &list, &rows, orv_cNOid), GDH__SUCCESS);
  // Looks up each listed name in a real pump, which shows that offsets of inherited attributes
  // count from the start of the whole body and not from that of their own class. It must run
  // before described frees the list.
  for (const gdh_sAttrDef& entry : std::span(list, rows)) {
    orv_sAttrRef found{};
    EXPECT_TRUE(ok(gdh_ArefANameToAref(&pump.aref(), entry.attrName, &found))) << entry.attrName;
    EXPECT_EQ(found.Offset, entry.attr->Param.Info.Offset) << entry.attrName;
    EXPECT_EQ(entry.attrClass, orv_eClass_Param);
  }
  EXPECT_THAT(described(list, rows),
              ElementsAre("Super.Super.Label^", "Super.Super.Value^!", "Super.Super.State^", "Super.value^!",
                          "Super.Serial^", "Super.CastMain^", "Super.DisableMain^", "Super.Main^", "Super.Spares^",
                          "Super.Cell^", "Super.Started^", "Super.RunTime^", "Value", "Flow"));

  // This call stays on the class's own level, where the superclass is a single attribute.
  ASSERT_EQ(gdh_GetTrueObjectBodyDef(kPump, &list, &rows), GDH__SUCCESS);
  EXPECT_THAT(described(list, rows), ElementsAre("Super", "Value", "Flow"));
}

TEST_F(ClassInfo, ChainsThatAreTooLongCircularOrBrokenAreRefused) {
  const auto cid = [](unsigned index) { return kSpareClass + 8 * index; };
  const std::string longest(31, 'N');
  define_subclass(cid(0), orv_eType_Int32, 8, longest);
  // Each level is 4 bytes longer than the one before, so Super fits its superclass exactly: level
  // 1 has 12 bytes, 8 of them for level 0.
  for (unsigned level = 1; level <= 20; ++level) define_subclass(cid(level), cid(level - 1), 8 + 4 * level);
  // Index 30 is its own superclass, and 31 names index 99, which is never defined.
  define_subclass(cid(30), cid(30), 8);
  define_subclass(cid(31), cid(99), 8);
  load();

  // Index 20 heads a chain of 21 classes, one more than is accepted. The object passed along, be
  // it none, a real one or a missing one, makes no difference to the refusal.
  for (const orv_tCid refused : {cid(20), cid(30), cid(31), cid(99)})
    for (const orv_tOid user : {orv_cNOid, line, kMissing})
      EXPECT_EQ(gdh_GetObjectBodyDef(refused, &list, &rows, user), GDH__NOSUCHCLASS);
  EXPECT_TRUE(list == nullptr && rows == -1);

  ASSERT_EQ(gdh_GetObjectBodyDef(cid(19), &list, &rows, orv_cNOid), GDH__SUCCESS);
  const std::vector<gdh_sAttrDef> entries = take(list, rows);
  // One own attribute for each of the levels 0 to 19; the Int32 that level 0 has as its superclass
  // adds none. The deepest attribute comes first, with 19 times "Super." before its 31 letters.
  ASSERT_EQ(entries.size(), 20U);
  EXPECT_THAT(entries[0].attrName, testing::MatchesRegex("(Super\\.){19}N{31}"));
}

TEST_F(ClassInfo, KnowsSuperclassesAndDirectSubclasses) {
  constexpr orv_tCid kEmpty = kSpareClass + 8;
  constexpr orv_tCid kUnknown = kSpareClass + 16;
  define_subclass(kSpareClass, kMachine, sizeof(Machine) + 4);
  plant.classes.define("Empty", kEmpty, 0);
  load();

  orv_tCid found = 0;
  EXPECT_EQ(gdh_GetSuperClass(kPump, &found, pump.oid()), HASH__SUCCESS);
  EXPECT_EQ(gdh_GetSuperClass(kDrive, &found, orv_cNOid), GDH__NOSUCHCLASS);
  EXPECT_EQ(gdh_GetSuperClass(kEmpty, &found, orv_cNOid), GDH__NOSUCHCLASS);
  // Without an object the unknown class itself is reported; with one, existing or not, the answer
  // is the same as for a class without a superclass.
  EXPECT_EQ(gdh_GetSuperClass(kUnknown, &found, orv_cNOid), HASH__NOTFOUND);
  EXPECT_EQ(gdh_GetSuperClass(kUnknown, &found, pump.oid()), GDH__NOSUCHCLASS);
  EXPECT_EQ(gdh_GetSuperClass(kUnknown, &found, kMissing), GDH__NOSUCHCLASS);
  // Still the answer of the first call, so the refused ones left it alone.
  EXPECT_EQ(found, kMotor);

  std::vector<orv_tCid> subclasses;
  orv_tStatus sts = gdh_GetSubClassList(kMachine, &found);
  // The last subclass found is the key to the next. Pump is not among them, as it descends from
  // Machine only through Motor.
  for (; ok(sts); sts = gdh_GetNextSubClass(kMachine, found, &found)) subclasses.push_back(found);
  EXPECT_EQ(sts, GDH__NOSUCHCLASS);
  EXPECT_THAT(subclasses, ElementsAre(kMotor, kSpareClass));
}

TEST_F(ClassInfo, DescribesAnAttributeGivenInAnyForm) {
  load();
  const auto characteristics = [](orv_tCid cid, const orv_sAttrRef* aref, const char* name) {
    // The status is ignored: a failed call shows as four zeros. The order is type, size, offset,
    // elements.
    std::vector<orv_tUInt32> got(4, 0);
    gdh_MDAttribute(cid, aref, name, &got[0], &got[1], &got[2], &got[3]);
    return got;
  };
  const orv_sAttrRef gears = aref("Line-Drive.Gears");
  // The reference wins over the class and the name, which would have led to Serial.
  EXPECT_THAT(characteristics(kMotor, &gears, ".Serial"), ElementsAre(orv_eType_Int32, 12, 4, 3));
  // One element of 4 bytes, at 4 + 2 * 4 = 12.
  EXPECT_THAT(characteristics(kDrive, nullptr, ".Gears[2]"), ElementsAre(orv_eType_Int32, 4, 12, 1));
  EXPECT_THAT(characteristics(0, nullptr, "Twin.Main"), ElementsAre(kDrive, 16, offsetof(Motor, Main), 1));
  EXPECT_THAT(characteristics(kSpareClass, nullptr, ".Gears"), ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(gdh_GetAttributeCharacteristics("Line-Drive.Gears[3]", nullptr, nullptr, nullptr, nullptr), GDH__SUBSCRIPT);

  orv_mAdef flags = 0;
  EXPECT_EQ(gdh_GetAttributeFlags(&gears, &flags), GDH__SUCCESS);
  EXPECT_EQ(gdh_GetAttributeFlags(&drive.aref(), &flags), GDH__NOATTR);
  // Still the flags of Gears, since a reference to a whole object was refused without a write.
  EXPECT_EQ(flags, orv_mAdef_array);

  gdh_sAttrDef definition{};
  EXPECT_EQ(gdh_GetAttrRefAdef(&drive.aref(), &definition), GDH__ATTRIBUTE);
  ASSERT_EQ(gdh_GetAttrRefAdef(&gears, &definition), GDH__SUCCESS);
  EXPECT_STREQ(definition.attrName, "Gears");
  EXPECT_EQ(definition.attr->Param.Info.Elements, 3U);
}

TEST_F(ClassInfo, ListsValuesAndBitsWholeOrNotAtAll) {
  constexpr orv_tTid kMode = orv::make_tid(kTestClasses, 1, 1);
  constexpr orv_tTid kFaults = orv::make_tid(kTestClasses, 1, 2);
  plant.classes.define_type({"Mode", kMode, orv_eType_Enum, {{"Off", 0}, {"Auto", 5}}});
  plant.classes.define_type({"Faults", kFaults, orv_eType_Mask, {{"Hot", 8}}});
  load();

  orv_eType base = orv_eType__;
  EXPECT_EQ(gdh_TidToType(kFaults, &base), HASH__SUCCESS);
  EXPECT_EQ(base, orv_eType_Mask);

  gdh_sBitDef* bits = nullptr;
  ASSERT_EQ(gdh_GetMaskBitDef(kFaults, &bits, &rows), HASH__SUCCESS);
  EXPECT_EQ(take(bits, rows).at(0).Bit->Value, 8U);
  // Asking an enumeration for bits succeeds with no rows, whereas asking a plain Int32 for values
  // is refused below.
  ASSERT_EQ(gdh_GetMaskBitDef(kMode, &bits, &rows), HASH__SUCCESS);
  EXPECT_TRUE(take(bits, rows).empty());

  gdh_sValueDef* values = nullptr;
  EXPECT_EQ(gdh_GetEnumValueDef(orv_eType_Int32, &values, &rows), GDH__NOSUCHOBJ);
  ASSERT_EQ(gdh_GetEnumValueDef(kMode, &values, &rows), HASH__SUCCESS);
  const gdh_sValueDef second = take(values, rows).at(1);
  EXPECT_STREQ(second.Name, "Auto");
  EXPECT_EQ(second.Value->Value, 5);

  orv_tOid broken;
  ASSERT_TRUE(ok(gdh_NameToObjid("Classes_9_1:Type-Mode-Auto", &broken)));
  // Takes the body from the second of two values, so the call fails when the first may already be
  // in its list.
  orv::db::object_by_id(nullptr, broken)->u.n.body = pool_cNRef;
  EXPECT_EQ(gdh_GetEnumValueDef(kMode, &values, &rows), GDH__RTDBNULL);
  // Before the call `values` still held the address of the freed list and `rows` was 2, so the
  // call itself must have reset both.
  EXPECT_TRUE(values == nullptr && rows == 0);
}

}  // namespace
}  // namespace test
