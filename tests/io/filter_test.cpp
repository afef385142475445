/*
 * Checks the filters that delay changes of digital inputs and turn output edges into pulses. Both
 * are driven alike: Init reads the signal's settings and tells through a flag whether there is
 * anything to filter, the filter function then gets the word of each scan, and Close ends the use
 * of the filter data. The tests write inputs and expected outputs as strings with one character a
 * scan, which run feeds through the filter.
 */
#include "io/filter.h"

#include "tests/support/io_test.h"

namespace test {
namespace {

constexpr int kBit = 5;
constexpr orv_tUInt16 kOtherBits = 0x8101;

class Filter : public IoTest {
 protected:
  Filter() { start(); }

  /// Feeds `filter` one character of `input` a scan, and returns its bit likewise.
  static std::string run(std::string_view input, const std::function<void(orv_tUInt16*)>& filter) {
    std::string output;
    for (const char level : input) {
      // The shift binds tighter than the or, so the level lands in bit 5, which is clear in
      // kOtherBits.
      orv_tUInt16 word = kOtherBits | (level == '1') << kBit;
      filter(&word);
      EXPECT_EQ(word & ~(1 << kBit), kOtherBits);
      output += (word >> kBit & 1) != 0 ? '1' : '0';
    }
    return output;
  }

  const Point<orv_sClass_Di, orv_sClass_ChanDi> di = add_point<DiPoint>("In");
  const Point<orv_sClass_Po, orv_sClass_ChanDo> po = add_point<Point<orv_sClass_Po, orv_sClass_ChanDo>>("Out");
  // Starts at 1 so that the first init has to clear it.
  orv_tBoolean filtered = 1;
};

TEST_F(Filter, AnInputChangeMustOutlastItsDelay) {
  // A delay of n scans shows n + 1 scans after the edge. With an on-delay of 0.2, two scans,
  // "0111000" rises in scan 1, counted from 0, and the output in scan 4, although the input has
  // just fallen again. Negative delays act as 0.
  const struct {
    float on_delay, off_delay;
    const char *input, *output;
  } cases[] = {
      {0.3F, 0, "01111110000", "00000111000"}, {0.3F, 0, "01000000", "00000000"},
      {0.3F, 0, "011011111", "000000001"},  // Each rise starts the delay over.
      {0.2F, 0, "0111000", "0000100"},         {0, 0.2F, "0110000", "0011110"},
      {0, 0.2F, "011010000", "001111110"},     {-5, -5, "0111000", "0011100"},
  };
  io_tDiSignals signals{};
  signals[kBit] = &*di.signal;
  io_tDiFilterData data;
  io_InitDiFilter(signals, &filtered, data, kScanTime);
  EXPECT_EQ(filtered, 0);

  di.signal->FilterType = 1;
  // A delay cannot be counted in scans of length 0, so the filter stays off although a filter type
  // is now set.
  io_InitDiFilter(signals, &filtered, data, 0);
  EXPECT_EQ(filtered, 0);

  for (const auto& c : cases) {
    di.signal->FilterAttribute[0] = c.on_delay;
    di.signal->FilterAttribute[1] = c.off_delay;
    io_InitDiFilter(signals, &filtered, data, kScanTime);
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(run(c.input, [&](orv_tUInt16* word) { io_DiFilter(signals, word, data); }), c.output) << c.input;
    io_CloseDiFilter(data);
  }
}

TEST_F(Filter, AnOutputEdgeBecomesAPulse) {
  // The pulse starts in the scan of its edge, and 0.5 takes five scans. A length of 0.01 still
  // gives one scan, but 0 gives no pulse. Without PosPulse the output rests at 1 and drops for the
  // pulse.
  const struct {
    float length;
    bool rising, positive;
    const char *input, *output;
  } cases[] = {
      {0.5F, true, true, "01111111", "01111100"},
      {0.3F, true, true, "010110110", "011100111"},  // An edge during the pulse is lost.
      {0.2F, false, true, "0110000", "0001100"},
      {0.2F, true, false, "01111", "10011"},
      {0.01F, true, true, "0111", "0100"},
      {0, true, true, "0110", "0000"},
  };
  io_tPoSignals signals{};
  signals[kBit] = &*po.signal;
  io_tPoFilterData data;
  const auto shape = [&](orv_tUInt16* word) { io_PoFilter(signals, word, data); };

  for (const auto& c : cases) {
    po.signal->PulseLength = c.length;
    po.signal->PosFlank = c.rising;
    po.signal->PosPulse = c.positive;
    io_InitPoFilter(signals, &filtered, data, kScanTime);
    EXPECT_EQ(run(c.input, shape), c.output) << c.input;
    io_ClosePoFilter(data);
  }

  // PulseLength is still 0 from the last case, so the reset of the signal's value does not depend
  // on a pulse.
  po.signal->ResetActualValue = 1;
  io_InitPoFilter(signals, &filtered, data, kScanTime);
  po.value() = 1;
  run("1", shape);
  EXPECT_EQ(po.value(), 0);
}

}  // namespace
}  // namespace test
