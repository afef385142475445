/*
 * Checks how orders in the simulator's configuration halt, step and release PLC threads. An order
 * is a count in one of its fields, and the scans that follow bring it down to 0. The fixture fills
 * in the configuration before scanning starts; the tests then take turns between writing an order
 * and giving threads their scans by hand, so the sequence of scans decides the outcome.
 */
#include "tests/plc/plc_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using Config = orv_sClass_SimulateConfig;

/// Three threads, of which the simulator lists A and B in the other order, and has selected those two.
class Simulator : public PlcTest {
 protected:
  void SetUp() override {
    for (const char* name : {"A", "B", "C"}) add_thread(name);
    config->InitDone = 1;
    // B comes before A here, so an index into this list is no index into `threads`:
    // ThreadStatus[1] is the status of B.
    config->PlcThreads[1] = threads[1].object.oid();
    config->PlcThreads[2] = threads[0].object.oid();
    config->PlcThreads[3] = threads[2].object.oid();
    config->ThreadSelected[1] = config->ThreadSelected[2] = 1;

    start_scanning();
    io_handler->IOSimulFlag = 1;
  }

  /// Gives the threads a scan each, in that order. Returns those whose code ran.
  std::string turns(std::string_view order) {
    std::string ran;
    for (const char name : order) {
      if (!scan(threads[name - 'A']).empty()) ran += name;
    }
    return ran;
  }

  standin::Object<Config> config = plant.add<Config>("Node-Simulator");
};

TEST_F(Simulator, HaltsStepsAndContinuesTheSelectedThreads) {
  // The rows run in sequence, and a row starts from the state the one before it left. After the
  // first, A is halted and B runs on.
  const struct {
    orv_tInt32 Config::*order;
    orv_tInt32 count;
    const char* turns;
    const char* ran;
    orv_tStatus status_of_b;
  } script[] = {
      {&Config::PlcHaltOrder, 1, "CABA", "CB", SIM__THREAD_RUNNING},
      {&Config::PlcStepOrder, 2, "AAB", "AB", SIM__THREAD_RUNNING},
      {&Config::PlcHaltOrder, 1, "ABC", "C", SIM__THREAD_HALT},
      {&Config::PlcStepOrder, 4, "AAABBAAB", "AB", SIM__THREAD_HALT},
      {&Config::PlcLoadOrder, 2, "CAB", "C", SIM__THREAD_HALT},
      {&Config::PlcContinueOrder, 2, "ABCAB", "ABCAB", SIM__THREAD_RUNNING},
  };

  for (const auto& step : script) {
    (*config).*step.order = step.count;
    EXPECT_EQ(turns(step.turns), step.ran) << &step - script;
    EXPECT_EQ((*config).*step.order, 0) << &step - script;
    EXPECT_EQ(config->ThreadStatus[1], step.status_of_b) << &step - script;
  }
}

TEST_F(Simulator, AHaltedThreadKeepsItsPeriodAndDoesNotCountThePause) {
  TestThread& thread = threads[0];
  scan(thread);

  config->PlcHaltOrder = 1;
  // The eight turns without a run still take 250 ms each: with the first scan that makes 9 * 250 =
  // 2250 ms.
  scan(thread, 8);
  EXPECT_EQ(clock.elapsed(), 2250ms);
  EXPECT_EQ(thread.loops, 1U);

  config->PlcContinueOrder = 1;
  scan(thread);
  EXPECT_EQ(thread.ActualScanTime, 0.25F);
  EXPECT_EQ(thread.sliped, 0U);
}

TEST_F(Simulator, IsObeyedOnlyWhileItIsEnabled) {
  config->PlcHaltOrder = 2;
  io_handler->IOSimulFlag = 0;
  EXPECT_EQ(turns("AB"), "AB");

  io_handler->IOSimulFlag = 1;
  EXPECT_EQ(turns("AB"), "");

  config->Disable = 1;
  EXPECT_EQ(turns("AA"), "AA");
  config->Disable = 0;
  // A was released by its turns while the simulator was disabled. B had no turn in that time, so
  // its halt still holds.
  EXPECT_EQ(turns("AB"), "A");
}

}  // namespace
}  // namespace test
