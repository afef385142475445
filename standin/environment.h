// What keeps one node apart from the others on a machine, and the removal of what a node leaves behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/descriptor.h"

namespace standin {

/// Sets an environment variable, or unsets it for a null `value`, until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const char* value);
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

/// Makes a fresh directory under `TMPDIR` (else /tmp) and a bus identity that no other node has, and puts them into
/// `TMPDIR` and `ORV_BUS_ID`, for this process and the ones it starts. In the process that made it, the object takes
/// with it the directory, every segment and semaphore anchored there, and the bus's log queue unless a live reader
/// holds it. Throws `unusable_directory` if the directory cannot be made.
class PrivateDirectory {
 public:
  PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  ~PrivateDirectory();

  const std::filesystem::path& path() const { return path_; }
  const std::string& bus_id() const { return bus_id_; }

  /// Points the two variables at this directory again: for a process that starts several nodes.
  void select() const;

  /// Marks the directory as one for `remove_abandoned_directories` to take, should this process be killed. Throws
  /// `std::system_error`, "cannot write /tmp/orvanta.5XLFK4/claim: No space left on device", if it cannot.
  void claim();

 private:
  std::filesystem::path path_;
  std::string bus_id_;
  pid_t creator_;
  ScopedVariable directory_variable_;
  ScopedVariable bus_variable_;
  orv::Descriptor claim_;
};

/// The refusal of `directory`, which `TMPDIR` names (else it is /tmp), for the `errno` value `error`:
/// "TMPDIR /tmp/plant/: No such file or directory".
std::system_error unusable_directory(int error, const std::string& directory);

/// Removes the user's claimed directories under `TMPDIR` (else /tmp) whose process is gone, each as its object would
/// have.
void remove_abandoned_directories();

/// Gives the calling thread, and the threads and processes that it starts, System V objects and message queues of their
/// own, which vanish with the last of them. An ordinary user must call it before starting a thread. False, and nothing
/// changes, where the system does not allow it.
bool enter_private_ipc_namespace();

// The next two are about the node that `TMPDIR` and `ORV_BUS_ID` name. Neither attaches anything.

/// A live process, this one included, that has a section of the node attached, or 0 if none has.
pid_t node_attacher();

/// True if any process, this one included, has a section of the node attached.
inline bool node_is_attached() { return node_attacher() != 0; }

/// Removes whatever segments, semaphores and anchor files the node has, as after a crash. Other files stay, and so does
/// the log queue.
void remove_node_remains();

}  // namespace standin
