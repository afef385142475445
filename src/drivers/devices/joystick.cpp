// The card USB_Joystick: the axes of a Linux joystick as inputs. A channel's `Identity` names its axis or button.
#include <linux/joystick.h>
#include <strings.h>
#include <sys/ioctl.h>

#include <array>
#include <vector>

#include "base/errh.h"
#include "base/text.h"
#include "drivers/devices/channel_entries.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/device_files.h"
#include "drivers/method_table.h"
#include "io/error_limits.h"

namespace orv::devices::joystick {
namespace {

using Body = orv_sClass_USB_Joystick;

constexpr std::size_t kMaxAxes = 64;
constexpr std::size_t kMaxButtons = 512;
constexpr int kLastServedAxis = 62;
constexpr std::uint8_t kAssumedCount = 2;
constexpr int kUnbound = -1;

/// More than the kernel queues, so that only a device that never rests meets it, which must not hold up the scan.
constexpr int kMaxEventsPerRead = 1024;

static_assert(sizeof(js_event) == 8 && _IOC_SIZE(JSIOCGAXMAP) == kMaxAxes &&
              _IOC_SIZE(JSIOCGBTNMAP) == kMaxButtons * sizeof(std::uint16_t));

// clang-format off
/// By Linux axis code.
constexpr const char* axis_names[] = {
    "X", "Y", "Z", "Rx", "Ry", "Rz", "Throttle", "Rudder",
    "Wheel", "Gas", "Brake", "?", "?", "?", "?", "?",
    "Hat0X", "Hat0Y", "Hat1X", "Hat1Y", "Hat2X", "Hat2Y", "Hat3X", "Hat3Y",
    "?", "?", "?", "?", "?", "?", "?",
};

/// By Linux key code, from `BTN_MISC`. From "BtnDead" on they lie 3 below Linux's own names: configurations rely on it.
constexpr const char* button_names[] = {
    "Btn0", "Btn1", "Btn2", "Btn3", "Btn4", "Btn5", "Btn6", "Btn7",
    "Btn8", "Btn9", "?", "?", "?", "?", "?", "?",
    "LeftBtn", "RightBtn", "MiddleBtn", "SideBtn", "ExtraBtn", "ForwardBtn", "BackBtn", "TaskBtn",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "Trigger", "ThumbBtn", "ThumbBtn2", "TopBtn", "TopBtn2", "PinkieBtn", "BaseBtn", "BaseBtn2",
    "BaseBtn3", "BaseBtn4", "BaseBtn5", "BaseBtn6", "BtnDead", "BtnA", "BtnB", "BtnC",
    "BtnX", "BtnY", "BtnZ", "BtnTL", "BtnTR", "BtnTL2", "BtnTR2", "BtnSelect",
    "BtnStart", "BtnMode", "BtnThumbL", "BtnThumbR", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "?", "?", "?",
    "?", "?", "?", "?", "?", "WheelBtn", "Gear up",
};
// clang-format on
static_assert(std::size(axis_names) == 31 && std::size(button_names) == 79);

/// What axes and buttons differ in.
struct ControlKind {
  std::span<const char* const> names;
  int first_code;
  const char* unknown_name;
  const char* not_on_device;
};

constexpr ControlKind kAxes{axis_names, ABS_X, "USB_Joystick, axis name doesn't exist '%s', '%s'",
                            "USB_Joystick, on such axis on this device '%s', '%s'"};
constexpr ControlKind kButtons{button_names, BTN_MISC, "USB_Joystick, button name doesn't exist '%s', '%s'",
                               "USB_Joystick, on such button on this device '%s', '%s'"};

/// The Linux codes of a device's axes and buttons, by the numbers that its events carry.
struct Controls {
  std::vector<int> axes;
  std::vector<int> buttons;
};

struct io_sLocalUSB_Joystick {
  explicit io_sLocalUSB_Joystick(Descriptor device) : fd(std::move(device)) {
    axis_map.fill(kUnbound);
    button_map.fill(kUnbound);
  }

  Descriptor fd;

  // The index in the channel list, by the number that events carry.
  std::array<int, kMaxAxes> axis_map;
  std::array<int, kMaxButtons> button_map;
};

/// A request that fails leaves its answer as it starts here.
template <class Code, std::size_t kMax>
std::vector<int> ask_for_codes(const Descriptor& device, unsigned long count_request, unsigned long map_request) {
  std::uint8_t count = kAssumedCount;
  device_files->control(device, count_request, &count);

  Code codes[kMax] = {};
  device_files->control(device, map_request, codes);
  return {codes, codes + std::min<std::size_t>(count, kMax)};
}

Controls ask_for_controls(const Descriptor& device) {
  return {ask_for_codes<std::uint8_t, kMaxAxes>(device, JSIOCGAXES, JSIOCGAXMAP),
          ask_for_codes<std::uint16_t, kMaxButtons>(device, JSIOCGBUTTONS, JSIOCGBTNMAP)};
}

/// Enters channel `index` in `map`, under the control that it names. A failure is logged.
template <class Channel>
bool bind_control(const io_sCard& card, int index, const ControlKind& kind, std::span<const int> codes,
                  std::span<int> map) {
  const std::string identity(text_of(io::channel_of<Channel>(card.chanlist[index]).Identity));
  const auto is_meant = [&](const char* name) { return strcasecmp(name, identity.c_str()) == 0; };
  const auto name = std::ranges::find_if(kind.names, is_meant);
  if (name == kind.names.end()) {
    errh_Error(kind.unknown_name, identity.c_str(), card.Name);
    return false;
  }

  const auto control = std::ranges::find(codes, kind.first_code + (name - kind.names.begin()));
  if (control == codes.end()) {
    errh_Error(kind.not_on_device, identity.c_str(), card.Name);
    return false;
  }

  map[control - codes.begin()] = index;
  return true;
}

bool bind_channel(const io_sCard& card, int index, const Controls& controls, io_sLocalUSB_Joystick& local) {
  io_sChannel& entry = card.chanlist[index];
  switch (entry.ChanClass) {
    case orv_eClass_ChanAi:
      if (!bind_control<orv_sClass_ChanAi>(card, index, kAxes, controls.axes, local.axis_map)) return false;
      io_AiRangeToCoef(&entry);
      return true;
    case orv_eClass_ChanIi: return bind_control<orv_sClass_ChanIi>(card, index, kAxes, controls.axes, local.axis_map);
    case orv_eClass_ChanDi:
      return bind_control<orv_sClass_ChanDi>(card, index, kButtons, controls.buttons, local.button_map);
    default: errh_Error("USB_Joystick, channel type error, '%s'", card.Name); return false;
  }
}

/// Only axes have an effect. Those events that tell the initial state count as any other.
void apply_event(const io_sCard& card, const io_sLocalUSB_Joystick& local, const js_event& event, float scan_time) {
  if ((event.type & ~JS_EVENT_INIT) != JS_EVENT_AXIS || event.number > kLastServedAxis) return;

  const int index = local.axis_map[event.number];
  if (index == kUnbound) return;

  io_sChannel& entry = card.chanlist[index];
  if (entry.ChanClass == orv_eClass_ChanIi) {
    io::cell_of<orv_tInt32>(entry) = event.value;
  } else {
    take_analog_input(entry, scan_time, event.value);
  }
}

/// False if the device has failed.
bool apply_waiting_events(const io_sCard& card, const io_sLocalUSB_Joystick& local, float scan_time) {
  for (int count = 0; count < kMaxEventsPerRead; ++count) {
    std::uint8_t bytes[sizeof(js_event)];
    const drivers::Transfer got = device_files->read(local.fd, bytes);
    if (got.size != sizeof bytes) return !got.failed();

    apply_event(card, local, ByteReader(bytes, std::endian::native).record<js_event>(), scan_time);
  }
  return true;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  const std::string path(text_of(op.Device));
  Descriptor device = device_files->open(path, O_RDONLY | O_NONBLOCK);
  if (!device) {
    errh_Error("USB_Joystick, unable to attach device, sts %d, '%s'", errno, cp->Name);
    return op.Status = IO__INITFAIL;
  }

  auto& local = cp->Local.emplace<io_sLocalUSB_Joystick>(std::move(device));
  const Controls controls = ask_for_controls(local.fd);
  for (int index = 0; index < cp->ChanListSize; ++index) {
    if (!io::is_connected(cp->chanlist[index])) continue;
    if (!bind_channel(*cp, index, controls, local)) return op.Status = IO__INITFAIL;
  }

  errh_Info("Init of USB_Joystick '%s'", cp->Name);
  return op.Status = IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  if (!apply_waiting_events(*cp, *cp->Local.get<io_sLocalUSB_Joystick>(), ctx->ScanTime)) ++op.ErrorCount;

  const io::LimitReport limits(ctx, *cp, io::LimitWording::kDevice);
  if (op.ErrorCount == op.ErrorSoftLimit) limits.soft_limit();
  return op.ErrorCount >= op.ErrorHardLimit ? limits.hard_limit_stop() : IO__SUCCESS;
}

}  // namespace
}  // namespace orv::devices::joystick

using namespace orv::devices::joystick;

constinit const orv_sMethodBinding orv_gUSB_Joystick_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {},
};
