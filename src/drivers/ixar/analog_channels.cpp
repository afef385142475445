/*
 * Selects a card's analog channels and scales between register values and engineering units. The
 * `find` functions pick the entries whose channel and signal classes fit and compute their
 * coefficients, which live in the channel objects. For an input, the card calls `is_due` on a read
 * and passes the register value to `store`, which restarts the countdown that `is_due` runs down.
 * For an output, `convert` does the whole step from signal to register value. Setting
 * `CalculateNewCoef` in a channel makes `is_due` or `convert` compute its coefficients anew.
 */
#include "drivers/ixar/analog_channels.h"

#include "access/gdh.h"
#include "base/errh.h"
#include "io/bus_format.h"
#include "io/numbers.h"
#include "io/sensor.h"

namespace orv::ixar {
namespace {

constexpr float kSignedFullScale = 30000;
constexpr float kInvertingZero = 2048;
constexpr double kInvertingOverrange = 1.024;

// `text` must hold a single `%s`, for the channel's name. If the name cannot be found, nothing is
// logged and that status is returned instead.
orv_tStatus report_empty_range(const io_sChannel& entry, const char* text) {
  char name[120];
  const orv_tStatus sts = gdh_AttrrefToName(&entry.ChanAref, name, sizeof name, access::kFullName);
  if (failed(sts)) return sts;

  errh_Error(text, name);
  return IO__CHANRANGE;
}

void set_signal_coefficients(orv_sClass_ChanAi& channel, Converter converter) {
  const float high = channel.ChannelSigValRangeHigh;
  if (converter == Converter::kInverting12) {
    // With a high end of 10, the coefficients are 10.24 and -0.005: raw 0 gives 10.24, raw 2048
    // gives 0 and raw 4095 gives -10.235.
    channel.SigValPolyCoef0 = static_cast<float>(kInvertingOverrange * high);
    channel.SigValPolyCoef1 = static_cast<float>(kInvertingOverrange * (-high / kInvertingZero));
  } else {
    channel.SigValPolyCoef0 = 0;
    channel.SigValPolyCoef1 = high / kSignedFullScale;
  }
}

// After an empty range, a channel goes on with the coefficients that it then holds.

orv_tStatus AiRangeToCoef(io_sChannel* chanp, Converter converter) {
  auto& channel = io::channel_of<orv_sClass_ChanAi>(*chanp);
  // The request is cleared before the ranges are checked, so an empty range is reported once for
  // each request and not on every scan.
  channel.CalculateNewCoef = 0;

  set_signal_coefficients(channel, converter);
  if (chanp->ChanClass == orv_eClass_ChanAit || channel.SensorPolyType != io::kLinear) return IO__SUCCESS;

  const float sensor_width = channel.SensorSigValRangeHigh - channel.SensorSigValRangeLow;
  if (io::is_empty_range(sensor_width)) return report_empty_range(*chanp, "Invalid SigValueRange in Ai channel %s");

  // A sensor range of 4 to 20 for actual values of 0 to 100 gives a slope of 6.25 and an intercept
  // of -25.
  const float slope = (channel.ActValRangeHigh - channel.ActValRangeLow) / sensor_width;
  const float intercept = channel.ActValRangeHigh - channel.SensorSigValRangeHigh * slope;
  // Chains both steps, so that the sensor polynomial leads from the raw value straight to the
  // actual value. With the numbers above and a signed converter whose high end is 20, raw 6000 is
  // signal 4 and actual value 0.
  channel.SensorPolyCoef1 = channel.SigValPolyCoef1 * slope;
  channel.SensorPolyCoef0 = channel.SigValPolyCoef0 * slope + intercept;
  return IO__SUCCESS;
}

orv_tStatus AoRangeToCoef(io_sChannel* chanp) {
  auto& channel = io::channel_of<orv_sClass_ChanAo>(*chanp);
  channel.CalculateNewCoef = 0;

  const float actual_width = channel.ActValRangeHigh - channel.ActValRangeLow;
  if (io::is_empty_range(actual_width)) return report_empty_range(*chanp, "Invalid ActValueRange in Ao channel %s");

  // Here the signal polynomial runs from actual value to signal, the opposite way to an input's.
  // Actual values of 0 to 100 on 4 to 20 give 0.16 and 4.
  channel.SigValPolyCoef1 = (channel.SensorSigValRangeHigh - channel.SensorSigValRangeLow) / actual_width;
  channel.SigValPolyCoef0 = channel.SensorSigValRangeHigh - channel.SigValPolyCoef1 * channel.ActValRangeHigh;
  if (io::is_empty_range(channel.ChannelSigValRangeHigh))
    return report_empty_range(*chanp, "Invalid SigValueRange in Ao channel %s");

  // With a raw high end of 30000 for signal 20, the slope is 1500 and the output coefficients are
  // 240 and 6000, so actual value 50 is sent as 18000.
  const float slope = channel.RawValRangeHigh / channel.ChannelSigValRangeHigh;
  channel.OutPolyCoef1 = channel.SigValPolyCoef1 * slope;
  channel.OutPolyCoef0 = channel.SigValPolyCoef0 * slope;
  return IO__SUCCESS;
}

bool is_input(const io_sChannel& entry) {
  return (entry.ChanClass == orv_eClass_ChanAi || entry.ChanClass == orv_eClass_ChanAit) &&
         entry.SigClass == orv_eClass_Ai;
}

bool is_output(const io_sChannel& entry) {
  return entry.ChanClass == orv_eClass_ChanAo && entry.SigClass == orv_eClass_Ao;
}

/// The nearest signed 16-bit number, as the register takes it.
orv_tUInt16 register_value(float raw) {
  // The cast keeps the bit pattern of a negative number: -1 goes out as 0xFFFF.
  return static_cast<orv_tUInt16>(io::BusFormat::held_integer(orv_eDataRepEnum_Int16, raw));
}

}  // namespace

std::vector<AnalogInput> AnalogInput::find(const io_sCard& card, int count, Converter converter) {
  std::vector<AnalogInput> inputs;
  for (int number = 0; number < count; ++number) {
    io_sChannel* entry = io::connected_channel(card, number);
    if (entry == nullptr || !is_input(*entry)) continue;

    // The status is not looked at: a channel with an empty range is still taken into the list.
    AiRangeToCoef(entry, converter);
    inputs.push_back({*entry, number, converter});
  }
  return inputs;
}

bool AnalogInput::is_due() {
  const auto& channel = io::channel_of<orv_sClass_ChanAi>(*entry_);
  // Comes before the test of `ConversionOn`, so a channel that is switched off renews its
  // coefficients too.
  if (channel.CalculateNewCoef != 0) AiRangeToCoef(entry_, converter_);
  if (channel.ConversionOn == 0) return false;
  // After a `store` with a `ScanInterval` of 3, two calls return false and the third returns true.
  // The count stays put until the next `store`, so a channel whose read failed is due again at
  // once.
  if (ScanCount <= 1) return true;

  --ScanCount;
  return false;
}

void AnalogInput::store(orv_tUInt16 raw, float scan_time) {
  // The register holds a signed number, so 0xFFFF is converted as -1.
  io::convert_analog_input(*entry_, scan_time, static_cast<orv_tInt16>(raw));
  ScanCount = io::channel_of<orv_sClass_ChanAi>(*entry_).ScanInterval;
}

std::vector<AnalogOutput> AnalogOutput::find(const io_sCard& card, int first, int count) {
  std::vector<AnalogOutput> outputs;
  for (int number = 0; number < count; ++number) {
    io_sChannel* entry = io::connected_channel(card, first + number);
    if (entry == nullptr || !is_output(*entry)) continue;

    AoRangeToCoef(entry);
    // Keeps the number relative to `first`, which differs from the entry's place in the card's
    // channel list unless `first` is 0.
    outputs.push_back({*entry, number});
  }
  return outputs;
}

AnalogOutput::Value AnalogOutput::convert(bool fixed_output) const {
  const auto& channel = io::channel_of<orv_sClass_ChanAo>(*entry_);
  if (channel.CalculateNewCoef != 0) AoRangeToCoef(entry_);

  // The limit applies to the actual value, before scaling, so the returned pair belongs together.
  const float actual = io::within_range(channel, io::output_value<orv_sClass_ChanAo>(*entry_, fixed_output));
  const orv_tUInt16 raw = register_value(io::raw_output(channel, actual));
  io::signal_of<orv_sClass_Ao>(*entry_).RawValue = raw;
  return {actual, raw};
}

}  // namespace orv::ixar
