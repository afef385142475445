/*
 * Tests movement through the object tree, lists of instances by class, and questions about one
 * object or reference. Additions to the tree come before load(); after it, tests write straight to
 * object bodies or to the database root to set up a case. Lists are compared as names, so that a
 * failure reads as text and the order is checked too.
 */
#include <gmock/gmock.h>

#include "tests/access/access_test.h"

namespace test {
namespace {

using orv::ok;
using testing::ElementsAre;

class Navigation : public AccessTest {
 protected:
  static std::vector<std::string> collected(const std::vector<orv_tCid>& classes, bool attribute_objects) {
    orv_sAttrRef* list = nullptr;
    int count = 0;
    EXPECT_EQ(gdh_GetGlobalClassList(classes.size(), classes.data(), attribute_objects, &list, &count), GDH__SUCCESS);

    std::vector<std::string> names;
    for (const orv_sAttrRef& instance : take(list, count)) names.push_back(name_of(instance));
    return names;
  }

  static orv_tTid tid_of(const orv_sAttrRef& aref) {
    orv_tTid tid = 0;
    EXPECT_TRUE(ok(gdh_GetAttrRefTid(&aref, &tid)));
    return tid;
  }
};

TEST_F(Navigation, StepsEndAtTheEdgesOfTheTree) {
  const orv_tOid second_motor = plant.add<Motor>("Line-Pump-Motor").oid();
  load();

  // No row expects a step to reach this id, so it shows whether a failing one left the output
  // alone. The failing gdh_GetLocalParent differs: it writes the null id.
  constexpr orv_tOid kUntouched{7, 7};
  // Twin stands at the top level after Line and is an alias of the motor. Its siblings are
  // therefore its own, while gdh_GetParent answers for the motor and gdh_GetLocalParent finds no
  // parent for the alias itself.
  const struct {
    orv_tStatus (*step)(orv_tOid, orv_tOid*);
    orv_tOid from;
    orv_tOid to;
    orv_tStatus sts = HASH__SUCCESS;
  } cases[] = {
      {gdh_GetChild, line, motor.oid()},
      {gdh_GetChild, drive.oid(), kUntouched, GDH__NO_CHILD},
      {gdh_GetNextSibling, pump.oid(), drive.oid()},
      {gdh_GetNextSibling, drive.oid(), kUntouched, GDH__NO_SIBLING},
      {gdh_GetNextSibling, second_motor, kUntouched, GDH__NO_SIBLING},
      {gdh_GetNextSibling, {0, kRoot}, kUntouched, GDH__NO_SIBLING},
      {gdh_GetPreviousSibling, pump.oid(), motor.oid()},
      {gdh_GetPreviousSibling, twin, line},
      {gdh_GetPreviousSibling, motor.oid(), kUntouched, GDH__NO_SIBLING},
      {gdh_GetParent, twin, line},
      {gdh_GetLocalParent, twin, orv_cNOid, GDH__NO_PARENT},
      {gdh_GetParent, kMissing, kUntouched, GDH__NOTMOUNTED},
      {gdh_GetNextObject, motor.oid(), second_motor},
      {gdh_GetNextObject, second_motor, kUntouched, GDH__NO_TYPE},
      {gdh_GetPreviousObject, second_motor, motor.oid()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    orv_tOid reached = kUntouched;
    EXPECT_EQ(c.step(c.from, &reached), c.sts);
    EXPECT_EQ(reached, c.to);
    EXPECT_EQ(c.step(c.from, nullptr), GDH__BADARG);
  }

  orv_tOid first;
  ASSERT_TRUE(ok(gdh_GetRootList(&first)));
  EXPECT_EQ(name_of(first), "orvNode");
}

TEST_F(Navigation, ClassListsHoldObjectsThenEnabledAttributeObjects) {
  load();
  // A disabled attribute object is left out of the class-wide list, so Line-Pump.Main is absent
  // there, but the walk within one object further down still returns it.
  pump->Super.DisableMain = 1;
  EXPECT_THAT(collected({kPump, kDrive, kMotor}, false), ElementsAre("Line-Pump", "Line-Drive", "Line-Motor"));
  EXPECT_THAT(collected({kDrive}, true),
              ElementsAre("Line-Drive", "Line-Motor.Main", "Line-Motor.Spares[0]", "Line-Motor.Spares[1]",
                          "Line-Pump.Spares[0]", "Line-Pump.Spares[1]"));

  std::vector<std::string> inside;
  orv_sAttrRef step;
  for (orv_tStatus sts = gdh_GetObjectClassList(kDrive, pump.oid(), &step); ok(sts);
       sts = gdh_GetNextObjectAttrRef(kDrive, &step, &step))
    inside.push_back(name_of(step));
  EXPECT_THAT(inside, ElementsAre("Line-Pump.Main", "Line-Pump.Spares[0]", "Line-Pump.Spares[1]"));

  orv_sAttrRef* list = &step;
  int count = 1;
  EXPECT_EQ(gdh_GetLocalClassList(1, &kMachine, false, &list, &count), GDH__NOSUCHOBJ);
  EXPECT_TRUE(list == nullptr && count == 0);
}

TEST_F(Navigation, TypeOfAReferenceFollowsTheCastWord) {
  load();
  // The object flag lets the type come from the body id alone: kMissing is in no loaded volume,
  // and kMotor | 1 is reduced to its class.
  EXPECT_EQ(tid_of({kMissing, kMotor | 1, 0, 0, orv_mAttrRef_Object}), kMotor);
  EXPECT_EQ(tid_of(cdh_ObjidToAref(twin)), kMotor);
  EXPECT_EQ(tid_of(aref("Line-Motor.Main.Speed")), orv_eType_Float32);
  EXPECT_EQ(tid_of(aref("Line-Motor.Main")), kDrive);

  motor->CastMain = kSpareClass;
  motor->DisableMain = 1;
  EXPECT_EQ(tid_of(aref("Line-Motor.Main")), kSpareClass);

  orv_sAttrRef listed;
  // The search goes by the declared class, so Main is still found as a Drive although its cast
  // word now gives another type.
  ASSERT_TRUE(ok(gdh_GetObjectClassList(kDrive, motor.oid(), &listed)));
  EXPECT_EQ(tid_of(listed), kSpareClass);
}

TEST_F(Navigation, PropertiesAreThoseOfTheAliasOrOfItsServer) {
  load();
  orv_tUInt32 answer = 0;
  EXPECT_TRUE(ok(gdh_IsAlias(twin, &answer)) && answer);
  EXPECT_TRUE(ok(gdh_IsAlias(motor.oid(), &answer)) && !answer);
  EXPECT_TRUE(ok(gdh_GetObjectLocation(twin, &answer)) && answer);
  EXPECT_TRUE(ok(gdh_GetObjectSize(twin, &answer)) && answer == 0);
  EXPECT_EQ(gdh_IsMountClean(line, &answer), HASH__SUCCESS);
  EXPECT_EQ(gdh_CheckLocalObject(twin), GDH__SUCCESS);
  EXPECT_EQ(gdh_CheckLocalObject(kMissing), GDH__NOSUCHOBJ);

  const orv_tOid large = created("Dyn:Large", kDrive, 400);
  // Gears starts after the 4 bytes of Speed and runs to the end of the enlarged body: 400 - 4 =
  // 396. For an unknown attribute the answer is the size of the whole object.
  EXPECT_EQ(gdh_GetDynamicAttrSize(large, ".Gears", &answer), GDH__SUCCESS);
  EXPECT_EQ(answer, 396U);
  EXPECT_EQ(gdh_GetDynamicAttrSize(large, ".Nothing", &answer), GDH__ATTRIBUTE);
  EXPECT_EQ(answer, 400U);
  EXPECT_EQ(gdh_GetDynamicAttrSize(large, "", &answer), GDH__BADNAME);
  // With a size of 4 in the header, Gears[1], which starts at offset 8, lies outside the object.
  orv::db::object_by_id(nullptr, large)->g.size = 4;
  EXPECT_EQ(gdh_GetDynamicAttrSize(large, ".Gears[1]", &answer), GDH__SIZE);
}

TEST_F(Navigation, SecurityIsTheNodesChildOfThatNameAndClass) {
  std::string path = "Line";
  // Line and six times 31 characters give 190, "-N" makes 192, and the prefix "Plant:" brings the
  // full name to 198. "-Security" still has to fit behind that.
  for (int level = 0; level < 6; ++level) plant.add<orv_sPlantHier>(path += "-" + std::string(30, 'A'));
  const orv_tOid deep = plant.add<orv_sPlantHier>(path += "-N").oid();
  plant.add<orv_sSecurity>(path + "-Security")->DefaultWebPriv = 6;
  plant.add<Drive>("Line-Security");
  load();
  set("Node-Security.DefaultWebPriv", 5);

  orv_sSecurity security{};
  EXPECT_TRUE(ok(gdh_GetSecurityInfo(&security)));
  EXPECT_EQ(security.DefaultWebPriv, 5U);

  gdbroot->db->nod_oid = deep;  // Its full name has 198 characters.
  EXPECT_TRUE(ok(gdh_GetSecurityInfo(&security)));
  EXPECT_EQ(security.DefaultWebPriv, 6U);
  // Line has a child called Security, but it is a Drive, so the name alone is not enough.
  gdbroot->db->nod_oid = line;
  EXPECT_EQ(gdh_GetSecurityInfo(&security), GDH__NOSUCHOBJ);
}

}  // namespace
}  // namespace test
