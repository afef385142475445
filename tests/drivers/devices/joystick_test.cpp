/*
 * Feeds the joystick driver with kernel-style events through a named pipe, while a fake answers
 * its requests for the axes and buttons of the device. Init matches each channel's name against
 * those answers, and a scan then passes the waiting events to the channels. The tests cover this
 * path, the names that init must refuse, and devices that are missing, unreadable or never run
 * dry.
 */
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include "tests/drivers/devices/device_test.h"

namespace test {
namespace {

/// Answers the requests of a joystick with the axes Throttle, Y and Hat0X, and the buttons Btn0 and Trigger.
class FakeJoystick : public RootedFiles {
 public:
  using RootedFiles::RootedFiles;

  bool control(const orv::Descriptor&, unsigned long request, void* argument) override {
    if (!answers) return false;

    auto* bytes = static_cast<std::uint8_t*>(argument);
    if (request == JSIOCGAXES) *bytes = 3;
    if (request == JSIOCGBUTTONS) *bytes = 2;
    if (request == JSIOCGAXMAP) std::ranges::copy(Bytes{ABS_THROTTLE, ABS_Y, ABS_HAT0X}, bytes);
    // Button codes are 16 bits wide with the low byte first: 0x0100 is Btn0 and 0x0120 is Trigger.
    if (request == JSIOCGBTNMAP) std::ranges::copy(Bytes{0x00, 0x01, 0x20, 0x01}, bytes);
    return true;
  }

  bool answers = true;
};

/// The events come through a named pipe.
class Joystick : public DeviceTest {
 protected:
  Joystick() {
    orv::copy_text(card->Device, "/js0");
    mkfifo(device.real("/js0").c_str(), 0600);
    // Opening a pipe for both reading and writing does not block on Linux. It also keeps a writer
    // in place, so the driver finds an empty pipe and not its end.
    events = device.open("/js0", O_RDWR);
  }

  template <class Kind>
  Kind add_control(const char* name) {
    const Kind point = add<Kind>();
    orv::copy_text(point.channel->Identity, name);
    return point;
  }

  void send(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    device.write(events, orv::bytes_of(js_event{.value = value, .type = type, .number = number}));
  }

  FakeJoystick device{directory()};
  orv::Descriptor events;
  standin::Object<orv_sClass_USB_Joystick> card = add_card_in_plain_rack<orv_sClass_USB_Joystick>();
};

TEST_F(Joystick, AxisEventsReachTheirChannelsInOrder) {
  // The odd case shows that names are matched without regard to it.
  const auto throttle = add_control<AiPoint>("tHROTTLE");
  const auto hat = add_control<IiPoint>("Hat0X");
  const auto trigger = add_control<DiPoint>("Trigger");
  throttle.signal->FilterType = 1;
  // A time constant of two scan times moves the value half the way for each event: from 0 to 200,
  // then from 200 to -400. This holds only if both events are filtered, in order.
  throttle.signal->FilterAttribute[0] = 2 * kScanTime;
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(card->Status, IO__SUCCESS);

  send(JS_EVENT_AXIS | JS_EVENT_INIT, 0, 400);
  send(JS_EVENT_AXIS, 0, -1000);
  send(JS_EVENT_AXIS, 2, -32767);
  // Axis 1 exists but has no channel, while 63 and 255 lie beyond the three axes. None of them may
  // disturb a channel or count as an error.
  for (const int unbound : {1, 63, 255}) send(JS_EVENT_AXIS, unbound, 77);
  // Trigger is button 1, yet its channel is expected to stay 0, as just axis events are passed on.
  for (const int button : {0, 1}) send(JS_EVENT_BUTTON, button, 1);
  ASSERT_EQ(scan(2), IO__SUCCESS);

  EXPECT_FLOAT_EQ(throttle.value(), -400) << "halfway to 400, then halfway to -1000";
  EXPECT_EQ(throttle.signal->SigValue, -1000);
  EXPECT_EQ(hat.value(), -32767);
  EXPECT_EQ(trigger.value(), 0);
  EXPECT_EQ(card->ErrorCount, 0);
}

TEST_F(Joystick, EveryChannelMustNameAControlOfTheDevice) {
  const auto axis = add_control<AiPoint>("");
  const auto button = add_control<DiPoint>("");
  add_control<DoPoint>("Btn0");

  const struct {
    const char* axis;
    const char* button;
    bool device_answers;
    const char* text;
  } cases[] = {
      {"Up", "Fire", true, "axis name doesn't exist 'Up', "},
      {"X", "Btn0", true, "on such axis on this device 'X', "},
      {"Y", "Fire", true, "button name doesn't exist 'Fire', "},
      {"Y", "Gear up", true, "on such button on this device 'Gear up', "},
      {"X", "Btn0", false, "on such button on this device 'Btn0', "},
      {"Y", "Btn0", true, "channel type error, "},
  };
  // The same card is set up anew for each case, so a failed init must not hinder the next. In the
  // last case both names are right, and the output channel is refused for its type although Btn0
  // exists.
  for (const auto& c : cases) {
    orv::copy_text(axis.channel->Identity, c.axis);
    orv::copy_text(button.channel->Identity, c.button);
    device.answers = c.device_answers;

    EXPECT_EQ(init_io(), IO__INITFAIL);
    EXPECT_EQ(card->Status, IO__INITFAIL);
    // Several faults may be present at once; the last line of the log tells which one ended the
    // init.
    EXPECT_EQ(log.lines().back(), std::string("E USB_Joystick, ") + c.text + "'Plant:Node-Rack-Card'");
  }
}

TEST_F(Joystick, ADeviceThatIsMissingOrFailsIsReported) {
  orv::copy_text(card->Device, "/js1");
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_TRUE(log.contains("USB_Joystick, unable to attach device, sts 2, "));

  std::filesystem::create_directory(device.real("/js1"));  // Can be opened, but not read.
  // The first failed read reaches the soft limit of 1 and only warns; the second reaches the hard
  // limit of 2 and fails the scan.
  set_limits(*card, 1, 2);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_EQ(soft_limit_warnings(), 1);
  EXPECT_TRUE(stopped_at_hard_limit());
}

TEST_F(Joystick, EndlessEventsDoNotHoldTheScan) {
  // /dev/zero always has more to read, so the scan returns only if the driver bounds the events
  // that it takes at a time.
  std::filesystem::create_symlink("/dev/zero", device.real("/js1"));
  orv::copy_text(card->Device, "/js1");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);
}

}  // namespace
}  // namespace test
