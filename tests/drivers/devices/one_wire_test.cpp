/*
 * Runs one-wire thermometer, input and output cards through init_io and scan against files kept
 * under a test directory. For an input, a test puts text into the card's file, scans, and compares
 * the signal, the card's status and its error count. For an output it sets the signal, scans and
 * reads the file back. The OneWire fixture holds the files and one card of the class under test,
 * and init_io has to come before the first scan. The last two tests call the text helpers
 * directly, without a card.
 */
#include <cmath>

#include "drivers/devices/one_wire_text.h"
#include "tests/drivers/devices/device_test.h"

namespace test {
namespace {

using namespace orv::devices::one_wire;

// Family 0x28 and address 0xabcdef make up the device id 28-000000abcdef that both paths below
// contain; the address is padded to twelve hex digits. Change one of these and the constants have
// to follow.
template <class Body>
class OneWire : public DeviceTest {
 protected:
  OneWire() {
    card->Family = 0x28;
    card->Super.Address = 0xabcdef;
    // A card class without a DataFile member would not compile here, so the requires expression
    // drops the statement for it. Each %s stands for the whole device id, as kDataFile shows.
    if constexpr (requires { card->DataFile; }) orv::copy_text(card->DataFile, "/w1/%s/data-%s");
  }

  static constexpr const char* kThermometerFile = "/sys/bus/w1/devices/w1 bus master/28-000000abcdef/w1_slave";
  static constexpr const char* kDataFile = "/w1/28-000000abcdef/data-28-000000abcdef";

  RootedFiles files{directory()};
  standin::Object<Body> card = add_card_in_plain_rack<Body>();
};

using Thermometer = OneWire<orv_sClass_Maxim_DS18B20>;
using OneWireInput = OneWire<orv_sClass_OneWire_AiDevice>;
using OneWireOutput = OneWire<orv_sClass_OneWire_AoDevice>;

// The t=1 on the first line of the second text has to be passed over. With a ScanInterval of 2 the
// scan right after a reading keeps the old 85, and the one after that brings -2500 / 1000 = -2.5.
TEST_F(Thermometer, ReadsTheSecondLineInItsOwnInterval) {
  const auto temperature = connect_point<AiPoint>(card.part(card->ChAi));
  scale(*temperature.channel, 1000, 1);
  card->ScanInterval = 2;
  files.put(kThermometerFile, "50 05 4b 46 7f ff 0c 10 1c : crc=1c YES\n50 05 4b 46 7f ff 0c 10 1c t=85000\n");
  ASSERT_EQ(init_io(), IO__SUCCESS);

  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_FLOAT_EQ(temperature.value(), 85);
  // RawValue keeps 16 bits with a sign, so 85000 shows up as 19464, while the scaled value is
  // worked out from the full number.
  EXPECT_EQ(temperature.signal->RawValue, 85000 - 65536);

  files.put(kThermometerFile, "t=1\nt=-2500\n");
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_FLOAT_EQ(temperature.value(), 85);
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_FLOAT_EQ(temperature.value(), -2.5F);
}

// Without a number after t= every scan adds an error. At limits of 2 and 5, four scans still
// succeed and the fifth reaches the hard limit, with a single soft limit warning on the way.
TEST_F(Thermometer, ThatNeverAnswersStopsIoWithoutMarkingTheHandler) {
  connect_point<AiPoint>(card.part(card->ChAi));
  set_limits(card->Super, 2, 5);
  files.put(kThermometerFile, "NO\nnothing\n");
  ASSERT_EQ(init_io(), IO__SUCCESS);

  EXPECT_EQ(scan(4), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_EQ(soft_limit_warnings(), 1);
  EXPECT_TRUE(stopped_at_hard_limit());
  EXPECT_FALSE(io_handler->CardErrorSoftLimit || io_handler->CardErrorHardLimit);
}

TEST_F(Thermometer, NeedsItsFileOnlyWithAChannelAndReadsItOnlyWithASignal) {
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(card->Status, IO__INITFAIL);
  EXPECT_TRUE(log.contains("Maxim_DS18B20 Unable op open Plant:Node-Rack-Card, 'abcdef'"));

  // With no channels the missing file no longer matters, to init_io or to the scan.
  card->Super.MaxNoOfChannels = 0;
  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);

  card->Super.MaxNoOfChannels = 1;
  files.put(kThermometerFile, "\nt=1\n");
  EXPECT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);
}

// The scale of 100 to 200 doubles the raw number, so 21 gives 42. A refused text leaves the signal
// at the -1 set before the scan and RawValue at 0, sets IO__SEARCHSTRING and counts one error.
TEST_F(OneWireInput, TakesTheNumberAfterItsSearchStringOrKeepsItsValue) {
  const auto level = connect_point<AiPoint>(card.part(card->ChAi));
  scale(*level.channel, 100, 200);
  files.put(kDataFile);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  constexpr auto kInteger = orv_eDataRepEnum_Int32;
  constexpr auto kFloat = orv_eDataRepEnum_Float32;
  // The number has to stand on the second line, on the same line as the search string, and fit the
  // representation: 99999999999 is too large for Int32, and nan is refused. An integer stops at
  // the decimal point, so 21.5 gives 21. The 255 dots fill a whole line's worth of text, so the
  // t=3 behind them counts as the second line although no newline comes between.
  const struct {
    orv_eDataRepEnum representation;
    const char* search;
    std::string contents;
    std::optional<float> raw;
  } cases[] = {
      {kInteger, "t=", "\nt=21.5\n", 21},
      {kInteger, "", "1\n +7", 7},
      {kInteger, "t=", std::string(255, '.') + "t=3\n", 3},
      {kFloat, "t=", "\nt=21.5\n", 21.5F},
      {orv_eDataRepEnum_Float64, "v", "\nv 2e1", 20},
      {kInteger, "t=", "t=5\n", std::nullopt},
      {kInteger, "", "5\n", std::nullopt},
      {kInteger, "t=", "\nt=\n5\n", std::nullopt},
      {kInteger, "t=", "\nt=99999999999\n", std::nullopt},
      {kFloat, "t=", "\nt=nan\n", std::nullopt},
      {kFloat, "t=", "\nx=1\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    level.channel->Representation = c.representation;
    orv::copy_text(card->ValueSearchString, c.search);
    files.put(kDataFile, c.contents);
    level.value() = -1;
    // Clearing the count for each case lets the check below see exactly one new error, and keeps
    // earlier refusals from adding up to a limit.
    level.signal->RawValue = card->Super.ErrorCount = 0;

    ASSERT_EQ(scan(), IO__SUCCESS);
    EXPECT_EQ(level.value(), c.raw ? 2 * *c.raw : -1);
    EXPECT_EQ(level.signal->RawValue, static_cast<int>(c.raw.value_or(0)));
    EXPECT_EQ(card->Status, c.raw ? IO__SUCCESS : IO__SEARCHSTRING);
    EXPECT_EQ(card->Super.ErrorCount, c.raw ? 0 : 1);
  }

  // The file still holds the last case, which has no t=. One more failure is therefore enough to
  // reach a hard limit of 0.
  card->Super.ErrorHardLimit = 0;
  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_EQ(card->Status, IO__ERRDEVICE);
  EXPECT_EQ(io_handler->ErrorHardLimitObject.Objid, card.oid());
}

TEST_F(OneWireOutput, LimitsItsValueBeforeScalingIt) {
  const auto valve = connect_point<AoPoint>(card.part(card->ChAo));
  files.put(kDataFile);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // A value of 500 is cut to 100 first and then scaled to 255; scaled first it would give 1275.
  // Negative values and NAN become 0. A scale of 1e5 at 100 turns 70 into 70000, which is held at
  // 65535 for the 16-bit representation.
  const struct {
    float raw_at_hundred;
    float value;
    orv_eDataRepEnum representation;
    const char* text;
  } cases[] = {
      {255, 100, orv_eDataRepEnum_Int16, "255"},   {255, 500, orv_eDataRepEnum_Int16, "255"},
      {100, -2.5F, orv_eDataRepEnum_Int16, "0"},   {100, NAN, orv_eDataRepEnum_Int16, "0"},
      {1e5F, 70, orv_eDataRepEnum_Int16, "65535"}, {100, 2.5F, orv_eDataRepEnum_Float32, "2.500000"},
  };
  for (const auto& c : cases) {
    scale(*valve.channel, c.raw_at_hundred, 100);
    // The scale changes after init_io, so the scan has to be told to work out the coefficients
    // again.
    valve.channel->CalculateNewCoef = 1;
    valve.channel->Representation = c.representation;
    valve.value() = c.value;
    files.put(kDataFile);

    // Two scans must still leave a single number in the file, not one behind the other.
    ASSERT_EQ(scan(2), IO__SUCCESS);
    EXPECT_EQ(files.get(kDataFile), c.text);
  }
  EXPECT_EQ(card->Super.ErrorCount, 0);
}

// The limits are 1 and 2: the empty text brings the first error and with it the soft limit, the
// failed write brings the hard one.
TEST_F(OneWireOutput, AnEmptyTextAndAFailedWriteCount) {
  connect_point<AoPoint>(card.part(card->ChAo));
  EXPECT_EQ(init_io(), IO__INITFAIL);

  files.put(kDataFile);
  // A precision of 0 prints no characters at all for the value 0, which is what the signal holds
  // here.
  orv::copy_text(card->Format, "%.0d");
  set_limits(card->Super, 1, 2);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__SUCCESS);
  EXPECT_TRUE(io_handler->CardErrorSoftLimit);

  // The file has to go first, since create_symlink fails on an existing path. Opening /dev/full
  // works and writing to it reports a full device, so init_io succeeds and the scan fails.
  std::filesystem::remove(files.real(kDataFile));
  std::filesystem::create_symlink("/dev/full", files.real(kDataFile));
  orv::copy_text(card->Format, "%d");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(scan(), IO__ERRDEVICE);
  EXPECT_TRUE(stopped_at_hard_limit());
}

TEST(OneWireText, AFormatNeedsExactlyOneConversionThatSuitsTheValue) {
  const struct {
    const char* format;
    std::string of_integer;
    std::string of_float;
  } cases[] = {
      {"%#06x%%", "0x001a%", "1.500000"},
      {"v=%+.1lf", "26", "v=+1.5"},
      {"%-4g|", "26", "1.5 |"},
      {"%100u", std::string(79, ' '), "1.500000"},
  };
  // There is room for 79 characters and the terminator. A width of 100 is cut there, which leaves
  // 79 spaces and none of the digits.
  orv_tString80 buffer;
  for (const auto& c : cases) {
    EXPECT_EQ(format_integer(buffer, c.format, 26), c.of_integer);
    EXPECT_EQ(format_float(buffer, c.format, 1.5F), c.of_float);
  }

  // Refused for both types are formats with no conversion or with two, a lone percent sign at the
  // end, widths or positions taken from arguments, %n, and length modifiers that call for an
  // argument of another size.
  for (const char* refused :
       {"", "on", "%%d", "%s", "%d%n", "%d%d", "%f%f", "%*d", "%.*f", "%1$d", "%ld", "%Lf", "%d%"}) {
    EXPECT_EQ(format_integer(buffer, refused, 26), "26") << refused;
    EXPECT_EQ(format_float(buffer, refused, 1.5F), "1.500000") << refused;
  }
}

TEST(OneWireText, APathIsNoFormatAndIsNeverCut) {
  // Just the %s is replaced; the other percent signs stay as they are.
  EXPECT_EQ(data_file_path("/%n%d/%s", 1, 2), "/%n%d/1-000000000002");
  // The id 1-000000000002 has 14 characters, so 441 + 14 = 455 is the longest path accepted. One
  // more gives no path at all instead of a shortened one.
  EXPECT_NE(data_file_path(std::string(441, 'x') + "%s", 1, 2), std::nullopt);
  EXPECT_EQ(data_file_path(std::string(442, 'x') + "%s", 1, 2), std::nullopt);
}

}  // namespace
}  // namespace test
