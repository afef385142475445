// The fixture of every test that needs a loaded database.
#pragma once

#include <optional>
#include <string>

#include "access/gdh.h"
#include "standin/node.h"
#include "tests/support/isolated_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/object_values.h"

namespace test {

/// A test describes its objects in `plant`, loads them, and then calls the database in its own process:
///
///     auto level = plant.add<orv_sClass_Av>("Level");
///     start();
///     set("Level.ActualValue", 2.5F);
class NodeTest : public IsolatedTest, protected ObjectValues {
 protected:
  /// Creates the node with `plant` in it, and forgets what that logged.
  void load(bool export_queue = false) {
    node.emplace(plant, export_queue);
    log.clear();
  }

  /// Loads the node and gives its signals their values and channels.
  void start(bool export_queue = false) {
    load(export_queue);
    io_handler = &standin::start_signals();
  }

  LogCapture log;
  standin::Description plant;
  std::optional<standin::Node> node;
  orv_sClass_IOHandler* io_handler = nullptr;  ///< After `start`.
};

}  // namespace test
