/*
 * Tests writing an object to a text file, one attribute and value to a line, reading such text
 * back into an object, and searching for files. dump() and restore() share one path, so each
 * replaces what the other left there. The writer marks a value it cannot convert with a comment
 * line, and the reader passes over several kinds of line it cannot use.
 */
#include <cstring>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "base/text.h"
#include "tests/access/access_test.h"

namespace test {
namespace {

using orv::ok;

// Holds the difficult cases for a dump: text that fills its array without a terminator, a very
// long text, an id that is written as a name, two attributes left out silently and one reported as
// not convertible.
struct Recipe {
  char Code[4];
  char Steps[1024];
  orv_tOid Owner;
  orv_tUInt64 Address;
  orv_tInt32 Scratch;
  orv_tInt32 Blob;
};

class ObjectFile : public AccessTest {
 protected:
  ObjectFile() {
    // Members are constructed before this body runs, so TZ is already UTC here and times do not
    // depend on the machine's own zone.
    tzset();
    using Body = Recipe;
    plant.classes.define<Body>("Recipe", kSpareClass)
        .with({ORV_MEMBER(Code), ORV_MEMBER(Steps), ORV_MEMBER(Owner),
               ORV_MEMBER(Address).flagged(orv_mAdef_pointer | orv_mAdef_privatepointer),
               ORV_MEMBER(Scratch).flagged(orv_mAdef_rtvirtual), ORV_MEMBER(Blob).as(orv_eType_Buffer)});
    recipe = plant.add<Recipe>("Recipe");
  }

  std::string dump(orv_sAttrRef object, orv_tStatus expected = GDH__SUCCESS) {
    EXPECT_EQ(gdh_FWriteObject(file.c_str(), &object), expected);
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  orv_tStatus restore(const std::string& text, const orv_sAttrRef& object) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is read.
    std::ofstream(file) << text;
    return gdh_FReadObject(file.c_str(), &object);
  }

  const std::string file = path_of("object.txt");
  standin::Object<Recipe> recipe;

 private:
  standin::ScopedVariable zone_{"TZ", "UTC"};
};

TEST_F(ObjectFile, DumpRestoresABlankTwin) {
  const auto blank = plant.add<Motor>("Blank");
  load();
  *motor = {.Super = {"Feed motor", 1.5F, -3},
            .value = 2.5F,
            .Main = {50, {1, 2, 3}},
            .Spares = {{}, {60, {4, 5, 6}}},
            .Started = {1614953229, 250'000'000},
            .RunTime = {93784, 500'000'000}};
  drive->Speed = 0.25F;
  gdh_StoreRtdbPointer(&motor->Cell, &drive->Speed);
  // The two Cells point at different floats. The dump writes the value behind the pointer, 0.25,
  // and restoring puts it behind Blank's own pointer, so it is pump->Flow that changes.
  gdh_StoreRtdbPointer(&blank->Cell, &pump->Flow);

  // RunTime shows days first: 93784 = 86400 + 2 * 3600 + 3 * 60 + 4 seconds, hence 1 2:03:04.
  const std::string text = dump(motor.aref());
  EXPECT_EQ(text, R"(Super.Label "Feed motor"
Super.Value 1.5
Super.State -3
value 2.5
Serial 0
CastMain ""
DisableMain 0
Main.Speed 50
Main.Gears[0] 1
Main.Gears[1] 2
Main.Gears[2] 3
Spares[0].Speed 0
Spares[0].Gears[0] 0
Spares[0].Gears[1] 0
Spares[0].Gears[2] 0
Spares[1].Speed 60
Spares[1].Gears[0] 4
Spares[1].Gears[1] 5
Spares[1].Gears[2] 6
Cell 0.25
Started 05-MAR-2021 14:07:09.25
RunTime 1 2:03:04.50
)");

  EXPECT_EQ(restore(text, blank.aref()), GDH__SUCCESS);
  EXPECT_EQ(dump(blank.aref()), text);
  EXPECT_EQ(dump(cdh_ObjidToAref(twin)), text);
  EXPECT_EQ(pump->Flow, 0.25F);
  EXPECT_EQ(dump(aref("Blank.Spares[1]")), "Speed 60\nGears[0] 4\nGears[1] 5\nGears[2] 6\n");
}

TEST_F(ObjectFile, DumpKeepsToEachValueAndSaysWhatItLeftOut) {
  load();
  const std::string steps(1023, 's');
  std::memcpy(recipe->Code, "ABCD", 4);
  orv::copy_text(recipe->Steps, steps);
  recipe->Owner = line;
  EXPECT_EQ(dump(recipe.aref()),
            "Code \"ABCD\"\nSteps \"" + steps + "\"\nOwner \"Line\"\n# Blob Value could not be converted\n");
  EXPECT_THAT(dump(pump.aref()), testing::HasSubstr("\n# Super.Cell Value could not be converted\n"));

  orv_sAttrRef half = drive.aref();
  // Eight bytes cover Speed and Gears[0]; the next element is past the end and gets a comment line
  // instead of a value.
  half.Size = 8;
  EXPECT_THAT(dump(half), testing::StartsWith("Speed 0\nGears[0] 0\n# Gears[1] Value"));
}

TEST_F(ObjectFile, IncompleteDumpIsAFailure) {
  // The parser takes 255 characters: enough for the motor's own attributes, not for all of those nested in it.
  std::string path = "Line";
  // The motor's name has 4 + 7 * 32 + 6 = 238 characters. With ".RunTime" it has 246, which fits
  // in 255, but ".Spares[1].Gears[2]" makes it 257. The writer still goes on to the last attribute
  // and returns the error afterwards.
  for (int level = 0; level < 7; ++level) plant.add<orv_sPlantHier>(path += "-" + std::string(31, 'A'));
  const auto deep = plant.add<Motor>(path + "-Motor");
  load();
  EXPECT_THAT(dump(deep.aref(), CDH__NAMELEN), testing::EndsWith("RunTime 0:00:00.00\n"));

  orv_sAttrRef whole = drive.aref();
  orv_sAttrRef plain = aref("Line-Drive.Gears");
  EXPECT_EQ(gdh_FWriteObject("/dev/full", &whole), GDH__FILE);
  EXPECT_EQ(gdh_FWriteObject(path_of("no/such").c_str(), &whole), GDH__FILE);
  EXPECT_EQ(gdh_FWriteObject(file.c_str(), &plain), GDH__NOOBJECT);
}

TEST_F(ObjectFile, HostileFileChangesOnlyWhatItNames) {
  load();
  *drive = {1, {2, 3, 4}};
  // The comment has 511 characters before Speed 9, so a reader that cut lines at that length would
  // take the rest for an assignment.
  const std::string long_comment = "#" + std::string(510, ' ') + "Speed 9\n";
  // An attribute without value, an unknown name, an index out of range and a value that is no
  // number are each skipped. The array line sets just its first element, so 7 8 9 changes only
  // Gears[0].
  EXPECT_EQ(restore(long_comment + "\n \t\nSpeed\nNothing 5\nGears[3] 5\nSpeed fast\n  Gears\t7 8 9\r\n", drive.aref()),
            GDH__SUCCESS);
  EXPECT_EQ(drive->Speed, 1);
  EXPECT_THAT(drive->Gears, testing::ElementsAre(7, 3, 4));

  const std::string steps(1000, 's');
  std::memset(recipe->Steps, 'x', sizeof recipe->Steps);
  // ABCD leaves no room for a terminator in Code and is refused, but Steps, which came earlier, is
  // kept. The x characters from before show that the rest of its array is cleared.
  EXPECT_EQ(restore("Steps \"" + steps + "\"\nCode \"ABCD\"\n# The end\n", recipe.aref()), GDH__CONVERT);
  EXPECT_EQ(std::string(recipe->Steps, 1024), steps + std::string(24, '\0'));
  EXPECT_STREQ(recipe->Code, "");

  EXPECT_EQ(gdh_FReadObject(path_of("nothing").c_str(), &drive.aref()), GDH__FILE);
  EXPECT_EQ(gdh_FReadObject(directory().c_str(), &drive.aref()), GDH__FILE);
  ASSERT_TRUE(ok(gdh_SetObjectReadOnly(drive.oid())));
  EXPECT_EQ(restore("", drive.aref()), GDH__READONLY);
}

TEST_F(ObjectFile, SearchListsThisNodesFiles) {
  load();
  dump(drive.aref());
  orv_tString40* names = nullptr;
  int count = 0;
  for (const orv_tOid oid : {orv_cNOid, line}) {
    ASSERT_TRUE(ok(gdh_SearchFile(oid, directory().c_str(), "*.txt", &names, &count)));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(names[0], "object.txt");
    std::free(names);
  }

  // names still holds the pointer freed in the loop, so a failing search has to reset it.
  EXPECT_EQ(gdh_SearchFile(kMissing, directory().c_str(), "*.txt", &names, &count), GDH__NOTMOUNTED);
  EXPECT_TRUE(names == nullptr && count == 0);
}

}  // namespace
}  // namespace test
