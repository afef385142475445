/*
 * Runs the GPIO driver against a copy of the /sys/class/gpio tree made of plain files. The tests
 * put the value files in place, let init export the lines and set their directions, and then
 * compare files and channel values after each scan. Plain files keep successive writes one after
 * another, so their contents show how often and in which order the driver wrote.
 */
#include "tests/drivers/devices/device_test.h"

namespace test {
namespace {

class Gpio : public DeviceTest {
 protected:
  Gpio() { files.put(kExport); }

  static std::string file_of(int line, const std::string& name) {
    return "/sys/class/gpio/gpio" + std::to_string(line) + "/" + name;
  }

  template <class Kind>
  Kind add_line(orv_tUInt16 line) {
    files.put(file_of(line, "value"));
    return add<Kind>(line);
  }

  static constexpr const char* kExport = "/sys/class/gpio/export";

  RootedFiles files{directory()};
  standin::Object<orv_sClass_GPIO> rack = add_unit<orv_sClass_GPIO>("Node-Rack");
  standin::Object<orv_sClass_GPIO_Module> card = add_card<orv_sClass_GPIO_Module>();
};

TEST_F(Gpio, LinesAreExportedReadAndDriven) {
  const auto button = add_line<DiPoint>(17);
  add<AiPoint>(99);
  const auto pump = add_line<DoPoint>(4);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(files.get(kExport), "174");
  EXPECT_EQ(files.get(file_of(17, "direction")), "in");
  EXPECT_EQ(files.get(file_of(4, "direction")), "out");
  EXPECT_EQ(rack->Status, IO__SUCCESS);

  // An empty read keeps the last value, and "x" counts as 1. The file is rewritten while the
  // driver holds it open, so each scan must read from its start.
  const std::pair<const char*, orv_tBoolean> steps[] = {{"1\n", 1}, {"", 1}, {"0\n", 0}, {"", 0}, {"x", 1}};
  for (const auto& [text, value] : steps) {
    files.put(file_of(17, "value"), text);
    pump.value() = value;
    ASSERT_EQ(scan(), IO__SUCCESS);
    EXPECT_EQ(button.value(), value) << text;
  }
  EXPECT_EQ(files.get(file_of(4, "value")), "11001") << "a plain file keeps all that is written";
}

TEST_F(Gpio, AScanIntervalHoldsForBothDirections) {
  const auto button = add_line<DiPoint>(1);
  add_line<DoPoint>(2);
  files.put(file_of(1, "value"), "1");
  card->ScanInterval = 3;
  ASSERT_EQ(init_io(), IO__SUCCESS);

  for (int call = 0; call < 7; ++call) {
    // Clearing the value makes a real read visible. With an interval of 3, calls 0, 3 and 6 read
    // and write, and the calls between do neither.
    button.value() = 0;
    ASSERT_EQ(scan(), IO__SUCCESS);
    EXPECT_EQ(button.value(), call % 3 == 0) << call;
    EXPECT_EQ(files.get(file_of(2, "value")).size(), call / 3 + 1) << call;
  }

  ASSERT_EQ(init_io(), IO__SUCCESS);
  // Of four calls, the first and the fourth write. The result is "00" only if init also emptied
  // the file, which held three zeros.
  for (int call = 0; call < 4; ++call) write_card(card.oid());
  EXPECT_EQ(files.get(file_of(2, "value")), "00") << "without Read, Write counts by itself";
}

TEST_F(Gpio, OnlyThirtyTwoChannelsAreServed) {
  for (int line = 0; line < 34; ++line) add_line<DoPoint>(line);
  ASSERT_EQ(init_io(), IO__SUCCESS);
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(files.get(file_of(31, "value")), "0");
  EXPECT_EQ(files.get(file_of(32, "value")), "");
}

TEST_F(Gpio, AMissingFileFailsInit) {
  add<DiPoint>(5);
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(card->Status, IO__INITFAIL);
  EXPECT_TRUE(log.contains("GPIO uable to open /sys/class/gpio/gpio5/direction, Plant:Node-Rack-Card, Id: 5"));

  // Each step gets one file further than the one before, until the whole tree is removed and the
  // rack fails too.
  files.put(file_of(5, "direction"));
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_TRUE(log.contains("GPIO Unable op open /sys/class/gpio/gpio5/value, 'Plant:Node-Rack-Card' Id: 5"));

  std::filesystem::remove_all(files.real("/sys"));
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(rack->Status, IO__INITFAIL);
  EXPECT_TRUE(log.contains("GPIO unable to open \"/sys/class/gpio/export\", Plant:Node-Rack"));
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

}  // namespace
}  // namespace test
