// The one-wire cards Maxim_DS18B20, OneWire_AiDevice and OneWire_AoDevice: one analog channel and one text file each.
#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"
#include "drivers/devices/channel_entries.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/device_files.h"
#include "drivers/devices/one_wire_text.h"
#include "drivers/devices/pacing.h"
#include "drivers/method_table.h"
#include "io/bus_format.h"
#include "io/error_limits.h"
#include "io/numbers.h"

namespace orv::devices::one_wire {
namespace {

using io::LimitReport;
using io::LimitWording;

// The longest lines that are read.
constexpr std::size_t kThermometerLine = 79;
constexpr std::size_t kInputLine = 255;

/// What the three classes differ in at Init.
struct Kind {
  orv_tCid channel_class;
  int open_flags;
  const char* open_failure;
  const char* announcement;
};

constexpr Kind kThermometer{orv_eClass_ChanAi, O_RDONLY, "Maxim_DS18B20 Unable op open %s, '%x'",
                            "Init of Maxim_DS18B20 '%s'"};
constexpr Kind kInput{orv_eClass_ChanAi, O_RDONLY, "OneWire_AiDevice Unable op open %s, '%x'",
                      "Init of OneWire_AiDevice '%s'"};
constexpr Kind kOutput{orv_eClass_ChanAo, kOpenForWriting, "OneWire_AoDevice Unable op open %s, '%x'",
                       "Init of OneWire_AoDevice '%s'"};

/// The driver data of all three. A card without a channel has none.
struct Device {
  Descriptor value_fp;
  IntervalCounter interval_cnt;
};

template <class Body>
orv_tStatus open_device(io_sCard& card, Body& op, const Kind& kind, std::string_view path_pattern) {
  io_sChannel* entry = card.ChanListSize > 0 ? card.chanlist : nullptr;
  if (entry == nullptr || entry->ChanClass != kind.channel_class) return IO__SUCCESS;

  auto& device = card.Local.emplace<Device>();
  if (const std::optional<std::string> path = data_file_path(path_pattern, op.Family, op.Super.Address)) {
    device.value_fp = device_files->open(*path, kind.open_flags | O_NONBLOCK);
  }
  if (!device.value_fp) {
    errh_Error(kind.open_failure, card.Name, op.Super.Address);
    return op.Status = IO__INITFAIL;
  }

  kind.channel_class == orv_eClass_ChanAi ? io_AiRangeToCoef(entry) : io_AoRangeToCoef(entry);
  errh_Info(kind.announcement, card.Name);
  return IO__SUCCESS;
}

/// Counts the call, and tells whether it is one that does the work.
bool take_turn(const io_sCard& card, orv_tUInt32 interval) {
  Device* device = card.Local.get<Device>();
  return device == nullptr || device->interval_cnt.count(interval);
}

const Descriptor& data_file(const io_sCard& card) { return card.Local.get<Device>()->value_fp; }

bool is_floating(orv_eDataRepEnum representation) {
  return representation == orv_eDataRepEnum_Float32 || representation == orv_eDataRepEnum_Float64;
}

// These two are false, and leave the signal as it is, if `text` does not begin with a number.

bool take_integer(io_sChannel& entry, std::string_view text, float scan_time) {
  const std::optional<orv_tInt32> raw = leading_integer(text);
  if (raw) take_analog_input(entry, scan_time, *raw);
  return raw.has_value();
}

bool take_float(io_sChannel& entry, std::string_view text, float scan_time) {
  const std::optional<float> raw = leading_float(text);
  if (!raw) return false;

  const orv_sClass_ChanAi& channel = current_input_channel(entry);
  io::store_analog_input(entry, scan_time,
                         {.raw = static_cast<orv_tUInt16>(io::saturated<orv_tInt32>(*raw)),
                          .signal = io::signal_value(channel, *raw),
                          .actual = channel.SensorPolyCoef0 + channel.SensorPolyCoef1 * *raw});
  return true;
}

bool read_input(const io_sCard& card, io_sChannel& entry, std::string_view search, float scan_time) {
  char buffer[2 * kInputLine];
  const std::string_view text = text_after(search, read_from_start(data_file(card), buffer), kInputLine);

  const bool floating = is_floating(io::channel_of<orv_sClass_ChanAi>(entry).Representation);
  return floating ? take_float(entry, text, scan_time) : take_integer(entry, text, scan_time);
}

/// The nearest unsigned 16-bit number, which is what the device is written.
orv_tUInt16 rounded_to_word(float raw) {
  return static_cast<orv_tUInt16>(io::BusFormat::held_integer(orv_eDataRepEnum_UInt16, raw));
}

bool write_output(const io_sCard& card, io_sChannel& entry, std::string_view format) {
  const orv_sClass_ChanAo& channel = current_output_channel(entry);
  const float raw = io::raw_output(channel, io::within_range(channel, io::cell_of<orv_tFloat32>(entry)));
  const orv_tUInt16 word = rounded_to_word(raw);
  io::signal_of<orv_sClass_Ao>(entry).RawValue = word;

  orv_tString80 buffer;
  const std::string_view text =
      is_floating(channel.Representation) ? format_float(buffer, format, raw) : format_integer(buffer, format, word);
  return !text.empty() && write_from_start(data_file(card), text);
}

template <class Body>
orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  io::body_of<Body>(*cp).Status = orv_cNStatus;
  return IO__SUCCESS;
}

namespace thermometer {

using Body = orv_sClass_Maxim_DS18B20;

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  return open_device(*cp, io::body_of<Body>(*cp), kThermometer, "/sys/bus/w1/devices/w1 bus master/%s/w1_slave");
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  if (!take_turn(*cp, op.ScanInterval)) return IO__SUCCESS;

  const orv_tUInt32 errors_before = op.Super.ErrorCount;
  if (io_sChannel* entry = connected_channel(*cp, 0, orv_eClass_ChanAi)) {
    char buffer[2 * kThermometerLine];
    const std::string_view text = text_after("t=", read_from_start(data_file(*cp), buffer), kThermometerLine);
    if (!take_integer(*entry, text, ctx->ScanTime)) ++op.Super.ErrorCount;
  }
  return LimitReport(ctx, *cp, LimitWording::kDevice, io::LimitMarks::kLogOnly).check(op.Super, errors_before);
}

}  // namespace thermometer

namespace input {

using Body = orv_sClass_OneWire_AiDevice;

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  return op.Status = open_device(*cp, op, kInput, text_of(op.DataFile));
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  if (!take_turn(*cp, op.ScanInterval)) return IO__SUCCESS;

  const orv_tUInt32 errors_before = op.Super.ErrorCount;
  if (io_sChannel* entry = connected_channel(*cp, 0, orv_eClass_ChanAi)) {
    const bool found = read_input(*cp, *entry, text_of(op.ValueSearchString), ctx->ScanTime);
    op.Status = found ? IO__SUCCESS : IO__SEARCHSTRING;
    if (!found) ++op.Super.ErrorCount;
  }

  const orv_tStatus sts = LimitReport(ctx, *cp, LimitWording::kDevice).check(op.Super, errors_before);
  if (failed(sts)) op.Status = sts;
  return sts;
}

}  // namespace input

namespace output {

using Body = orv_sClass_OneWire_AoDevice;

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  return open_device(*cp, op, kOutput, text_of(op.DataFile));
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& op = io::body_of<Body>(*cp);
  if (!take_turn(*cp, op.ScanInterval)) return IO__SUCCESS;

  const orv_tUInt32 errors_before = op.Super.ErrorCount;
  io_sChannel* entry = connected_channel(*cp, 0, orv_eClass_ChanAo);
  if (entry != nullptr && !write_output(*cp, *entry, text_of(op.Format))) ++op.Super.ErrorCount;
  return LimitReport(ctx, *cp, LimitWording::kDevice).check(op.Super, errors_before);
}

}  // namespace output

}  // namespace
}  // namespace orv::devices::one_wire

using namespace orv::devices::one_wire;

constinit const orv_sMethodBinding orv_gMaxim_DS18B20_IoMethods[] = {
    {"IoCardInit", thermometer::IoCardInit},
    {"IoCardClose", IoCardClose<thermometer::Body>},
    {"IoCardRead", thermometer::IoCardRead},
    {},
};

constinit const orv_sMethodBinding orv_gOneWire_AiDevice_IoMethods[] = {
    {"IoCardInit", input::IoCardInit},
    {"IoCardClose", IoCardClose<input::Body>},
    {"IoCardRead", input::IoCardRead},
    {},
};

constinit const orv_sMethodBinding orv_gOneWire_AoDevice_IoMethods[] = {
    {"IoCardInit", output::IoCardInit},
    {"IoCardClose", IoCardClose<output::Body>},
    {"IoCardWrite", output::IoCardWrite},
    {},
};
