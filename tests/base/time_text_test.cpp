/*
 * Checks the conversion of times and time differences to text and back, against one fixed moment
 * in the Berlin zone. Most tests walk a table that pairs a value with its text, and compare status
 * and result. The fixture sets the zone before a test body runs and lends a text buffer with known
 * content. The tests that read dates and deltas also preset their target, so that a refused text
 * can be seen to change nothing.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/time.h"
#include "tests/base/time_zone.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace test;

constexpr orv_tInt64 kMarchFifth = 1'614'949'629;  // 2021-03-05 14:07:09 in Berlin.
// The fraction lies just below 0.26 s, so the .25 in the expected texts shows that hundredths are
// cut, where rounding would give .26.
constexpr orv_tTime kQuarterPast{kMarchFifth, 259'999'999};
constexpr orv_tInt64 kUntouched = 77;

class TimeText : public testing::Test {
 protected:
  char text[80] = "untouched";

 private:
  TimeZone zone_{kBerlin};
};

TEST_F(TimeText, WritesEachFormat) {
  // A text's index is the number of its time_eFormat, so the order here must follow the values of
  // that enum.
  const char* expected[] = {
      "05-MAR-2021 14:07:09.25", "14:07:09.25",          "21-03-05 14:07:09.25",
      "2021-03-05 14:07:09.25",  "20210305_140709",      "20210305",
      "05-Mar-2021 14:07:09.25", "14:07:09 05/03/21.25", "14:07:09.25",
  };
  for (int format = 0; format < std::ssize(expected); ++format) {
    EXPECT_EQ(time_AtoAscii(&kQuarterPast, time_eFormat{format}, text, sizeof text), TIME__SUCCESS);
    EXPECT_STREQ(text, expected[format]);
  }
}

TEST_F(TimeText, WritesWhatFitsAndRefusesWhatIsNoDate) {
  const struct {
    orv_tTime time;
    // The size counts the terminator: the full text has 23 characters and needs 24. With one less,
    // the fraction is dropped as a whole, point included, while a date is cut at the last
    // character that fits.
    int size;
    orv_tStatus sts;
    const char* text;
  } cases[] = {
      {kQuarterPast, 24, TIME__SUCCESS, "05-MAR-2021 14:07:09.25"},
      {kQuarterPast, 23, TIME__SUCCESS, "05-MAR-2021 14:07:09"},
      {kQuarterPast, 6, TIME__SUCCESS, "05-MA"},
      {{2'145'913'199, 0}, 24, TIME__SUCCESS, "31-DEC-2037 23:59:59.00"},
      {{2'145'913'200, 0}, 24, TIME__RANGE, ""},
      {orv_cAtMax, 24, TIME__RANGE, ""},
      {orv_cNotATime, 24, TIME__NAT, "NotATime"},
      {orv_cNotATime, 4, TIME__NAT, "Not"},
  };
  for (const auto& c : cases) {
    // Before the call the buffer still holds the preceding row's text, so an empty result for an
    // out-of-range time proves that it was cleared.
    EXPECT_EQ(time_AtoAscii(&c.time, time_eFormat_DateAndTime, text, c.size), c.sts) << c.text;
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(TimeText, ReadsDates) {
  const struct {
    const char* text;
    // Without a value the text must be refused. The fraction counts as decimal places, cut to
    // hundredths: .5 gives 500'000'000 ns and .059 gives 50'000'000.
    std::optional<orv_tTime> time;
  } cases[] = {
      {"05-MAR-2021 14:07:09", {{kMarchFifth, 0}}},
      {"5-mar-2021 14:7:9.5", {{kMarchFifth, 500'000'000}}},
      {"05-MAR-2021 14:07:09.059", {{kMarchFifth, 50'000'000}}},
      {"01-JUL-2021 12:00:00", {{1'625'133'600, 0}}},  // Summer time.
      {"29-FEB-2000 00:00:00", {{951'778'800, 0}}},
      {"NotATime", orv_cNotATime},
      {"29-FEB-2021 00:00:00"},
      {"31-APR-2021 00:00:00"},
      {"05-MAI-2021 00:00:00"},
      {"05-MAR-1968 00:00:00"},
      {"05-MAR-2021 24:00:00"},
      {"05-MAR-2021 14:07:09.-5"},
      {"05-MAR-2021 14:07:09.5x"},
      {"05-MAR-2021"},
      {""},
  };
  for (const auto& c : cases) {
    orv_tTime time{kUntouched, 0};
    EXPECT_EQ(time_AsciiToA(c.text, &time), c.time ? TIME__SUCCESS : TIME__RANGE) << c.text;
    EXPECT_EQ(time, c.time.value_or(orv_tTime{kUntouched, 0})) << c.text;
  }
}

TEST_F(TimeText, NumericDatesEndAtTheirDissolution) {
  const struct {
    short dissolution;
    const char* text;
    orv_tTime read_back;
  } cases[] = {
      {0, "2021-03-05 14:07:09", {kMarchFifth, 0}},
      {1, "2021-03-05 14:07:09.25", {kMarchFifth, 250'000'000}},
      {2, "2021-03-05 14:07", {kMarchFifth - 9, 0}},
  };
  orv_tTime time;
  for (const auto& c : cases) {
    time_AtoFormAscii(&kQuarterPast, c.dissolution, 0, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(time_FormAsciiToA(c.text, c.dissolution, 0, &time), TIME__SUCCESS);
    EXPECT_EQ(time, c.read_back) << c.text;
  }

  EXPECT_EQ(time_FormAsciiToA(" \t2021-03-05 14:07:09.25", 0, 0, &time), TIME__SUCCESS);
  EXPECT_EQ(time, (orv_tTime{kMarchFifth, 0}));
  // Unlike time_AsciiToA, which takes 14:7:9, this format needs two digits for the month.
  for (const char* bad : {"2021-3-05 14:07:09", "2021-13-05 14:07:09", "2021-00-05 14:07:09", "2021-03-05", "2021"}) {
    EXPECT_EQ(time_FormAsciiToA(bad, 0, 0, &time), TIME__RANGE) << bad;
  }
}

TEST_F(TimeText, DeltasReadBackAsWritten) {
  const struct {
    // In a negative delta the sign stands before each part that is not zero: 93784.05 s is 1 day,
    // 2 h, 3 min, 4 s and 5 hundredths, which gives -1 -2:-3:-4.-5. The last two rows lie on both
    // sides of the 32-bit limit for seconds.
    orv_tDeltaTime delta;
    int hundreds;
    const char* text;
  } cases[] = {
      {{0, 0}, 1, "0:00:00.00"},
      {{5400, 0}, 0, "1:30:00"},
      {{93784, 500'000'000}, 1, "1 2:03:04.50"},
      {{-5400, 0}, 0, "-1:-30:00"},
      {{-93784, -50'000'000}, 1, "-1 -2:-3:-4.-5"},
      {{2'147'483'647, 0}, 0, "24855 3:14:07"},
      {{2'147'483'648, 0}, 0, "24855 3:14:08"},
  };
  for (const auto& c : cases) {
    orv_tDeltaTime delta{};
    EXPECT_EQ(time_DtoAscii(&c.delta, c.hundreds, text, sizeof text), TIME__SUCCESS);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(time_AsciiToD(c.text, &delta), TIME__SUCCESS) << c.text;
    EXPECT_EQ(delta, c.delta) << c.text;
  }
}

TEST_F(TimeText, WritesNoDeltaThatIsNone) {
  EXPECT_EQ(time_DtoAscii(nullptr, 0, text, sizeof text), TIME__IVDTIME);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(time_DtoAscii(&orv_cNotADeltaTime, 0, text, sizeof text), TIME__NADT);
  EXPECT_STREQ(text, "NotADeltaTime");
  EXPECT_EQ(time_DtoAscii(&orv_cDtMin, 1, text, 5), TIME__SUCCESS);
  EXPECT_STREQ(text, "-106");
}

TEST_F(TimeText, ReadsDeltasWithinTheirBounds) {
  const struct {
    const char* text;
    // The fraction is a count of hundredths here, so .5 means 50'000'000 ns, a tenth of what it
    // means in a date. 4294967297 is 2^32 + 1 and would pass as one hour if it wrapped.
    std::optional<orv_tDeltaTime> delta;
  } cases[] = {
      {"1:00:00.5", {{3600, 50'000'000}}},
      {"1:30:00 and more", {{5400, 0}}},
      {"NotADeltaTime", orv_cNotADeltaTime},
      {"24:00:00"},
      {"0:60:00"},
      {"0:00:60"},
      {"0:00:00.100"},
      {"24856 0:00:00"},
      {"-30000 0:00:00"},
      {"4294967297:00:00"},
      {"99999999999999999999999 0:00:00"},
      {"-1:30:00"},
      {"-0:30:00"},
      {"1:00:00.-5"},
      {"1:00:00x"},
      {"::"},
      {"15"},
      {""},
  };
  for (const auto& c : cases) {
    orv_tDeltaTime delta{kUntouched, 0};
    EXPECT_EQ(time_AsciiToD(c.text, &delta), c.delta ? TIME__SUCCESS : TIME__RANGE) << c.text;
    EXPECT_EQ(delta, c.delta.value_or(orv_tDeltaTime{kUntouched, 0})) << c.text;
  }
}

TEST_F(TimeText, PrintsTimesAndTraces) {
  FakeClock clock;
  clock.set_wall(kQuarterPast);
  const std::string now = "05-MAR-2021 14:07:09.25";
  EXPECT_STREQ(time_GetTimeAscii(time_eFormat_FileDate), "20210305");

  testing::internal::CaptureStdout();
  const int printed = time_PrintA("<%s>", &kQuarterPast);
  tm_log_sii(0, "send", "table", 1, -2);
  // The text is cut so that the line has 200 characters: 23 for the time, 30 for the name, 1 for
  // the a, 2 blanks, 143 for the b's and the newline.
  tm_log_ss(0, "a_function_name_of_30_letters_", "a", std::string(300, 'b').c_str());

  EXPECT_EQ(testing::internal::GetCapturedStdout(), "<" + now + ">" + now + " send                     table 1 -2\n" +
                                                        now + " a_function_name_of_30_letters_a " +
                                                        std::string(143, 'b') + "\n");
  EXPECT_EQ(printed, 25);
}

}  // namespace
