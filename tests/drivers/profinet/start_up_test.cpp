// Starting and stopping the bus, with all that can go wrong there.
#include <pthread.h>

#include "drivers/profinet/locals.h"
#include "tests/drivers/profinet/bus_test.h"
#include "tests/support/wait.h"

namespace test::profinet {
namespace {

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::Not;

using ProfinetStartUp = BusTest;

// Linux keeps one entry in /proc/self/task for each thread of the process. The default-made
// iterator, written as {}, is the end of the directory, so the distance between the two is the
// number of threads running now.
int thread_count() { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); }

// Reads the old size before setting the new one and returns it, so that a second call with the
// result puts things back. The default holds for the whole process and affects threads created
// afterwards with default attributes, not those already running.
std::size_t exchange_default_stack_size(std::size_t size) {
  pthread_attr_t attributes;
  std::size_t previous = 0;
  pthread_getattr_default_np(&attributes);
  pthread_attr_getstacksize(&attributes, &previous);

  pthread_attr_setstacksize(&attributes, size);
  pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
  return previous;
}

TEST_F(ProfinetStartUp, DownloadsEveryStationAndGoesOnline) {
  init_bus();

  // The order matters: the configuration goes down before the stack is switched online and the
  // devices are activated. Download 0 carries the station's own settings, which are checked below,
  // while 1 and 2 belong to Tank and Mill.
  EXPECT_THAT(stack.calls, ElementsAre("init", "start", "download 0", "download 1", "download 2", "identify 0",
                                       "set_mode", "get_state", "activate", "state 1", "state 2"));
  EXPECT_THAT(log.lines(), ElementsAre("I Init of IO agent Plant:Node",
                                       "I Initializing interface for Profinet IO Master Plant:Node-Pn",
                                       "I Init of Profinet Device and Modules Plant:Node-Pn-Tank",
                                       "I Init of Profinet Device and Modules Plant:Node-Pn-Mill"));
  EXPECT_THAT((std::array{controller->Status, tank->Status, mill->Status, module->Status}), Each(PB__NORMAL));
  EXPECT_EQ(tank->State, 4U);
  EXPECT_EQ(stack.devices[0].state, 4);

  char host[80]{};
  gethostname(host, sizeof host);
  const Bytes& station = stack.devices[0].download;
  // The part compared is 12 bytes of addresses, 64 of interface name, 240 of host name and 22 of
  // fixed fields, together 338. The address stands here with its highest byte first.
  EXPECT_EQ(Bytes(station.begin(), station.begin() + 338),
            join({hex("7f000001 ff000000 00000000"), text("lo", 64), text(host, 240),
                  hex("00 00 0100 00000000 0000 0000 0117 0000 0000 0000 0000")}));
  EXPECT_THAT(agent_record(controller.oid()).Local.get<orv::profinet::io_sAgentLocal>()->ipaddress,
              ElementsAre(1, 0, 0, 127));
}

TEST_F(ProfinetStartUp, HasNoAddressOnAnInterfaceThatDoesNotExist) {
  // Copying the literal as a range takes its closing null along, so nothing of the former name is
  // left behind it. Linux interface names have at most 15 characters, so no interface can match.
  std::ranges::copy("lo:too-long-for-an-interface", controller->EthernetDevice);
  init_bus();

  const Bytes& station = stack.devices[0].download;
  // These eight bytes hold 7f000001 ff000000 when the interface is lo. Here they must stay zero,
  // and start-up still sends the download.
  EXPECT_EQ(Bytes(station.begin(), station.begin() + 8), Bytes(8));
}

TEST_F(ProfinetStartUp, ReportsAStackThatDoesNotComeUp) {
  const struct {
    const char* failing_call;
    const char* line;
  } cases[] = {
      {"start", "E Starting profistack returned with error code: 7"},
      {"set_mode", "E Profistack unable to go online, errcode: 7"},
      {"activate", "E Profistack unable to activate devices, errcode: 7"},
      {"", "E Profistack unable to set state online, errcode: 0"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Assigning the whole map drops the entry of the case before, so one call at most fails in a
    // round.
    stack.failures = {{c.failing_call, 7}};
    stack.stays_offline = *c.failing_call == '\0';
    log.clear();
    init_bus();

    EXPECT_THAT(log.lines(), Contains(c.line));
    // A stack that does not come up shows in the log and in Status, not in the results: scanning
    // and closing still succeed, and closing leaves INITFAIL standing.
    EXPECT_EQ(scan(2), IO__SUCCESS);
    EXPECT_EQ(close_io(), IO__SUCCESS);
    EXPECT_EQ(controller->Status, PB__INITFAIL);
  }
}

TEST_F(ProfinetStartUp, KeepsADeviceWhoseDownloadFailedOffTheBus) {
  // The first two cases need the file that the fixture wrote for Tank, so they come before the two
  // that overwrite it. The sizes in the last case add up to 40000 + 25536 = 65536, one more than
  // 16 bits can count.
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"refused", [&] { stack.failures["download 1"] = 5; }},
      {"negative", [&] { stack.negative = {"download 1"}; }},
      {"too large to send", [&] { write_file(tank, "tank", slot(0, 4, 3, R"(<DataRecord DataLength="8000"/>)")); }},
      {"too much data", [&] { write_file(tank, "tank", slot(0, 4, 40000) + slot(1, 0, 25536)); }},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    log.clear();
    init_bus();
    EXPECT_THAT(log.lines(), Contains("E Download of Profinet Device configuration failed for: tank"));
    EXPECT_EQ(controller->Status, PB__NORMAL);

    // Filling both images of Tank with 0x11 makes a copy in either direction visible. Mill's
    // 2a000000, lowest byte first, is 42 and shows that the other device keeps working.
    stack.devices[1].inputs = stack.devices[1].outputs = Bytes(6, 0x11);
    stack.devices[2].inputs = hex("00 2a000000");
    level.value() = count.value() = 1;
    ASSERT_EQ(scan(), IO__SUCCESS);
    // The input is set to 0 rather than left at the 1 from above, so the program does not go on
    // with an old reading.
    EXPECT_EQ(level.value(), 0);
    EXPECT_EQ(stack.devices[1].outputs, Bytes(6, 0x11));
    EXPECT_EQ(count.value(), 42);

    close_io();
    // Without this the next round would fail for the reason of this one.
    stack.failures.clear();
    stack.negative.clear();
  }
}

TEST_F(ProfinetStartUp, TakesAMissingFileForAnEmptyDevice) {
  std::filesystem::remove(file_of(tank));
  init_bus();

  level.value() = 7;
  ASSERT_EQ(scan(), IO__SUCCESS);
  // An empty device has nothing to copy, so the input keeps its 7. A failed download, in contrast,
  // sets it to 0.
  EXPECT_EQ(level.value(), 7);
  EXPECT_EQ(stack.devices[1].download.size(), 354U);
  EXPECT_THAT(log.lines(), Not(Contains(testing::StartsWith("E"))));
}

TEST_F(ProfinetStartUp, CopiesOnlySubmodulesThatLieInsideTheImage) {
  stack.misplacement = 4;  // The input would end one byte behind the image.
  write_file(mill, "mill", slot(0, 4, 1, "", 0x8001) + slot(2, 1, 1));
  init_bus();

  // Inputs full of ones reveal a submodule that is read from a wrong place. The last two bytes,
  // 0007 with the highest byte first, are the 7 expected in level.
  stack.devices[1].inputs = hex("ff ffff ff 0007");
  stack.devices[2].inputs = hex("ff ff");
  speed.value() = setpoint.value() = 1;
  ASSERT_EQ(scan(), IO__SUCCESS);

  EXPECT_EQ(low.value(), 0U);
  EXPECT_EQ(level.value(), 7);
  EXPECT_EQ(stack.devices[1].outputs, hex("80 8080 80 00"));
  EXPECT_EQ(count.value(), 0);
  EXPECT_EQ(stack.devices[2].outputs, hex("80 00"));
}

TEST_F(ProfinetStartUp, LeavesOutChannelsThatTheDeviceHasNoDataFor) {
  const auto surplus = add_point<IiPoint>("Node-Pn-Mill-M0-Surplus", orv_eDataRepEnum_Int8);
  add_point<IoPoint>("Node-Pn-Mill-M0-Extra", orv_eDataRepEnum_Int8);
  init_bus();

  stack.devices[2].inputs = hex("00 2a000000");
  surplus.value() = 7;
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(count.value(), 42);
  EXPECT_EQ(surplus.value(), 7);
  // The prefix fits both Surplus and Extra, so the 2 stands for one message from each. Count, on
  // the same module, is still converted.
  EXPECT_EQ(log.count("channel outside its data area Plant:Node-Pn-Mill-M0-"), 2);
}

TEST_F(ProfinetStartUp, SendsNoDeviceBeyondTheLastReference) {
  std::vector<Device> more;
  // References 3 to 256 add 254 devices to the station, Tank and Mill, which hold 0 to 2. The last
  // one usable is 255, which makes 256 downloads, and the device with reference 256 is turned
  // away.
  for (int reference = 3; reference <= 256; ++reference) more.push_back(add_device("D" + std::to_string(reference)));
  write_file(more.back(), "last", slot(0, 1, 1));
  init_bus();
  change_state(1, 2);

  EXPECT_EQ(stack.devices.size(), 256U);
  // The last but one has reference 255 and must still work, which pins the limit from both sides.
  EXPECT_EQ(more.rbegin()[1]->Status, PB__NORMAL);
  EXPECT_EQ(more.back()->Status, PB__NOCONN);
  EXPECT_EQ(log.count("configuration failed for: last"), 1);
}

TEST_F(ProfinetStartUp, LeavesObjectsOfOtherFamiliesAlone) {
  const auto foreign = plant.add<PlainRack>("Node-Pn-Foreign");
  add_unit<orv_sClass_PnModule>("Node-Pn-Foreign-M");
  const auto stray_input = add_point<IiPoint>("Node-Pn-Foreign-M-In");
  const auto stray = add_unit<orv_sClass_PnDevice>("Node-Stray");
  init_bus();
  change_state(3, 2);

  stray_input.value() = 7;
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(stray_input.value(), 7);
  EXPECT_GT(stray->ErrorCount, 0);
  // Entries 0 to 2 belong to the station, Tank and Mill. The stray device hangs below the node
  // instead of the controller, so it gets no entry 3, though its errors are counted.
  EXPECT_EQ(agent_record(controller.oid()).Local.get<orv::profinet::io_sAgentLocal>()->device_data[3].object, nullptr);
  EXPECT_FALSE(rack_record(foreign.oid()).Local);
}

TEST_F(ProfinetStartUp, FailsIfItsThreadCannotBeStarted) {
  // This is 2 to the power of 50 bytes, a pebibyte. A stack of that size cannot be mapped, so
  // creating the thread fails.
  constexpr std::size_t kMoreThanTheAddressSpace = std::size_t{1} << 50;
  start();

  // Just init_io() runs under the huge default, and the usual size is back before the first check,
  // so that later threads can start again.
  const std::size_t usual = exchange_default_stack_size(kMoreThanTheAddressSpace);
  const orv_tStatus sts = init_io();
  exchange_default_stack_size(usual);

  EXPECT_EQ(sts, IO__ERRINIDEVICE);
  EXPECT_EQ(controller->Status, PB__INITFAIL);
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

TEST_F(ProfinetStartUp, FailsQuietlyWithoutAStack) {
  struct CountingStub : orv::profinet::Stack {
    T_PNAK_RESULT wait(T_PNAK_WAIT_OBJECT& mask, PN_U32 time_limit) override {
      ++waits;
      return Stack::wait(mask, time_limit);
    }
    // Atomic, because the test reads the count while another thread is still waiting on the stub.
    std::atomic<int> waits = 0;
  } stub;
  const orv::Replacement no_stack(orv::profinet::active_stack, stub);

  tank->Status = PB__NORMAL;  // As an earlier process has left it.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_THAT(log.lines(), Contains("E Starting profistack returned with error code: -9999"));
  EXPECT_EQ(controller->Status, PB__INITFAIL);

  EXPECT_EQ(scan(3), IO__SUCCESS);
  EXPECT_EQ(tank->Status, PB__NOCONN);
  EXPECT_EQ(tank->ErrorCount, 6);

  constexpr int kStartUpWaits = 6;
  EXPECT_TRUE(eventually([&] { return stub.waits > kStartUpWaits + 5; }));
  const int threads = thread_count();
  EXPECT_EQ(close_io(), IO__SUCCESS);
  // The thread must not spin on a stack that answers at once: beyond start-up and one wait under
  // way, it gets one wait per 10 ms. After 200 ms that allows 20, or 27 in all.
  EXPECT_LE(stub.waits - kStartUpWaits - 1, (std::chrono::steady_clock::now() - begin) / std::chrono::milliseconds(10));
  // The kernel may list a thread for a moment after it has been joined, hence the repeated look.
  EXPECT_TRUE(eventually([&] { return thread_count() == threads - 1; }));
}

TEST_F(ProfinetStartUp, AnEmergencyBreakShutsTheBusDownForGood) {
  init_bus();
  stack.calls.clear();
  ASSERT_EQ(swap_io(io_eEvent_IoCommSwap), IO__SUCCESS);
  // The list was emptied after start-up, so a plain swap event is shown to make no call to the
  // stack.
  EXPECT_THAT(stack.calls, ElementsAre());

  ASSERT_EQ(swap_io(io_eEvent_EmergencyBreak), IO__SUCCESS);
  EXPECT_THAT(log.lines(), Contains("F Emergency break detected shutting down profinet"));
  EXPECT_EQ(controller->Status, PB__NOTINIT);
  EXPECT_EQ(tank->Status, PB__NOCONN);
  EXPECT_EQ(tank->State, 0U);

  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(stack.devices[1].outputs, Bytes(5));
  EXPECT_EQ(close_io(), IO__SUCCESS);
  // One stop and one term for the break and close_io() together: closing must not shut down a
  // second time.
  EXPECT_THAT(stack.calls, ElementsAre("init", "stop", "term"));
}

TEST_F(ProfinetStartUp, ASwapContextStopsTheStackToo) {
  ASSERT_EQ(init_swap_io(), IO__SUCCESS);
  ASSERT_EQ(swap_io(io_eEvent_IoCommEmergencyBreak), IO__SUCCESS);
  // This context never starts the stack or downloads anything, yet it stops it, since the bus may
  // be run by another context.
  EXPECT_THAT(stack.calls, ElementsAre("init", "stop", "term"));
}

TEST_F(ProfinetStartUp, ReportsAStackThatDoesNotStop) {
  // Set before start-up, but it takes effect at the stop. Unlike a failed start, a failed stop is
  // passed on as the result of close_io().
  stack.failures["stop"] = PNAK_ERR_FATAL_ERROR;
  init_bus();
  EXPECT_EQ(close_io(), IO__ERRDEVICE);
}

}  // namespace
}  // namespace test::profinet
