/*
 * Runs limit and position supervision one scan at a time and checks in which scan an alarm is
 * shown, reported or withdrawn. The fixture hangs an analog and a digital input on a recorded
 * card; a test adds supervisions under them, calls `init_io`, then sets an input and scans. Delays
 * are counted in scans, and the tests clear the send flags themselves as they read them.
 */
#include "io/supervision.h"

#include <gmock/gmock.h>

#include "tests/io/recording_driver.h"

namespace test {
namespace {

class Supervision : public RecordingTest {
 protected:
  Supervision() {
    add_rack("Node-R");
    add_unit<RecordedCard>("Node-R-C");
    level = add_point<AiPoint>("Node-R-C-Level");
    door = add_point<DiPoint>("Node-R-C-Door");
  }

  // `Signal0` is the level and `Signal1` the door, by the order of `add_point` in the constructor.
  standin::Object<orv_sClass_ASup> add_limit(const std::string& name, bool high, float limit, float delay = 0) {
    const auto sup = plant.add<orv_sClass_ASup>("Signal0-" + name);
    sup->High = high;
    sup->CtrlLimit = limit;
    sup->Hysteres = 2;
    sup->Timer.TimerTime = delay;
    return sup;
  }

  standin::Object<orv_sClass_DSup> add_position(const std::string& name, float delay) {
    const auto sup = plant.add<orv_sClass_DSup>("Signal1-" + name);
    sup->CtrlPosition = 1;
    sup->Timer.TimerTime = delay;
    return sup;
  }

  /// Scans once with `value`, and takes what the supervision shows: Action, Detect message, Return message.
  std::string after(float value, const auto& sup) {
    level.value() = value;
    read_inputs();
    return {sup->Action ? 'A' : '-', std::exchange(sup->DetectSend, 0) ? 'D' : '-',
            std::exchange(sup->ReturnSend, 0) ? 'R' : '-'};
  }

  AiPoint level;
  DiPoint door;
};

TEST_F(Supervision, ALimitReportsOnceAndReturnsBeyondItsHysteresis) {
  const auto high = add_limit("High", true, 80);
  const auto low = add_limit("Low", false, 20, -1);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // A value equal to the limit is not beyond it. With a hysteresis of 2, the high alarm returns at
  // 78 and the low one at 22.
  EXPECT_EQ(after(80, high), "---");
  EXPECT_EQ(after(81, high), "AD-");
  EXPECT_EQ(high->ActualValue, 81);
  EXPECT_NE(high->DetectTime, orv_tTime{});
  EXPECT_EQ(after(79, high), "A--");
  EXPECT_EQ(after(78, high), "--R");
  EXPECT_EQ(after(90, high), "A--");

  // Until the first alarm is acknowledged, a new one shows but sends nothing.
  high->AlarmCheck = 1;
  EXPECT_EQ(after(90, high), "AD-");

  // Blocking holds back only the message, which follows in the first scan after it ends.
  low->Blocked = 1;
  EXPECT_EQ(after(19, low), "A--");
  low->Blocked = 0;
  EXPECT_EQ(after(19, low), "AD-");
  EXPECT_EQ(after(21, low), "A--");
  EXPECT_EQ(after(22, low), "--R");
}

TEST_F(Supervision, OverlappingDelaysEndEachInItsOwnScan) {
  const auto slow = add_limit("Slow", true, 50, 1.0F);
  const auto cancelled = add_limit("Cancelled", true, 80, 0.7F);
  const auto quick = add_position("Quick", 0.2F);
  const auto restarted = add_position("Restarted", 0.7F);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  std::vector<std::pair<int, std::string>> reports;
  for (int scan = 0; scan < 20; ++scan) {
    // A scan is 0.1 seconds. Slow runs from scan 0 to 10; Cancelled falls below 78 at scan 3,
    // before its 0.7 seconds are over. The door drops out at scan 5, so Restarted counts again
    // from 6 to 13, while Quick has reported at 3 and, not acknowledged, stays silent.
    level.value() = scan < 3 ? 90 : 60;
    door.value() = scan >= 1 && scan != 5;
    read_inputs();

    const std::pair<const char*, orv_tBoolean&> flags[] = {{"slow", slow->DetectSend},
                                                           {"cancelled", cancelled->DetectSend},
                                                           {"quick", quick->DetectSend},
                                                           {"restarted", restarted->DetectSend}};
    for (const auto& [name, flag] : flags) {
      if (std::exchange(flag, 0)) reports.emplace_back(scan, name);
    }
  }
  EXPECT_EQ(reports, (decltype(reports){{3, "quick"}, {10, "slow"}, {13, "restarted"}}));
}

TEST_F(Supervision, ADelayLeftByAnEarlierProcessStartsOver) {
  const auto sup = add_position("Open", 0.2F);
  // Looks like a running delay, though this process has not started the timer. Two full scans must
  // pass before the report in the third.
  sup->Timer.TimerFlag = sup->Timer.TimerCount = 1;
  sup->DetectCheck = 0;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  door.value() = 1;
  for (const char* shown : {"A--", "A--", "AD-"}) EXPECT_EQ(after(0, sup), shown);
}

TEST_F(Supervision, ADelayRestartedFromOutsideIsListedOnceAndStoppedAtClose) {
  const auto sup = add_limit("High", true, 80, 0.5F);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  after(90, sup);

  // Asks for the delay again while the timer is still listed. Five scans less one tick leave 4; a
  // second entry in the list would tick twice and leave 3.
  sup->Timer.TimerFlag = 0;
  sup->DetectCheck = 1;
  after(90, sup);
  EXPECT_EQ(sup->Timer.TimerCount, 4);

  close_io();
  EXPECT_EQ(sup->Timer.TimerFlag, 0);
}

}  // namespace
}  // namespace test
