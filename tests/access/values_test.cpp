/*
 * Checks reading and writing of attribute values, by name, by attribute reference and through the
 * accessors for times and strings. The tests write through one route and read through another,
 * often directly in the object's body or under the name Twin, which reaches the same motor as
 * Line-Motor. Others cover refused writes, the write log, and access from several processes and
 * threads at once.
 */
#include <algorithm>
#include <thread>

#include "base/time.h"
#include "tests/access/access_test.h"

namespace test {
namespace {

using Values = AccessTest;
using orv::ok;

TEST_F(Values, CopyTheSmallerOfAttributeAndBuffer) {
  load();
  const orv_tInt32 four[] = {1, 2, 3, 4};
  // Gears holds three elements, so 12 of the 16 bytes are copied. The fourth number must not reach
  // the attributes beside it.
  ASSERT_EQ(gdh_SetObjectInfo("Line-Motor.Main.Gears", four, sizeof four), GDH__SUCCESS);
  EXPECT_EQ(motor->Main.Gears[2], 3);
  EXPECT_EQ(motor->Spares[0].Speed, 0);

  const orv_sAttrRef gears = aref("Twin.Main.Gears");
  // Writes 4 bytes into an attribute of 12, which replaces the first element only and gives 4, 2,
  // 3.
  ASSERT_EQ(gdh_SetObjectInfoAttrref(&gears, &four[3], 4), GDH__SUCCESS);

  std::vector<orv_tInt32> got(4, -1);
  // The buffer is the smaller side here: 8 bytes give two elements and the rest keeps -1.
  ASSERT_EQ(gdh_GetObjectInfoAttrref(&gears, got.data(), 8), GDH__SUCCESS);
  EXPECT_EQ(got, (std::vector{4, 2, -1, -1}));
  ASSERT_EQ(gdh_GetObjectInfo("Twin.Main.Gears", got.data(), 16), GDH__SUCCESS);
  EXPECT_EQ(got, (std::vector{4, 2, 3, -1}));
  EXPECT_EQ(get<Motor>("Line-Motor").Main.Gears[1], 2);
}

TEST_F(Values, OfAPointerAttributeLieInItsCell) {
  load();
  gdh_StoreRtdbPointer(&motor->Cell, &drive->Speed);
  // The pointer is stored by this process and followed by another, so it has to mean the same cell
  // in both.
  EXPECT_EQ(other_process([] { set("Line-Motor.Cell", 2.5F); }).wait(), 0);
  EXPECT_EQ(drive->Speed, 2.5F);
  EXPECT_EQ(get<float>("Line-Motor.Cell"), 2.5F);
}

// Outside the test because the log function is a lambda without captures.
int logged_writes = 0;

TEST_F(Values, ThatAreRefusedChangeNothing) {
  load();
  ASSERT_TRUE(ok(gdh_SetObjectReadOnly(drive.oid())));
  gdh_RegisterLogFunction([](const char*, const void*, unsigned) { ++logged_writes; });

  // The write status defaults to the read status, which works because read is declared first. Only
  // rows where reading succeeds and writing does not give both.
  const struct {
    const char* name;
    orv_tStatus read;
    orv_tStatus write = read;
  } cases[] = {
      {nullptr, GDH__BADARG},
      {"", CDH__NONAME},
      {"Line-Nothing.Value", HASH__NOTFOUND},
      {"Line-Motor.Nothing", GDH__ATTRIBUTE},
      {"Line-Motor.Main.Gears[3]", GDH__SUBSCRIPT},
      {"Line-Motor.Cell", GDH__RTDBNULL},
      {"Line-Motor.Serial", GDH__SUCCESS, GDH__READONLY},
      {"Line-Drive.Speed", GDH__SUCCESS, GDH__READONLY},
  };
  for (const auto& c : cases) {
    orv_tInt32 value = 77;
    // The write comes first on purpose. If it had changed the attribute, the read would return 77
    // where 0 is expected. When the read fails too, 77 shows that the buffer was left alone.
    EXPECT_EQ(gdh_SetObjectInfo(c.name, &value, sizeof value), c.write) << c.name;
    EXPECT_EQ(gdh_GetObjectInfo(c.name, &value, sizeof value), c.read) << c.name;
    EXPECT_EQ(value, ok(c.read) ? 0 : 77) << c.name;
  }
  EXPECT_EQ(gdh_SetObjectInfo("Line-Motor.State", nullptr, 4), GDH__BADARG);
  EXPECT_EQ(logged_writes, 0);
  // Making the object read-only must not keep another process from reading it.
  EXPECT_EQ(other_process([] { get<float>("Line-Drive.Speed"); }).wait(), 0);
}

TEST_F(Values, DisableWordIsReadOnlyWhereThereIsOne) {
  load();
  motor->DisableMain = 1;
  const orv_sAttrRef main = aref("Line-Motor.Main");
  const orv_sAttrRef spare = aref("Line-Motor.Spares[0]");

  orv_tDisableAttr disabled = 0;
  // Neither this spare nor the whole object has a disable word, so there is nothing to report.
  EXPECT_EQ(gdh_ArefDisabled(&spare, &disabled), GDH__NOATTR);
  EXPECT_EQ(gdh_ArefDisabled(&motor.aref(), &disabled), GDH__NOATTR);
  EXPECT_EQ(gdh_ArefDisabled(&main, &disabled), GDH__SUCCESS);
  EXPECT_EQ(disabled, 1U);
}

TEST_F(Values, WriteLogHearsOfWritesByNameAndMayUseTheAccessors) {
  load();
  // Static, so that the lambda can use it without a capture.
  static std::vector<std::string> heard;
  gdh_RegisterLogFunction([](const char* name, const void*, unsigned size) {
    orv_tTime time;
    orv_tString32 label;
    // Reading back from inside the callback shows that the new value is already in place, and that
    // the accessors can be called here without blocking.
    gdh_GetObjectInfoTime("Twin.Started", &time);
    gdh_GetObjectInfoStr("Twin.Label", label, sizeof label);
    // The parentheses make the right side a std::string first. Without them two character pointers
    // would be added, which does not compile.
    heard.push_back(name + (" " + std::to_string(size) + " " + std::to_string(time.tv_sec) + label));
  });

  const orv_tTime time{5, 0};
  const orv_tDeltaTime delta{6, 0};
  const orv_sAttrRef started = aref("Twin.Started");
  EXPECT_TRUE(ok(gdh_SetObjectInfoTime("Twin.Started", &time)));
  EXPECT_TRUE(ok(gdh_SetObjectInfoStr("twin.label", "M1", 3)));
  EXPECT_TRUE(ok(gdh_SetObjectInfoDeltaTime("Twin.RunTime", &delta)));
  EXPECT_TRUE(ok(gdh_SetObjectInfo("Twin.State", &delta, sizeof delta)));
  // This write goes through a reference and not a name, so the log must not hear of it: five
  // writes, four entries.
  EXPECT_TRUE(ok(gdh_SetObjectInfoAttrref(&started, &time, sizeof time)));

  // Names appear as the caller spelled them, hence "twin.label", and sizes are those the caller
  // passed.
  EXPECT_EQ(heard, (std::vector<std::string>{"Twin.Started 16 5", "twin.label 3 5M1", "Twin.RunTime 16 5M1",
                                             "Twin.State 16 5M1"}));
  EXPECT_EQ(motor->RunTime, delta);
}

TEST_F(Values, AccessorsPadAndCutStringsAndStampTheTime) {
  load();
  char text[] = "######";
  gdh_SetStrDL(text, "ab", 4);
  // Two characters are padded with zeros up to the size of 4, and the bytes behind stay.
  EXPECT_EQ(std::string(text, 6), std::string("ab\0\0##", 6));
  gdh_GetStrDL("abcdefgh", text, 4);
  // A cut string gets no terminator. The comparison works because the array's own terminator is
  // still at its end.
  EXPECT_STREQ(text, "abcd##");

  orv_tTime before;
  time_GetTime(&before);
  // With no time given, the current time is stored, which cannot lie before the one taken above.
  gdh_SetTimeDL(&motor->Started, nullptr);
  EXPECT_GE(time_Acomp(&motor->Started, &before), 0);
}

TEST_F(Values, AccessorsNeverSeeHalfOfAnotherProcessesWrite) {
  load();
  auto writer = other_process([&] {
    for (orv_tInt64 i = 0;; ++i) {
      // Both halves of the time are equal and the label repeats one letter, so a mixture of two
      // writes is visible to the reader.
      const orv_tTime time{i % 1000, i % 1000};
      gdh_SetTimeDL(&motor->Started, &time);
      gdh_SetStrDL(motor->Super.Label, std::string(31, 'a' + i % 26).c_str(), 32);
    }
  });

  int changes = 0;
  // Ends after 200 different times were seen, or early if the writer stops. In that case the check
  // after the loop fails and prints the writer's output.
  for (orv_tTime time{}, previous{}; changes < 200 && writer.running(); previous = time) {
    orv_tString32 label;
    ASSERT_TRUE(ok(gdh_GetObjectInfoTime("Line-Motor.Started", &time)));
    ASSERT_TRUE(ok(gdh_GetObjectInfoStr("Line-Motor.Label", label, sizeof label)));
    ASSERT_EQ(time.tv_sec, time.tv_nsec);
    ASSERT_EQ(std::count(label, label + 31, label[0]), 31);
    changes += time != previous;
  }
  EXPECT_EQ(changes, 200) << writer.output();
}

TEST_F(Values, ThreadsTakeTurns) {
  load();
  std::vector<std::jthread> threads;
  for (int gear = 0; gear < 3; ++gear) {
    threads.emplace_back([name = "Line-Drive.Gears[" + std::to_string(gear) + "]"] {
      // Reading and writing are two separate calls, so each thread has a gear of its own. Two
      // threads on one gear could lose steps.
      for (int i = 0; i < 1000; ++i) set(name, get<orv_tInt32>(name) + 1);
    });
  }
  // Destroying the threads joins them, so the gears are final before they are counted.
  threads.clear();
  EXPECT_EQ(std::ranges::count(drive->Gears, 1000), 3);
}

}  // namespace
}  // namespace test
