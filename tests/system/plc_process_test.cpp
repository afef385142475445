// The PLC executables, from their start to their exit.
#include <sched.h>
#include <sys/resource.h>

#include <cmath>
#include <functional>

#include <gmock/gmock.h>

#include "base/clock.h"
#include "base/time.h"
#include "db/gdb.h"
#include "db/lock.h"
#include "plc/init_flags.h"
#include "tests/support/child_process.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// Counts the direct links held in the node's database. The PLC process changes that list at run
// time, so the count is read under the database lock. Tests compare it before and after a run to
// see that the process gave its links back.
orv_tUInt32 direct_links() {
  const orv::db::ScopeLock lock;
  return gdbroot->db->dl_lc;
}

// Reads the event bits through which node and processes shake hands. As the tests below show,
// initialising leaves 0x0C and starting adds 0x30, while the process object's slot adds one bit
// more: 0x1000 for the first, 0x2000 for the second, 0x4000 for the third.
orv_tBitMask init_flags() { return qcom_EventMask(nullptr, &qcom_cQini); }

class PlcProcess : public SystemTest {
 protected:
  struct Window {
    orv_tBoolean ScanOff;
    orv_tUInt32 Version;
  };

  /// What rt_plc_core needs, its process and thread apart.
  void describe_core_window() {
    using Body = Window;
    plant.classes.define<Body>("Window", 0x00100008).with({ORV_BOOLEAN(ScanOff), ORV_MEMBER(Version)});
    // The object indexes are given, not left to the order of adding, so they stay the same
    // whichever objects a test has added before.
    plant.add<Window>("Window", {.oix = 0x1a});
    // Source starts with 7 and the program carries Source to Target, so a Target of 7 shows that
    // the initial value was taken over and that a scan has run.
    plant.add<orv_sClass_Iv>("Source", {.oix = 21})->InitialValue = 7;
    plant.add<orv_sClass_Iv>("Target", {.oix = 24});
  }

  // Polls, because the value arrives with a scan of another process. It is false if the value has
  // not come by the time that eventually() gives up.
  [[nodiscard]] static bool target_becomes(orv_tInt32 value) {
    return eventually([&] { return get<orv_tInt32>("Target.ActualValue") == value; });
  }

  /// By the time that the other thread has counted on, this one is all but sure to be held in its scan.
  static void hold_thread_a() {
    set("HoldA.ActualValue", 1);
    // A stays held until the test writes 0 to HoldA.ActualValue. A failure here is not fatal, so
    // the test goes on after it.
    EXPECT_TRUE(keeps_counting("B"));
  }
};

// Follows one process object through two lives: the first ends by a stop, which saves, the second
// by a terminate, which does not.
TEST_F(PlcProcess, CoreRunsStopsWithItsValuesSavedAndRestartsWithThem) {
  const auto process = plant.add<orv_sClass_PlcProcess>("Node-Plc");
  plant.add<orv_sClass_PlcThread>("Node-Plc-Thread")->ScanTime = 0.005F;
  describe_core_window();
  load();
  // Taken before the launch as the baseline that the count must come back to after each of the two
  // ends.
  const orv_tUInt32 links_before = direct_links();

  // Launched and ordered step by step instead of by run(), so that the flags and Target can be
  // looked at between the two orders.
  launch("rt_plc_core");
  handshake().initialise();
  EXPECT_EQ(init_flags(), 0x100CU);
  // Source already has its 7 to give, but no scan may run before the order to start.
  EXPECT_EQ(get<orv_tInt32>("Target.ActualValue"), 0);

  handshake().start();
  EXPECT_EQ(init_flags(), 0x103CU);
  EXPECT_TRUE(target_becomes(7));
  EXPECT_TRUE(eventually([&] { return node->status_of(errh_eAnix_plc1) == ORV__SRUN; }));
  set("Source.ActualValue", 42);
  EXPECT_TRUE(target_becomes(42));

  handshake().stop();
  // The stop copies the actual value to InitialValue, which is where the next process finds it.
  EXPECT_EQ(get<orv_tInt32>("Target.InitialValue"), 42);
  EXPECT_EQ(direct_links(), links_before);
  // Needs no polling, unlike the running status above: stop() returns after the process has
  // answered.
  EXPECT_EQ(node->status_of(errh_eAnix_plc1), ORV__SRVTERM);
  EXPECT_NE(process->StartTime, orv_tDeltaTime{});
  EXPECT_NE(process->StopTime, orv_tDeltaTime{});
  // Equal counts let through errors about thread priority, which a run without the right to raise
  // it may log, and no other error: 0 and 0 pass, as do 1 and 1, but not 2 and 1.
  EXPECT_EQ(logged("E orv_plc"), logged("Failed to set priority"));

  set("Source.ActualValue", 0);
  set("Target.ActualValue", 0);
  set("Window.ScanOff", 1);
  // The cells outlive the first process, so they were zeroed to make sure that a 42 comes from the
  // saved values. With ScanOff set, Target has to get its 42 from its own InitialValue and not
  // from a scan that copies Source.
  run("rt_plc_core");
  EXPECT_EQ(get<orv_tInt32>("Source.ActualValue"), 42);
  EXPECT_EQ(get<orv_tInt32>("Target.ActualValue"), 42);

  set("Source.ActualValue", 5);
  // Source holds 5 now, and a terminate must leave the saved 42 as it is. The links are given back
  // all the same.
  handshake().terminate();
  EXPECT_EQ(get<orv_tInt32>("Source.InitialValue"), 42);
  EXPECT_EQ(direct_links(), links_before);
}

// The process is started by hand under a path of its own, without the handshake. From the path it
// must find Node-Plc2, the third PlcProcess object, and with it the third status slot and the
// third process bit.
TEST_F(PlcProcess, TakesItsObjectSlotAndBitFromItsName) {
  plant.add<orv_sClass_PlcProcess>("Node-First");
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  describe_counting("Node-Plc2");
  load();

  // The directory holds a dot and the file name an ending, neither of which may spoil the object's
  // name. PLC2 differs from Plc2 in case and must still find it.
  const std::string name = "/opt/a.b/plc_" + bus_id() + "_PLC2.exe";
  // The first string is passed as the program's own name, which differs from the file that is run.
  // Here -m is the second argument, and the process runs instead of listing its drivers.
  standin::Subprocess process(standin::executable_beside_own("counting_plc"), {name, "first", "-m"});
  qcom_SignalOr(nullptr, &qcom_cQini, 0x14);
  // The orders to initialise and to start were given at once, as 0x04 and 0x10. The process
  // answers with 0x08 and 0x20 and sets its own 0x4000: 0x14 + 0x28 + 0x4000 = 0x403C.
  ASSERT_TRUE(eventually([] { return init_flags() == 0x403C; }));

  EXPECT_TRUE(eventually([&] { return node->status_of(errh_eAnix_plc3) == ORV__SRUN; }));
  orv_tOid object;
  gdh_NameToObjid("Node-Plc2", &object);
  EXPECT_EQ(plant.node()->ProcObject[42], object);
  EXPECT_EQ(get<orv_tOid>("Node-Plc2.PlcThreadObjects[1]"), threads[1].oid());
  EXPECT_GT(logged("I PLC2 "), 0);

  // With both orders it terminates: it saves nothing, and does not answer.
  ASSERT_TRUE(keeps_counting("A"));
  qcom_SignalOr(nullptr, &qcom_cQini, 0x240);
  EXPECT_EQ(process.wait(20s), 0);
  // 0x403C with the two orders, 0x240, is 0x427C, so the process has added no bit of its own.
  EXPECT_EQ(init_flags(), 0x427CU);
  // A has counted, so an InitialValue of 0 means that its count was not saved.
  EXPECT_EQ(get<orv_tInt32>("Counts-A.InitialValue"), 0);
  EXPECT_EQ(direct_links(), 0U);
}

TEST_F(PlcProcess, IsLaunchedUnderTheBusThatANodeWithoutABusNumberHas) {
  describe_counting();
  // The cast gives both elements one type, without which the type of the braced list could not be
  // deduced. A null pointer stands for a variable that is not set.
  for (const char* bus_id : {static_cast<const char*>(nullptr), "0"}) {
    // Each case builds its node in a child process, so the second one finds nothing of the first.
    // What fails in the child comes back as its exit code and output.
    const Outcome outcome = run_in_child([&] {
      // Has to come before load(), so that node and process both start under the changed variable.
      const standin::ScopedVariable bus("ORV_BUS_ID", bus_id);
      load();
      run("counting_plc", "Plc");
      EXPECT_TRUE(keeps_counting("A"));
      handshake().stop();
    });
    EXPECT_EQ(outcome.exit_code, 0) << (bus_id != nullptr ? bus_id : "unset") << "\n" << outcome.output;
  }
}

TEST_F(PlcProcess, TwoProcessesShareANode) {
  plant.add<orv_sClass_PlcProcess>("Node-Core");
  plant.add<orv_sClass_PlcThread>("Node-Core-Thread")->ScanTime = 0.005F;
  describe_core_window();
  describe_counting();
  load();

  // Only launched here: the handshake takes no further process once it has given the order to
  // initialise. The run() below launches the second one and then gives the orders to both.
  launch("rt_plc_core");
  run("counting_plc", "Plc");
  // Both process bits over the finished start: 0x1000 + 0x2000 + 0x3C = 0x303C.
  EXPECT_EQ(init_flags(), 0x303CU);
  EXPECT_TRUE(target_becomes(7));
  EXPECT_TRUE(keeps_counting("B"));
  handshake().stop();
}

// Sends a zeroed message to queues that may belong to the process. It must neither stop a thread
// nor end the process.
TEST_F(PlcProcess, AStrayMessageIsNoOrder) {
  describe_counting();
  load();
  standin::Subprocess& process = run("counting_plc", "Plc");

  // Queue indexes are handed out in order, so the process's are among the first few.
  const qcom_sPut stray{};
  // Begins just after the node's own queue, so that the node does not get the message itself. If
  // that queue were 1, the indexes 2 to 9 would get one.
  for (qcom_tQix qix = node->node().messages().queue().qix + 1; qix < 10; ++qix) {
    const qcom_sQid queue{qix, 0};
    qcom_Put(nullptr, &queue, &stray);
  }

  EXPECT_TRUE(keeps_counting("A"));
  // No exit code means that the process is still running.
  EXPECT_EQ(process.exit_code(), std::nullopt);
  handshake().stop();
}

// An exit code of 0 is no proof of a save. The stop has to go by the answers of the threads, and
// names those that gave none.
TEST_F(PlcProcess, AStopIsNoSuccessWhenTheProcessLeftWithoutSaving) {
  describe_counting();
  load();
  standin::Subprocess& process = run("counting_plc", "Plc");

  // The message system's handler ends a process with success at SIGINT.
  kill(process.pid(), SIGINT);
  // The process must be gone before the stop is ordered, or it might still answer.
  ASSERT_EQ(process.wait(20s), 0);
  EXPECT_THAT([&] { handshake().stop(); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                  "no answer to the order to stop before its processes exited; not answered: Node-Plc-A, Node-Plc-B")));
}

// Holds A in its scan while the stop is ordered. The process must wait for that scan to end before
// it saves, or the saved count could lack what the scan still adds.
TEST_F(PlcProcess, SavesOnlyWhenTheScansHaveEnded) {
  describe_counting();
  load();
  standin::Subprocess& process = run("counting_plc", "Plc");
  hold_thread_a();

  // Signalled directly, since handshake().stop() would wait for the answer, and A can be released
  // only after the order has been taken.
  qcom_SignalOr(nullptr, &qcom_cQini, orv::plc::kStop);
  // This status shows that the process has taken the order while A is still held.
  ASSERT_TRUE(eventually([&] { return node->status_of(errh_eAnix_plc1) == ORV__SRVTERM; }));
  set("HoldA.ActualValue", 0);

  EXPECT_EQ(process.wait(20s), 0);
  // Both are read after the exit, when no thread can change the count any more.
  EXPECT_EQ(get<orv_tInt32>("Counts-A.InitialValue"), count_of("A"));
}

// B is supervised with a short limit and stops at once, while A keeps the process alive. B's limit
// then runs out, which must not count as a stall.
TEST_F(PlcProcess, TakesNoThreadThatHasStoppedForAStalledOne) {
  describe_counting();
  // With a period of 2 s, A has time to be held in its first scan and still end it before the next
  // one is due.
  threads[0]->ScanTime = 2;
  const auto watchdog = plant.add<orv_sClass_CycleSup>("Node-Plc-B-Watchdog");
  watchdog->MaxDelay = 0.05F;
  // With this action a stall taken for real would set EmergBreakTrue, which is checked at the end.
  watchdog->DelayAction = orv_eSupDelayActionEnum_StopIO;
  load();
  set("HoldA.InitialValue", 1);
  // HoldA was set through its InitialValue, so that A is held from its first scan on.
  standin::Subprocess& process = run("counting_plc", "Plc");
  ASSERT_TRUE(keeps_counting("B"));

  // A is in its first period, and will end its scan in time, after B has stopped for good.
  qcom_SignalOr(nullptr, &qcom_cQini, orv::plc::kStop);
  // While B scans, the limit moves ahead of the clock. Once the clock has passed it, B has stopped
  // renewing it, and a supervisor that ignored the stop would have cause to act.
  ASSERT_TRUE(eventually([&] {
    const orv_tTime limit{watchdog->NextLimit.tv_sec, watchdog->NextLimit.tv_nsec};
    const orv_tTime now = orv::monotonic_now();
    return time_Acomp_NE(&now, &limit) > 0;
  }));
  set("HoldA.ActualValue", 0);

  EXPECT_EQ(process.wait(20s), 0);
  // A ended the scan that it was held in and began no other.
  EXPECT_EQ(count_of("A"), 1);
  EXPECT_EQ(get<orv_tBoolean>("Node.EmergBreakTrue"), 0U);
  EXPECT_EQ(logged("CycleSup delayed"), 0);
}

// A is held for longer than its watchdog's 1 s. The node must break and I/O stop, while B scans on
// and the process still stops when told to.
TEST_F(PlcProcess, AStalledThreadBreaksTheNodeAndDoesNotHoldUpTheStop) {
  describe_counting();
  const auto watchdog = plant.add<orv_sClass_CycleSup>("Node-Plc-A-Watchdog");
  watchdog->MaxDelay = 1;
  watchdog->DelayAction = orv_eSupDelayActionEnum_StopIO;
  load();
  run("counting_plc", "Plc");
  // The supervision must have seen A cycle before A is held.
  ASSERT_TRUE(eventually([] { return get<orv_tUInt32>("Node-Plc-A-Watchdog.CycleCount") > 0; }));

  hold_thread_a();
  ASSERT_TRUE(eventually([&] { return node->status_of(errh_eAnix_plc1) == PLC__IOSTALLED; }));
  EXPECT_TRUE(keeps_counting("B"));
  EXPECT_EQ(get<orv_tBoolean>("Node.EmergBreakTrue"), 1U);
  EXPECT_EQ(node->io_handler().IOReadWriteFlag, 0U);

  // HoldA is still 1, so A cannot end its scan. The stop has to go on without it and log its name.
  handshake().stop();
  EXPECT_EQ(logged("Thread \"Plant:Node-Plc-A\" did not stop"), 1);
}

TEST_F(PlcProcess, KeepsToItsCpuMask) {
  // The CPU that the test runs on is one that it is allowed to use, which need not be true of a
  // CPU picked by number.
  const int cpu = sched_getcpu();
  // The mask is a 32-bit word, and shifting 1U by 32 or more is undefined. CPU 3, for one, gives
  // the mask 8.
  if (cpu >= 32) GTEST_SKIP() << "a mask has no bit for this CPU";
  describe_counting();
  load();
  set("Node-Plc.CpuMask", 1U << cpu);

  cpu_set_t cpus;
  // For a process id, the call reports the affinity of the process's main thread.
  ASSERT_EQ(sched_getaffinity(run("counting_plc", "Plc").pid(), sizeof cpus, &cpus), 0);
  EXPECT_TRUE(CPU_COUNT(&cpus) == 1 && CPU_ISSET(cpu, &cpus));
}

// A killed process has no chance to save, to answer or to give back its links. The next one must
// start all the same and leave no link behind.
TEST_F(PlcProcess, RestartsAfterItWasKilled) {
  describe_counting();
  load();
  run("counting_plc", "Plc").kill();
  EXPECT_THROW(handshake().check_running(), std::runtime_error);

  // Brings the handshake back to where a process can be launched, without an answer from the one
  // that was killed.
  handshake().reset();
  run("counting_plc", "Plc");
  EXPECT_TRUE(keeps_counting("A"));
  handshake().stop();
  EXPECT_EQ(direct_links(), 0U);
}

// A fault in the program must be reported with its thread and phase, and the process must still
// die by the signal that it would have died by anyway.
TEST_F(PlcProcess, AProgramThatTrapsSaysWhichThreadInWhatAndEndsAsBefore) {
  const struct {
    const char* executable;
    std::string line;  ///< On standard error.
    std::string end;   ///< What the node says.
    int exit_code;
    // How far A counts before the end: 5 for a trap in a scan, 0 for a failure in init, which
    // comes before the first scan.
    orv_tInt32 scans;
  } cases[] = {
      {"trapping_plc", "Plc thread \"Plant:Node-Plc-A\" trapped in exec on SIGSEGV (segmentation fault)\n",
       "ended on SIGSEGV (segmentation fault) before it was told to stop", killed_by(SIGSEGV), 5},
      {"overflowing_plc", "Plc thread \"Plant:Node-Plc-A\" trapped in exec on SIGSEGV (segmentation fault)\n",
       "ended on SIGSEGV (segmentation fault) before it was told to stop", killed_by(SIGSEGV), 5},
      {"throwing_plc", "Plc thread \"Plant:Node-Plc-A\" ended in init on an exception: no recipe for this plant\n",
       "ended on SIGABRT (aborted) before it was told to stop", killed_by(SIGABRT), 0},
  };
  describe_counting();
  for (const auto& c : cases) {
    const Outcome outcome = run_in_child([&] {
      // The process inherits this limit, so its death by a signal leaves no core file.
      const rlimit no_core_file{0, 0};
      setrlimit(RLIMIT_CORE, &no_core_file);
      load();
      standin::Subprocess& process = launch(c.executable, "Plc");

      std::string ended;
      try {
        // A failure in init makes one of the orders throw. A trap in a scan comes after the start,
        // so the exit is awaited and check_running() then throws. Either way the message lands in
        // ended.
        handshake().initialise();
        handshake().start();
        process.wait(20s);
        handshake().check_running();
      } catch (const std::runtime_error& error) {
        ended = error.what();
      }
      EXPECT_EQ(ended, "plc_" + bus_id() + "_Plc " + c.end);
      EXPECT_EQ(process.exit_code(), c.exit_code);
      EXPECT_EQ(count_of("A"), c.scans);
      EXPECT_EQ(get<orv_tInt32>("Counts-A.InitialValue"), 0) << "saved";
      node.reset();
    });
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(c.line)) << c.executable;
  }
}

TEST_F(PlcProcess, NeedsNoNodeToListItsDriversButOneToRun) {
  const std::string executable = standin::executable_beside_own("counting_plc");

  const Outcome listed = run_program({executable, "-m"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_THAT(listed.output, HasSubstr("ProjectRack"));
  EXPECT_THAT(listed.output, HasSubstr("Modbus_TCP_Slave"));

  const int code = run_program({executable}).exit_code;
  // A crash is no answer to a missing node: the program has to end with a failure code of its own.
  EXPECT_TRUE(code > 0 && code != killed_by(SIGSEGV) && code != killed_by(SIGABRT)) << code;
}

// One way to spoil a node, with the traces that the failed start must leave. The text in line is a
// part of a log line and must be found exactly once.
struct Fault {
  const char* name;
  std::function<void(RunningNode&)> cause;  ///< On a loaded node that counting_plc would run on.
  const char* line;
  // Only its low byte can show as the exit code of the process.
  orv_tStatus exit_status;
  const char* object = "Plc";
};

void delete_object(const char* name) {
  orv_tOid oid;
  standin::check(gdh_NameToObjid(name, &oid), name);
  standin::check(gdh_DeleteObject(oid), name);
}

// Looks the object up by class, so it works whatever the object's name is.
void delete_io_handler(RunningNode&) {
  orv_tOid oid;
  standin::check(gdh_GetClassList(orv_eClass_IOHandler, &oid), "IOHandler");
  standin::check(gdh_DeleteObject(oid), "IOHandler");
}

// Changes B, the second thread, so the process has passed A when it meets the bad time.
auto scan_time(float seconds) {
  return [seconds](RunningNode& test) { test.threads[1]->ScanTime = seconds; };
}

// The causes are applied to the loaded node, before the launch. The first two change nothing in it
// and fail by the object's name alone. NaN compares false with everything, so a plain test for
// zero or less would let it by, and 1e-12 s is above zero but comes to 0 in whole nanoseconds.
const Fault kFaults[] = {
    {"UnknownObject", [](RunningNode&) {}, "PlcProcess object not found, Other", 1, "Other"},
    {"NameWithoutBus", [](RunningNode&) {}, "PlcProcess object not found, ", 1, ""},
    {"NoIoHandler", delete_io_handler, "Found no IOHandler-object", GDH__NO_TYPE},
    {"MissingArea", [](RunningNode&) { delete_object("orvNode-active-io-dv_init"); },
     "Direct link object orvNode-active-io-dv_init, %GDH-", GDH__NODYNLOCOBJ},
    {"ShortArea", [](RunningNode& test) { test.node->io_handler().IvCount = 1000; },
     "Direct link object orvNode-active-io-iv, %GDH-E-SIZE", GDH__SIZE},
    {"ReadOnlyThread", [](RunningNode& test) { gdh_SetObjectReadOnly(test.threads[1].oid()); },
     "Direct link to thread object \"Plant:Node-Plc-B\", %GDH-", GDH__READONLY},
    {"ZeroScanTime", scan_time(0), "Creating thread \"Plant:Node-Plc-B\", %IO-", IO__TIMEINVALID},
    {"NanScanTime", scan_time(NAN), "Creating thread \"Plant:Node-Plc-B\", %IO-", IO__TIMEINVALID},
    {"ScanTimeBelowANanosecond", scan_time(1e-12F), "Creating thread \"Plant:Node-Plc-B\", %IO-", IO__TIMEINVALID},
};

class BadStart : public SystemTest {
 protected:
  // Expects initialise() to throw once the process has gone. The exit code can therefore be read
  // without waiting.
  void expect_failure(const char* executable, const char* object, const char* line, orv_tStatus exit_status) {
    standin::Subprocess& process = launch(executable, object);
    EXPECT_THROW(handshake().initialise(), std::runtime_error);

    // The system passes on the low eight bits of an exit status: 0x1234 would arrive as 0x34.
    EXPECT_EQ(process.exit_code(), exit_status & 0xFF);
    EXPECT_EQ(logged(line), 1);
    EXPECT_EQ(logged("Plc process terminated"), 1);
    // Either slot will do, since a process that has not found its object does not know its number
    // yet.
    EXPECT_THAT((std::array{node->status_of(errh_eAnix_plc), node->status_of(errh_eAnix_plc1)}),
                testing::Contains(ORV__SRVTERM));
    // Holds also for a process that fails late, after it has made some of its links.
    EXPECT_EQ(direct_links(), 0U);
  }
};

class BadNode : public BadStart, public testing::WithParamInterface<Fault> {};

TEST_P(BadNode, EndsTheProcessWithALineAndAFailure) {
  describe_counting();
  load();
  // After load(), since the causes work on the live database, and before the launch, so that the
  // process meets the fault at its start.
  GetParam().cause(*this);
  expect_failure("counting_plc", GetParam().object, GetParam().line, GetParam().exit_status);
}

// The row's name becomes part of the test's name, so names in kFaults must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(, BadNode, testing::ValuesIn(kFaults), [](const auto& row) { return row.param.name; });

TEST_F(BadStart, AnExecutableThatIsNotThereStartsNothing) {
  describe_counting();
  load();
  const std::filesystem::path missing = standin::executable_beside_own("unbuilt_plc");
  EXPECT_THAT([&] { handshake().launch(missing, "Plc"); },
              testing::ThrowsMessage<std::system_error>(HasSubstr(missing.string() + ": No such file or directory")));

  // The failed launch must not have left a process in the handshake that the orders would then
  // wait for.
  run("counting_plc", "Plc");
  EXPECT_TRUE(keeps_counting("A"));
  handshake().stop();
}

// rt_plc_core looks for a thread object by class, hence GDH__NO_TYPE. The programs with a table of
// threads ask for given object ids and get GDH__NOSUCHOBJ, as in the next test.
TEST_F(BadStart, CoreWithoutAThreadObject) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  load();
  expect_failure("rt_plc_core", "", "Can't find PlcThread object", GDH__NO_TYPE);
}

TEST_F(BadStart, ThreadObjectMissing) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  load();
  expect_failure("counting_plc", "Plc", "Get name of thread object 0.1.1.2:1, ", GDH__NOSUCHOBJ);
}

TEST_F(BadStart, SecondThreadObjectMissing) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  // A has the index that the program expects, so the failure must come from the second entry,
  // whose id ends in 4.
  plant.add<orv_sClass_PlcThread>("Node-Plc-A", {.oix = kCountingThreads[0].thread.oix})->ScanTime = 0.005F;
  load();
  expect_failure("counting_plc", "Plc", "Get name of thread object 0.1.1.2:4, %GDH-E-NOSUCHOBJ", GDH__NOSUCHOBJ);
}

TEST_F(BadStart, ThreadObjectTwiceInTheProgram) {
  describe_counting();
  load();
  const std::string line = "PlcThread object " + std::string(cdh_ObjidToString(threads[0].oid(), false)) +
                           " is in the program's table of threads twice";
  expect_failure("doubled_plc", "Plc", line.c_str(), GDH__DUPLNAME);
}

// Both process objects exist, but the program's threads lie below Node-Plc while it is launched as
// Other.
TEST_F(BadStart, ThreadObjectOfAnotherProcess) {
  plant.add<orv_sClass_PlcProcess>("Node-Other");
  describe_counting();
  load();
  const std::string line = "PlcThread object " + std::string(cdh_ObjidToString(threads[0].oid(), false)) +
                           " of the program's table of threads is not below PlcProcess object Other";
  expect_failure("counting_plc", "Other", line.c_str(), GDH__BADPARENT);
}

TEST_F(BadStart, ThreadObjectOfAnotherClass) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  // A Dv takes the index of the first thread. The lookup of its name succeeds, and the link must
  // fail on the class.
  plant.add<orv_sClass_Dv>("Flag", {.oix = kCountingThreads[0].thread.oix});
  load();
  expect_failure("counting_plc", "Plc", "Direct link to thread object \"Plant:Flag\"", GDH__BADOBJTYPE);
}

}  // namespace
}  // namespace test
