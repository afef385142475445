// The fixture that every test of shared memory, queues or files derives from.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "standin/environment.h"

namespace test {

/// Gives a test its own `TMPDIR` and `ORV_BUS_ID`, and its own IPC namespace where the system allows one. With or
/// without the namespace, all that is anchored in the directory goes with the test.
class IsolatedTest : public testing::Test {
 protected:
  const std::filesystem::path& directory() const { return directory_.path(); }
  const std::string& bus_id() const { return directory_.bus_id(); }

  /// The path of `file` in the test's directory.
  std::string path_of(const std::string& file) const { return directory() / file; }

  bool has_ipc_namespace() const { return has_ipc_namespace_; }

 private:
  bool has_ipc_namespace_ = standin::enter_private_ipc_namespace();
  standin::PrivateDirectory directory_;
};

}  // namespace test
