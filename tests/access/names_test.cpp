/*
 * Checks the conversions between names, object ids, attribute references, class attributes and
 * memory addresses. AccessTest supplies a small plant and load() brings it into the database, so
 * what a test adds to the plant itself comes before load(). Expected positions are taken from the
 * C++ structs with offsetof and sizeof, and several tests go both ways, from text to reference and
 * back, since an error in one direction could otherwise go unseen.
 */
#include "tests/access/access_test.h"

namespace test {
namespace {

using Names = AccessTest;
using orv::ok;
using orv::access::kFullName;

constexpr cdh_mName kWithIdString = 0x66;

// Pump rows can use offsets of Motor because Pump begins with its Motor part. An array without
// index counts as a whole, so Main.Gears has 3 * 4 = 12 bytes, while Gears[2] has 4.
TEST_F(Names, LeadToTheirBytesAndBack) {
  load();
  const struct {
    const char* name;
    orv_tUInt32 offset;
    orv_tUInt32 size;
  } cases[] = {
      {"Line-Motor", 0, sizeof(Motor)},
      {"Line-Motor.Super", 0, sizeof(Machine)},
      {"Line-Motor.State", offsetof(Motor, Super.State), 4},
      {"Line-Motor.Main", offsetof(Motor, Main), sizeof(Drive)},
      {"Line-Motor.Main.Gears", offsetof(Motor, Main.Gears), 12},
      {"Line-Motor.Spares[1]", offsetof(Motor, Spares[1]), sizeof(Drive)},
      {"Line-Pump.Spares[1].Gears[2]", offsetof(Motor, Spares[1].Gears[2]), 4},
      {"Line-Pump.Cell", offsetof(Motor, Cell), 4},
  };
  for (const auto& c : cases) {
    const orv_sAttrRef found = aref(c.name);
    EXPECT_EQ(found.Offset, c.offset) << c.name;
    EXPECT_EQ(found.Size, c.size) << c.name;
    EXPECT_EQ(name_of(found), c.name);
  }

  // Lookup ignores case and goes through the alias: the reference is to the motor, so the name
  // comes back with the motor's path and the declared spelling. The id of the alias itself still
  // gives Twin.
  EXPECT_EQ(name_of(aref("twin.main.SPEED"), kFullName), "Plant:Line-Motor.Main.Speed");
  EXPECT_EQ(name_of(twin), "Twin");
  EXPECT_EQ(name_of(orv_tOid{0, kDynamic}), "");
  EXPECT_EQ(name_of(orv_tOid{0, kDynamic}, kFullName), "Dyn:");

  orv_sAttrRef relative;
  ASSERT_TRUE(ok(gdh_NameToAttrref(line, "Drive.Gears[1]", &relative)));
  EXPECT_EQ(name_of(relative), "Line-Drive.Gears[1]");
}

TEST_F(Names, FallBackToIdStringsOnlyWhereAllowed) {
  load();
  char name[40] = "untouched";
  EXPECT_EQ(gdh_ObjidToName(kMissing, name, sizeof name, 0), GDH__NOTMOUNTED);
  EXPECT_EQ(gdh_ObjidToName(orv_cNOid, name, sizeof name, kWithIdString), GDH__NOSUCHOBJ);
  EXPECT_STREQ(name, "untouched");

  EXPECT_EQ(name_of(kMissing, kWithIdString), "_O0.1.1.2:999");
  // The id string of a reference adds the type in parentheses, then offset and size, here 12 and
  // 4.
  EXPECT_EQ(name_of({kMissing, orv::make_cid(1, 5, 1), 12, 4}, kWithIdString), "_A0.1.1.2:999(_T0.1:0.5.1)[12.4]");

  // Line needs five bytes with its terminator. With four, the letters are copied without one, so
  // they replace "unto" and "uched" remains.
  EXPECT_EQ(gdh_ObjidToName(line, name, 4, 0), GDH__NAMEBUF);
  EXPECT_STREQ(name, "Lineuched");
}

TEST_F(Names, OfAVeryDeepTreeAreRefusedNotOverrun) {
  // No description holds a name this long: the segments get their length once the objects are in the database.
  std::string path = "Dyn:Line";
  plant.add<orv_sPlantHier>(path);
  std::vector<orv_tOid> levels;
  for (int level = 0; level < 17; ++level) levels.push_back(plant.add<orv_sPlantHier>(path += "-A").oid());
  const auto deep = plant.add<Drive>(path + "-Drive");
  load();
  // Seventeen levels of a hyphen and 31 letters make 17 * 32 = 544 characters, which the buffer of
  // 1000 below could hold. The refusals thus come from a limit inside the calls, not from the
  // caller's size.
  for (const orv_tOid level : levels) ASSERT_TRUE(ok(gdh_RenameObject(level, std::string(31, 'A').c_str())));

  char name[1000];
  orv_sAttrRef speed{deep.oid(), 0, 0, 4};
  EXPECT_EQ(gdh_ObjidToName(deep.oid(), name, sizeof name, kWithIdString), GDH__NAMEBUF);
  EXPECT_EQ(gdh_AttrrefToName(&speed, name, sizeof name, 0), GDH__NAMEBUF);
  EXPECT_EQ(gdh_ArefANameToAref(&deep.aref(), "Speed", &speed), CDH__NAMELEN);
  EXPECT_EQ(gdh_AttrArefToObjectAref(&speed, &speed), CDH__NAMELEN);
  EXPECT_EQ(gdh_ArefANameToAref(&drive.aref(), std::string(600, 'x').c_str(), &speed), CDH__NAMELEN);
}

TEST_F(Names, StepIntoAndOutOfAttributeObjects) {
  load();
  orv_sAttrRef step = motor.aref();
  ASSERT_TRUE(ok(gdh_ArefANameToAref(&step, "Spares[1]", &step)));
  ASSERT_TRUE(ok(gdh_ArefANameToAref(&step, "Speed", &step)));
  EXPECT_EQ(name_of(step), "Line-Motor.Spares[1].Speed");

  ASSERT_TRUE(ok(gdh_AttrArefToObjectAref(&step, &step)));
  EXPECT_EQ(name_of(step), "Line-Motor.Spares[1]");
  // Serial belongs to Motor, not to the Drive that step is at. The failure must leave step alone,
  // as the next call goes on from it.
  EXPECT_EQ(gdh_ArefANameToAref(&step, "Serial", &step), GDH__ATTRIBUTE);
  ASSERT_TRUE(ok(gdh_AttrArefToObjectAref(&step, &step)));
  EXPECT_EQ(name_of(step), "Line-Motor");
  EXPECT_EQ(gdh_AttrArefToObjectAref(&step, &step), GDH__NOATTR);
}

TEST_F(Names, OfInheritedAttributesSaySuperWhereASubclassUsesTheName) {
  load();
  // Pump declares Value, and Motor declares value: an inherited name without "Super." would find one of those.
  for (const char* name : {"Line-Pump.Super.value", "Line-Pump.Super.Super", "Line-Pump.Super.Super.Value",
                           "Line-Motor.Super.Value", "Line-Pump.Label", "Line-Pump.Main.Speed"}) {
    const orv_sAttrRef inherited = aref(name);
    EXPECT_EQ(name_of(inherited), name);
    // Equal text alone would not reveal a name that leads to the subclass's attribute, so the
    // printed name is resolved again and its bytes are compared.
    const orv_sAttrRef again = aref(name_of(inherited));
    EXPECT_EQ(again.Offset, inherited.Offset) << name;
    EXPECT_EQ(again.Size, inherited.Size) << name;
  }

  const orv_sAttrRef machine = aref("Line-Pump.Super.Super");
  orv_sAttrRef found{};
  ASSERT_TRUE(ok(gdh_ArefANameToAref(&machine, "Value", &found)));
  EXPECT_EQ(found.Offset, offsetof(Pump, Super.Super.Value));
  const orv_sAttrRef value = aref("Line-Pump.Super.Super.Value");
  ASSERT_TRUE(ok(gdh_AttrArefToObjectAref(&value, &found)));
  EXPECT_EQ(found.Offset, offsetof(Pump, Super.Super));
  EXPECT_EQ(found.Size, sizeof(Machine));
}

TEST_F(Names, OfClassesAndTheirAttributesNeedNoObject) {
  load();
  orv_tCid cid = 0;
  EXPECT_TRUE(ok(gdh_ClassNameToId("motor", &cid)));
  EXPECT_EQ(cid, kMotor);
  EXPECT_EQ(gdh_ClassNameToId("Line", &cid), GDH__BADOBJTYPE);

  // A class attribute has no object, so the call leaves Objid as it is; kMissing makes that
  // visible.
  orv_sAttrRef found{.Objid = kMissing};
  char name[20];
  for (const char* whole : {"", "Serial", static_cast<const char*>(nullptr)}) {
    ASSERT_EQ(gdh_ClassAttrToAttrref(kMotor, whole, &found), GDH__SUCCESS);
    EXPECT_EQ(found.Size, sizeof(Motor));
    EXPECT_EQ(gdh_ClassAttrrefToAttr(kMotor, &found, name, sizeof name), GDH__NOATTR);
  }

  for (const char* element : {".Gears[2]", "Gears[2]"}) {
    ASSERT_EQ(gdh_ClassAttrToAttrref(kDrive, element, &found), GDH__SUCCESS) << element;
    EXPECT_EQ(found.Objid, kMissing);
    EXPECT_EQ(found.Offset, offsetof(Drive, Gears[2]));
    EXPECT_EQ(gdh_ClassAttrrefToAttr(kDrive, &found, name, 8), GDH__NAMEBUF);
    EXPECT_EQ(gdh_ClassAttrrefToAttr(kDrive, &found, name, 9), GDH__SUCCESS);
    EXPECT_STREQ(name, "Gears[2]");
  }
  EXPECT_EQ(gdh_ClassAttrToAttrref(kDrive, std::string(600, 'x').c_str(), &found), GDH__BADNAME);
}

TEST_F(Names, GiveAddressesInsideTheBodyOnly) {
  plant.add_volume("Sub", 0x00010204, orv_eClass_SubVolume);
  const auto mounted = plant.add<Drive>("Sub:Drive");
  const orv_tOid mount = plant.add_mount("Mounted", mounted.oid());
  load();

  void* address = nullptr;
  // The first call goes on from the mount to the mounted object. The second stops at the mount
  // object, whose body holds the target's id.
  EXPECT_TRUE(ok(gdh_ObjidToPointer(mount, &address)));
  EXPECT_EQ(address, &*mounted);
  EXPECT_TRUE(ok(gdh_MountObjidToPointer(mount, &address)));
  EXPECT_EQ(static_cast<orv_sMountObject*>(address)->Object, mounted.oid());

  orv_sAttrRef cell = aref("Twin.Cell");
  EXPECT_TRUE(ok(gdh_AttrRefToPointer(&cell, &address)));
  cell.Offset = sizeof(Motor);
  EXPECT_EQ(gdh_AttrRefToPointer(&cell, &address), GDH__SIZE);
  ASSERT_TRUE(ok(gdh_SetObjectReadOnly(drive.oid())));
  EXPECT_EQ(gdh_ObjidToPointer(drive.oid(), &address), GDH__READONLY);
  EXPECT_EQ(gdh_ObjidToPointer(kMissing, &address), GDH__NOSUCHOBJ);
  // Three calls have failed since Twin.Cell was resolved, and none may touch the output. The
  // address is the motor's because Twin is its alias.
  EXPECT_EQ(address, &motor->Cell);

  EXPECT_TRUE(ok(gdh_NameToPointer("Line-Drive", &address)));
  EXPECT_EQ(address, &*drive);
}

TEST_F(Names, StoredPointersHoldInEveryProcess) {
  load();
  drive->Speed = 7;
  // What is stored is a reference into the database pool, not an address, so that a process which
  // maps the pool elsewhere can translate it too.
  gdh_StoreRtdbPointer(&motor->Cell, &drive->Speed);
  const orv_tRtdbRef stored = motor->Cell;
  EXPECT_EQ(other_process([&] { EXPECT_EQ(*static_cast<float*>(gdh_TranslateRtdbPointer(stored)), 7); }).wait(), 0);

  gdh_StoreRtdbPointer(&motor->Cell, nullptr);
  EXPECT_EQ(gdh_TranslateRtdbPointer(motor->Cell), nullptr);
  // The local variable lies on the stack, not in the pool. Storing its address ends the process,
  // hence the child, and an exit status keeps only the low eight bits.
  const Outcome outside_the_pool = run_in_child([&] { gdh_StoreRtdbPointer(&motor->Cell, &stored); });
  EXPECT_EQ(outside_the_pool.exit_code, GDH__RTDBNULL & 0xff) << outside_the_pool.output;
}

}  // namespace
}  // namespace test
