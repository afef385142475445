// The fixture of the tests that run PLC executables.
#pragma once

#include <algorithm>
#include <mutex>
#include <optional>

#include "access/gdh.h"
#include "standin/plc_node.h"
#include "tests/support/isolated_test.h"
#include "tests/support/object_values.h"
#include "tests/support/wait.h"
#include "tests/system/counting_program.h"

namespace test {

/// A node in this process, and the lines that all of its processes log.
class RunningNode : public ObjectValues {
 public:
  void load() {
    node.emplace(
        plant,
        [this](const standin::LogMessage& message) {
          const std::scoped_lock lock(mutex_);
          lines_.push_back(message.line);
        },
        standin::PlcNode::Options{.own_directory = false, .stop_on_signals = false});
  }

  standin::Handshake& handshake() { return node->handshake(); }

  /// `executable` is the name of a target of the build.
  standin::Subprocess& launch(const std::string& executable, const std::string& object = {}) {
    return handshake().launch(standin::executable_beside_own(executable), object);
  }

  /// Launches it, and takes it as far as scanning.
  standin::Subprocess& run(const std::string& executable, const std::string& object = {}) {
    standin::Subprocess& process = launch(executable, object);
    handshake().initialise();
    handshake().start();
    return process;
  }

  /// How many lines so far hold `text`, in their header or after it.
  int logged(std::string_view text) {
    node->drain_log();
    const std::scoped_lock lock(mutex_);
    return std::ranges::count_if(lines_, [&](const std::string& line) { return line.find(text) != line.npos; });
  }

  /// Adds what counting_plc needs: below `process` the threads "A" and "B", which scan every 5 ms, and "Counts-A",
  /// "Counts-B", "HoldA" and "HoldB".
  void describe_counting(const std::string& process = "Node-Plc") {
    plant.add<orv_sClass_PlcProcess>(process);
    plant.add<orv_sPlantHier>("Counts");

    std::string name = "A";
    for (const CountingThread& objects : kCountingThreads) {
      threads.push_back(plant.add<orv_sClass_PlcThread>(process + "-" + name, {.oix = objects.thread.oix}));
      threads.back()->ScanTime = 0.005F;
      plant.add<orv_sClass_Iv>("Counts-" + name, {.oix = objects.count.oix});
      plant.add<orv_sClass_Dv>("Hold" + name, {.oix = objects.hold.oix});
      ++name[0];
    }
  }

  static orv_tInt32 count_of(const std::string& thread) { return get<orv_tInt32>("Counts-" + thread + ".ActualValue"); }

  [[nodiscard]] static bool keeps_counting(const std::string& thread) {
    return eventually([&, before = count_of(thread)] { return count_of(thread) > before + 2; });
  }

  standin::Description plant;
  std::vector<standin::Object<orv_sClass_PlcThread>> threads;

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;

 public:
  std::optional<standin::PlcNode> node;  ///< Last, as it writes the lines until it is gone.
};

class SystemTest : public IsolatedTest, public RunningNode {};

}  // namespace test
