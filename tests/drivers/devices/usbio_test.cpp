/*
 * Checks the USB I/O card and its rack against a fake library that keeps a list of boards and
 * writes down each call as text. A call reads as handle, function and arguments, with handles
 * numbered from 1 in the order of library.boards. The rack opens the boards, the card looks for
 * the one whose serial number equals its address, and init_io configures the ports before scans
 * read and write them. Tests compare the recorded calls, which take_calls also removes from the
 * list, and move a fake clock to reach the reconnect time.
 */
#include "drivers/devices/usbio.h"

#include <cmath>

#include "tests/drivers/devices/device_test.h"
#include "tests/drivers/devices/fake_usbio.h"
#include "tests/support/fake_clock.h"

namespace test {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// The card's address 77 is the second board in the list, so its calls start with handle 2.
class UsbIo : public DeviceTest {
 protected:
  UsbIo() {
    card->Super.Address = 77;
    library.boards = {55, 77};
  }

  void connect() {
    ASSERT_EQ(init_io(), IO__SUCCESS);
    // Dropping the calls made by init_io leaves only those of the scans for the comparisons that
    // follow.
    library.take_calls();
  }

  FakeUsbIo library;
  FakeClock clock;
  standin::Object<orv_sClass_MotionControl_USB> rack = add_unit<orv_sClass_MotionControl_USB>("Node-Rack");
  standin::Object<orv_sClass_MotionControl_USBIO> card = add_card<orv_sClass_MotionControl_USBIO>();
};

// Channels 0 to 7 are bits of port 1, channel 8 is analog input 1, and port 3 starts at channel
// 16. The masks mark inputs: button on bit 1 gives 2, door on bit 0 of port 3 gives 1. Analog
// inputs are configured up to the highest one used, which is 3 for channel 10, and the watchdog
// time of 2.5 s is passed as 2500.
TEST_F(UsbIo, ConfiguresReadsAndWritesAllThreePorts) {
  const auto button = add<DiPoint>(1);
  const auto pump = add<DoPoint>(7);
  const auto level = add<AiPoint>(8);
  const auto temperature = add<Point<orv_sClass_Ai, orv_sClass_ChanAit>>(10);
  const auto door = add<DiPoint>(16);
  const auto lamp = add<DoPoint>(17);
  const auto counter = add<IiPoint>(18);
  const auto valve = add<AoPoint>(20);
  temperature.channel->Slope[0] = 3;
  card->WatchdogTime = 2.5F;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_THAT(library.take_calls(),
              ElementsAre("2 SoftReset", "2 ConfigDIO 1 2", "2 ConfigAI 3", "2 ConfigDIO 3 1", "2 ConfigAO 2",
                          "2 ConfigCounter 0", "2 ConfigWatchdog 1 2500 1 255 255 63 0 0 0 3"));

  // Port 3 reads 0x1E, where bit 0 is clear and its neighbours are set. A door value of 0
  // therefore shows that the right bit was taken.
  library.digital_inputs = {{1, 0x02}, {3, 0x1E}};
  library.analog_inputs = {{1, 512}, {3, 100}};
  library.count = 123456;
  // door is an input and gets a 1 beforehand, so that the scan has something to clear.
  door.value() = pump.value() = lamp.value() = 1;
  valve.value() = 2.5F;
  ASSERT_EQ(scan(), IO__SUCCESS);

  // Inputs come before outputs, and analog input 2 is not read because no channel uses it. The
  // written words are 1 << 7 = 128 for pump and 1 << 1 = 2 for lamp.
  EXPECT_THAT(library.take_calls(),
              ElementsAre("2 ReadDI 1", "2 ReadADVal 1", "2 ReadADVal 3", "2 ReadDI 3", "2 ReadCounter",
                          "2 WriteDO 1 128", "2 WriteDO 3 2", "2 WriteAO 2 2.5"));
  EXPECT_EQ(button.value(), 1);
  EXPECT_EQ(door.value(), 0);
  EXPECT_EQ(level.value(), 512);
  EXPECT_EQ(temperature.value(), 300);
  EXPECT_EQ(counter.value(), 123456);

  // An overflow makes the card configure its counter anew, and the signal goes back to 0 instead
  // of keeping 123456.
  library.overflow = true;
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_THAT(library.take_calls(), Contains("2 ConfigCounter 2"));
  EXPECT_EQ(counter.value(), 0);
}

// 7.3 is held at 5 and -1 at 0. NAN compares false with both limits and needs care of its own; it
// has to end as 0 too.
TEST_F(UsbIo, AnAnalogOutputStaysWithinFiveVolts) {
  const auto valve = add<AoPoint>(19);
  connect();

  for (const float value : {7.3F, -1.0F, NAN}) {
    valve.value() = value;
    ASSERT_EQ(scan(), IO__SUCCESS);
  }
  EXPECT_THAT(library.take_calls(), ElementsAre("2 WriteAO 1 5", "2 WriteAO 1 0", "2 WriteAO 1 0"));
}

TEST_F(UsbIo, FailedCallsDoNotStopInitButCountInTheScan) {
  const auto button = add<DiPoint>(0);
  add<DoPoint>(1);
  card->Super.MaxNoOfChannels = 2;
  // Each scan makes two failing calls, one read and one write, so two scans give 4 errors: past
  // the soft limit of 2 and at the hard limit of 4.
  set_limits(card->Super, 2, 4);
  library.result = orv_eMotionControl_StatusEnum_Write;
  connect();
  EXPECT_EQ(log.count("IO Init Card 'Plant:Node-Rack-Card', Status 10"), 2);

  library.result = orv_eMotionControl_StatusEnum_Checksum;
  button.value() = 1;
  EXPECT_EQ(scan(2), IO__ERRDEVICE);
  // A failed read leaves the signal as it was.
  EXPECT_EQ(button.value(), 1);
  EXPECT_EQ(card->Status, orv_eMotionControl_StatusEnum_Checksum);
  EXPECT_EQ(soft_limit_warnings(), 1);
  EXPECT_TRUE(stopped_at_hard_limit());
}

TEST_F(UsbIo, TheRackKeepsOnlyTheBoardsThatMayBeItsOwn) {
  // The handles are 1 to 4. Board 77 belongs to the card, and the one without a readable number
  // might, so 2 and 3 stay open. Boards 55 and 66 are closed again.
  library.boards = {55, std::nullopt, 77, 66};
  connect();
  EXPECT_THAT(library.open_handles, ElementsAre(2, 3));
  EXPECT_EQ(log.count("I USBIO Serial number 55 not configured"), 1);
  EXPECT_EQ(log.count("E USBIO Serial number error 'Plant:Node-Rack'"), 1);

  card->Super.Address = 0;
  EXPECT_EQ(init_io(), 0) << "neither a free slot nor a board without a number is board 0";
  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_THAT(library.open_handles, IsEmpty());

  // The only board is a foreign one, so the rack reports through its status that it found no
  // device.
  library.boards = {55};
  EXPECT_EQ(init_io(), 0);
  EXPECT_EQ(rack->Status, orv_eMotionControl_StatusEnum_FindDevice);
}

TEST_F(UsbIo, TheSearchEndsAtFiftyBoards) {
  // All boards carry the card's number, so none is closed as foreign and the count shows just the
  // end of the search.
  library.boards.assign(60, 77);
  connect();
  EXPECT_EQ(library.open_handles.size(), 50);
}

TEST_F(UsbIo, ADisconnectedCardLooksForItsBoardAndConfiguresItAgain) {
  add<DoPoint>(0);
  library.boards = {std::nullopt, 77};
  connect();

  // The loss of the board is staged in the card's own record. Setting ConnectRetry to the present
  // starts the waiting time, so the first scan does not search yet.
  auto& local = *card_record(card.oid()).Local.get<orv::devices::usbio::io_sLocal>();
  local.Disconnected = true;
  local.ConnectRetry = orv::monotonic_now();
  card->Super.ErrorCount = 5;
  library.open_handles.erase(2);
  ASSERT_EQ(scan(), IO__SUCCESS);

  clock.advance(1001ms);
  // The waiting time is over, but the board with a number is not the card's and must not be
  // configured in its place.
  library.boards = {std::nullopt, 55};
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_THAT(library.take_calls(), IsEmpty());

  // The clock has not moved since the last scan, so an unsuccessful search does not start the wait
  // again. Board 77 now has handle 3; the card resets it, writes its output and clears the 5
  // errors.
  library.boards.push_back(77);
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_THAT(library.take_calls(), testing::IsSupersetOf({"3 SoftReset", "3 WriteDO 1 0"}));
  EXPECT_THAT(library.open_handles, ElementsAre(1, 3));
  EXPECT_EQ(card->Super.ErrorCount, 0);
  EXPECT_EQ(log.count("USBIO card reconnected"), 1);

  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_THAT(library.open_handles, IsEmpty());
}

}  // namespace
}  // namespace test
