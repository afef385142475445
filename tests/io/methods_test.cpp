/*
 * Checks how an I/O class gets its driver functions and how classes are listed by kind. A class
 * names its actions through method objects, and io_FindMethods looks up their functions in the
 * method tables, taking actions that the class does not name from its superclass. Classes are
 * defined first and then loaded, so a definition has to be complete before load is called. The
 * last test prints the tables themselves.
 */
#include "io/methods.h"

#include <algorithm>

#include <gmock/gmock.h>

#include "tests/io/recording_driver.h"

namespace test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

class Methods : public RecordingTest {
 protected:
  /// The initials of the actions that get a function.
  static std::pair<orv_tStatus, std::string> bound(orv_tCid cid, io_eType type) {
    io_tMethod found[5];
    const orv_tStatus sts = io_FindMethods(cid, type, &found[0], &found[1], &found[2], &found[3], &found[4]);

    std::string initials;
    // The order of the arguments fixes the positions: Init, Close, Read, Write, Swap. All five are
    // read whatever the status, so a failed search has to leave them empty.
    for (int i = 0; i < 5; ++i) initials += found[i] ? "ICRWS"[i] : '-';
    return {sts, initials};
  }
};

TEST_F(Methods, AreBoundThroughMethodObjectsAndTables) {
  struct Body {
    RecordedRack Super;
  };
  // The class's own IoRackRead hides the inherited one even though its function is absent. The
  // rest comes from RecordedRack, which gives "IC-WS".
  const orv_tCid subclass = define<Body>("Subclass").with({ORV_MEMBER(Super)}).method("IoRackRead", "Absent").cid;
  // The GPIO row at the end of the user table holds IoRackClose and no IoRackInit, hence "-C---".
  const orv_tCid replaced = define_recorded<Recorded>("GPIO").method("IoRackInit").method("IoRackClose").cid;
  // The status follows the last method looked up. Here the absent Write comes last and gives
  // IO__NOMETHOD although Init was found; for GPIO the missing Init is followed by a found Close
  // and gives success.
  const orv_tCid last_absent =
      define_recorded<Recorded>("LastAbsent").method("IoCardInit", "Recording").method("IoCardWrite", "Absent").cid;
  auto& no_dash = define_recorded<Recorded>("NoDash").method("IoCardRead");
  // A binding without a dash is passed over: nothing is bound, yet the status is success.
  no_dash.methods.back().second = "Recording";
  load();

  const struct {
    orv_tCid cid;
    io_eType type;
    std::pair<orv_tStatus, std::string> result;
  } cases[] = {
      {orv_eClass_Node, io_eType_Agent, {IO__SUCCESS, "I---S"}},
      {orv_eClass_Node, io_eType_Rack, {IO__NOMETHOD, "-----"}},
      {orv_eClass_Node, io_eType_Node, {IO__NOMETHOD, "-----"}},
      {subclass, io_eType_Rack, {IO__SUCCESS, "IC-WS"}},
      {replaced, io_eType_Rack, {IO__SUCCESS, "-C---"}},
      {last_absent, io_eType_Card, {IO__NOMETHOD, "I----"}},
      {no_dash.cid, io_eType_Card, {IO__SUCCESS, "-----"}},
  };
  for (const auto& c : cases) EXPECT_EQ(bound(c.cid, c.type), c.result) << std::hex << c.cid;

  EXPECT_EQ(io_FindMethods(subclass, io_eType_Rack, nullptr, nullptr, nullptr, nullptr, nullptr), IO__SUCCESS);
  const orv_tStatus unknown_class = bound(0x27ff8, io_eType_Card).first;
  EXPECT_TRUE(orv::failed(unknown_class) && unknown_class != IO__NOMETHOD);
}

TEST_F(Methods, ClassesAreListedByKindUpToTwoHundred) {
  // With the card class that exists already this makes exactly 200 cards, which still fit. The
  // agents are more than 200, so their list ends there with IO__CLASSEXCEED.
  for (int i = 0; i < 199; ++i) {
    define_recorded<Recorded>("Class" + std::to_string(i)).flagged(orv_mClassDef_IOCard | orv_mClassDef_IOAgent);
  }
  load();

  const struct {
    io_eType type;
    orv_tStatus sts;
    int count;
  } cases[] = {
      {io_eType_Rack, IO__SUCCESS, 2},
      {io_eType_Card, IO__SUCCESS, 200},
      {io_eType_Agent, IO__CLASSEXCEED, 200},
      {io_eType_Node, IO__NOMETHOD, 0},
  };
  for (const auto& c : cases) {
    orv_tCid* classes = nullptr;
    int count = -1;
    EXPECT_EQ(io_GetIoTypeClasses(c.type, &classes, &count), c.sts) << c.type;
    EXPECT_EQ(count, c.count) << c.type;
    // The list is filled in the exceeded case too, and the caller has to free it. For a count of 0
    // the loop does nothing.
    for (const orv_tCid cid : std::span(classes, count)) EXPECT_TRUE(io_CheckClassIoType(c.type, cid));
    std::free(classes);
  }
  EXPECT_FALSE(io_CheckClassIoType(io_eType_Card, orv_eClass_Node));
}

TEST(MethodTables, ArePrintedRowByRow) {
  testing::internal::CaptureStdout();
  io_methods_print();
  const std::string text = testing::internal::GetCapturedStdout();

  // Row numbers are part of the text and start again at 0 in the user table. A row inserted in
  // front of Node would change its 36 and the expected text with it.
  EXPECT_THAT(text, StartsWith("Base Methods\n    0 MotionControl_USB    IoRackInit IoRackClose \n"));
  EXPECT_THAT(text, HasSubstr("\n   36 Node                 IoAgentInit IoAgentSwap \n"));
  EXPECT_THAT(text,
              HasSubstr("\n   68 Co_ZE6mX             IoCardInit IoCardClose IoCardRead \n\nUser Methods\n    0 "));
  EXPECT_THAT(text, EndsWith("\n    1 GPIO                 IoRackClose \n"));
}

}  // namespace
}  // namespace test
