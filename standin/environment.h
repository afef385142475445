// The private directory and bus identity that keep one node apart from the others on a machine.
#pragma once

#include <filesystem>

namespace standin {

/// Makes a fresh directory and points `TMPDIR` at it, for this process and the ones it starts. The directory goes with
/// the object, in the process that made it.
class PrivateDirectory {
 public:
  PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  ~PrivateDirectory();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int creator_;
};

}  // namespace standin
