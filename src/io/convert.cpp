/*
 * Scales analog values along straight lines, and moves digital signals into and out of 16-bit
 * words. The four range functions build a line for each pair of a channel's ranges, join two lines
 * into one where a value passes through both, and leave slope and intercept in the channel's body.
 * Conversions use those coefficients as they stand, so a changed range has no effect until they
 * are computed again. Unpacking and packing find their entries in the same way, which keeps their
 * bit numbering alike.
 */
#include "io/convert.h"

#include <optional>

#include "base/bytes.h"
#include "base/errh.h"
#include "io/driver.h"
#include "io/lookup.h"
#include "io/numbers.h"
#include "io/out_of_memory.h"
#include "io/sensor.h"

using namespace orv;
using namespace orv::io;

namespace {

constexpr int kWordBits = 16;

struct Range {
  float low;
  float high;
};

/// y = slope * x + intercept
struct Line {
  float slope;
  float intercept;

  /// This line applied to the result of `inner`.
  Line after(Line inner) const { return {inner.slope * slope, inner.intercept * slope + intercept}; }

  void store(float* coefficient1, float* coefficient0) const {
    *coefficient1 = slope;
    *coefficient0 = intercept;
  }
};

/// The line that maps the ends of one range to those of another; none if `from` is empty.
std::optional<Line> line_between(Range from, Range to) {
  // Only `from` is divided by, so only it must have a width. An empty `to` gives a level line.
  const float width = from.high - from.low;
  if (is_empty_range(width)) return std::nullopt;

  // Low end goes to low end and high to high: 4..20 onto 0..100 gives slope 100 / 16 = 6.25 and
  // intercept 100 - 6.25 * 20 = -25, so 4 becomes 0. A target that runs down gives a falling line.
  const float slope = (to.high - to.low) / width;
  return Line{slope, to.high - slope * from.high};
}

Range raw_range(const auto& channel) { return {channel.RawValRangeLow, channel.RawValRangeHigh}; }
Range channel_range(const auto& channel) { return {channel.ChannelSigValRangeLow, channel.ChannelSigValRangeHigh}; }
Range sensor_range(const auto& channel) { return {channel.SensorSigValRangeLow, channel.SensorSigValRangeHigh}; }
Range actual_range(const auto& channel) { return {channel.ActValRangeLow, channel.ActValRangeHigh}; }

/// The log texts for the two ranges that a channel divides by, in the order in which its value passes them.
struct EmptyRangeTexts {
  const char* first;
  const char* second;
};

// `text` is used as the format, so it must hold exactly one `%s`, for the channel's name. If the
// name can't be found, that status is returned instead and nothing is logged.
orv_tStatus report_empty_range(const io_sChannel& entry, const char* text) {
  return io::unless_out_of_memory(
      [&] {
        std::string name;
        if (const orv_tStatus sts = full_name(entry.ChanAref, &name); failed(sts)) return sts;

        errh_Error(text, name.c_str());
        return IO__CHANRANGE;
      },
      IO__ALLOC);
}

template <class Channel>
orv_tStatus compute_input_coefficients(const io_sChannel& entry, EmptyRangeTexts texts) {
  if (entry.cop == nullptr) return IO__SUCCESS;
  auto& channel = channel_of<Channel>(entry);
  // Cleared before the ranges are looked at, so the flag is down even when an empty range ends the
  // function early.
  channel.CalculateNewCoef = 0;

  const std::optional<Line> to_signal = line_between(raw_range(channel), channel_range(channel));
  if (!to_signal) return report_empty_range(entry, texts.first);
  to_signal->store(&channel.SigValPolyCoef1, &channel.SigValPolyCoef0);
  // The class is tested first, so that `SensorPolyType` is not read from a `ChanAit`, whose actual
  // value comes from its table.
  if (entry.ChanClass == orv_eClass_ChanAit || channel.SensorPolyType != kLinear) return IO__SUCCESS;

  const std::optional<Line> to_actual = line_between(sensor_range(channel), actual_range(channel));
  if (!to_actual) return report_empty_range(entry, texts.second);
  // Joined, the lines lead from raw to actual value in one step. With raw 0..1000, channel and
  // sensor 4..20 and actual 0..100, they are 0.016x + 4 and 6.25x - 25, which join to 0.1x + 0:
  // raw 500 gives 50.
  to_actual->after(*to_signal).store(&channel.SensorPolyCoef1, &channel.SensorPolyCoef0);
  return IO__SUCCESS;
}

template <class Channel>
orv_tStatus compute_output_coefficients(const io_sChannel& entry, EmptyRangeTexts texts) {
  if (entry.cop == nullptr) return IO__SUCCESS;
  auto& channel = channel_of<Channel>(entry);
  channel.CalculateNewCoef = 0;

  // Outputs run the other way, from actual value through the electrical signal to raw, so the
  // ranges divided by are the actual and the channel range, not the raw and the sensor range.
  const std::optional<Line> to_signal = line_between(actual_range(channel), sensor_range(channel));
  if (!to_signal) return report_empty_range(entry, texts.first);
  to_signal->store(&channel.SigValPolyCoef1, &channel.SigValPolyCoef0);

  const std::optional<Line> to_raw = line_between(channel_range(channel), raw_range(channel));
  if (!to_raw) return report_empty_range(entry, texts.second);
  to_raw->after(*to_signal).store(&channel.OutPolyCoef1, &channel.OutPolyCoef0);
  return IO__SUCCESS;
}

// Bit 3 is entry 3 for index 0, and entry 19 for any other index.
const io_sChannel* word_channel(const io_sCard& card, int index, int bit) {
  return connected_channel(card, index == 0 ? bit : kWordBits + bit);
}

}  // namespace

orv_tStatus io_AiRangeToCoef(io_sChannel* chanp) {
  return compute_input_coefficients<orv_sClass_ChanAi>(
      *chanp, {"Invalid RawValueRange in Ai channel %s", "Invalid SensorSigValueRange in Ai channel %s"});
}

orv_tStatus io_BiRangeToCoef(io_sChannel* chanp) {
  return compute_input_coefficients<orv_sClass_ChanBi>(
      *chanp, {"Invalid RawValueRange in Bi channel %s", "Invalid SensorSigValueRange in Bi channel %s"});
}

orv_tStatus io_AoRangeToCoef(io_sChannel* chanp) {
  return compute_output_coefficients<orv_sClass_ChanAo>(
      *chanp, {"Invalid ActValueRange in Ao channel %s", "Invalid ChannelSigValueRange in Ao channel %s"});
}

orv_tStatus io_BoRangeToCoef(io_sChannel* chanp) {
  return compute_output_coefficients<orv_sClass_ChanBo>(
      *chanp, {"Invalid ActValueRange in Bo channel %s", "Invalid ChannelSigValueRange in Bo channel %s"});
}

void io_ConvertAi(const orv_sClass_ChanAi* cop, orv_tInt16 rawvalue, orv_tFloat32* actvalue_p) {
  io_ConvertAi32(cop, rawvalue, actvalue_p);
}

void io_ConvertAi32(const orv_sClass_ChanAi* cop, orv_tInt32 rawvalue, orv_tFloat32* actvalue_p) {
  // Must return before the assignment to keep the old value. A sensor type numbered above
  // `kSignedSquareRoot` counts as unknown until this bound is raised.
  if (cop->SensorPolyType > kSignedSquareRoot) return;
  *actvalue_p = sensor_value<double>(*cop, static_cast<float>(rawvalue), 0);
}

void io_ConvertAit(const orv_sClass_ChanAit* cop, orv_tInt16 rawvalue, orv_tFloat32* actvalue_p) {
  *actvalue_p = table_value(*cop, rawvalue);
}

// A digital cell has 32 bits, of which cards use the low 16.

void io_DiUnpackWord(const io_sCard* cp, orv_tUInt16 data, orv_tUInt16 mask, int index) {
  for (int bit = 0; bit < kWordBits; ++bit) {
    const io_sChannel* entry = word_channel(*cp, index, bit);
    // Bits outside `mask` leave their signals untouched: data 5 with mask 4 stores a 1 for bit 2
    // and nothing for bit 0.
    if (entry != nullptr && (mask >> bit & 1) != 0) store<orv_tUInt16>(entry->vbp, data >> bit & 1);
  }
}

void io_DoPackWord(const io_sCard* cp, orv_tUInt16* data, int index) {
  *data = 0;
  for (int bit = 0; bit < kWordBits; ++bit) {
    const io_sChannel* entry = word_channel(*cp, index, bit);
    // Any nonzero value counts as 1, so a 2 in the signal of entry 3 sets bit 3 just as a 1 does.
    if (entry != nullptr && load<orv_tUInt16>(entry->vbp) != 0) *data |= 1U << bit;
  }
}
