// The first plant of the guide: as it runs, as it counts, and as the guide shows it.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>

#include "examples/pump/run_time.h"
#include "standin/reserved_port.h"
#include "standin/subprocess.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_test.h"
#include "tests/support/wait.h"

namespace test {
namespace {

namespace fs = std::filesystem;

class Pump : public IsolatedTest {
 protected:
  /// The pump and its run time, as `mbpoll` prints them.
  std::string poll() const {
    return run_program(
               {"mbpoll", "-1", "-0", "-a", "1", "-p", port_, "-t", "4:int", "-B", "-r", "0", "-c", "2", "127.0.0.1"})
        .output;
  }

  int write_level(const std::string& percent) const {
    return run_program({"mbpoll", "-1", "-0", "-a", "1", "-p", port_, "-r", "0", "127.0.0.1", percent}).exit_code;
  }

  /// The run time that `polled` shows, or -1.
  static int run_time(const std::string& polled) {
    const std::size_t label = polled.find("[2]: \t");
    return label == std::string::npos ? -1 : std::stoi(polled.substr(label + 6));
  }

  const standin::ReservedPort reserved_;
  const std::string port_ = std::to_string(reserved_.number());
};

TEST_F(Pump, RunsOnALowLevelAndStopsOnAHighOne) {
  ChildProcess node = ChildProcess::program({standin::executable_beside_own("pump_node"), port_});

  const auto shows = [&](const char* pump) {
    return poll().find(std::string("[0]: \t") + pump + "\n") != std::string::npos;
  };

  // No client has written the level yet, and it reads 0.
  EXPECT_TRUE(eventually([&] { return run_time(poll()) >= 1; }, ChildProcess::kPatience)) << node.output();
  EXPECT_TRUE(shows("1")) << poll();

  // Below the high level it runs on: its run time grows by 2 s more, where one that stopped would count a scan at most.
  ASSERT_EQ(write_level("79"), 0);
  const int running_at = run_time(poll());
  EXPECT_TRUE(eventually([&] { return run_time(poll()) >= running_at + 2; }, ChildProcess::kPatience)) << poll();
  EXPECT_TRUE(shows("1")) << poll();

  ASSERT_EQ(write_level("80"), 0);
  EXPECT_TRUE(eventually([&] { return shows("0"); })) << poll();
  const int stopped_at = run_time(poll());

  // Down to the low level it stays off, for ten scans and more.
  ASSERT_EQ(write_level("20"), 0);
  EXPECT_FALSE(eventually([&] { return !shows("0"); }, std::chrono::seconds(1))) << poll();
  ASSERT_EQ(write_level("19"), 0);
  EXPECT_TRUE(eventually([&] { return run_time(poll()) > stopped_at; }, ChildProcess::kPatience)) << poll();
  EXPECT_TRUE(shows("1")) << poll();

  node.signal(SIGINT);
  EXPECT_EQ(node.wait(), 0) << node.output();
}

TEST(PumpRunTime, CountsTheTimeThatWentByAlsoOverSkippedPeriods) {
  const struct {
    const char* what;
    float period;
    float since_last_scan;
    int scans;
    orv_tInt32 seconds_before;
    double counted;
  } cases[] = {
      {"on time", 0.1F, 0.1F, 50, 0, 5},
      {"each scan three periods long", 0.01F, 0.03F, 100, 0, 3},
      {"a long count", 0.01F, 0.01F, 100, 2'000'000'000, 2'000'000'001},
  };
  for (const auto& c : cases) {
    plc_sThread thread{};
    thread.f_scan_time = c.period;
    thread.ActualScanTime = c.since_last_scan;
    orv_tInt32 seconds = c.seconds_before;
    double part = 0;
    for (int scan = 0; scan < c.scans; ++scan) pump::count_run_time(seconds, part, thread);

    EXPECT_NEAR(seconds + part, c.counted, 1e-4) << c.what;
    EXPECT_THAT(part, testing::AllOf(testing::Ge(0), testing::Lt(1))) << c.what;
  }
}

/// The text of the fenced blocks of `page` whose opening line names a file, by that file.
std::map<std::string, std::string> shown_files(std::istream& page) {
  std::map<std::string, std::string> shown;
  std::string line;
  while (std::getline(page, line)) {
    const std::size_t space = line.find(' ');
    if (!line.starts_with("```") || space == std::string::npos) continue;

    std::string& text = shown[line.substr(space + 1)];
    while (std::getline(page, line) && line != "```") text += line + '\n';
  }
  return shown;
}

TEST(PumpGuide, ShowsEachFileOfTheExampleAsItIs) {
  const fs::path top = ORV_SOURCE_DIR;
  std::ifstream page(top / "docs/writing-a-program.md");
  ASSERT_TRUE(page) << "no guide";
  const std::map<std::string, std::string> shown = shown_files(page);

  for (const fs::directory_entry& entry : fs::directory_iterator(top / "examples/pump")) {
    const std::string name = fs::relative(entry.path(), top);
    std::ifstream file(entry.path());
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_TRUE(shown.contains(name)) << "the guide does not show " << name;
    EXPECT_EQ(shown.at(name), text.str()) << "the guide shows " << name << " otherwise";
  }
}

}  // namespace
}  // namespace test
