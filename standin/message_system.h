// A node's message system, as its init process creates and removes it.
#pragma once

#include <sys/types.h>

#include "messaging/qcom.h"

namespace standin {

/// Creates the message system under the current `TMPDIR` and `ORV_BUS_ID`, with its fixed queues, and registers this
/// process. One at a time in a process. It goes with the object, in the process that made it, which should see to it
/// that the node's other processes have exited by then.
///
/// Registering installs handlers for `SIGHUP` and `SIGINT`: a program installs its own afterwards.
class MessageSystem {
 public:
  struct Options {
    orv_tNodeId nid = 0x00010102;
    qcom_tBus bus = 1;
    bool export_queue = false;  ///< For a node that has other nodes to talk to.
    const char* name = "init";  ///< What this process registers as.
  };

  /// Throws `std::runtime_error` if a step fails, and leaves nothing behind then.
  explicit MessageSystem(const Options& options);
  MessageSystem() : MessageSystem(Options{}) {}
  MessageSystem(const MessageSystem&) = delete;
  MessageSystem& operator=(const MessageSystem&) = delete;
  ~MessageSystem();

  /// A private queue of this process, to wait on.
  const qcom_sQid& queue() const { return queue_; }

  /// Adds another node with the own platform, or finds it, and gives its link a name and the state `link`.
  void set_link(orv_tNodeId nid, qcom_mNode link = qcom_mNode_connected | qcom_mNode_active, const char* name = "");

  /// Removes the registration, with its queues and buffers, that a killed process has left. False if there is none.
  bool remove_application(pid_t pid);

 private:
  pid_t creator_;
  qcom_sQid queue_{};
};

}  // namespace standin
