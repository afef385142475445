// What a benchmark that keeps its node in its own process sets up before the node.
#pragma once

#include "standin/environment.h"
#include "standin/log_reader.h"

namespace bench {

/// Its own IPC namespace where the system allows one, its own directory, and a log reader that keeps the node's lines
/// off the output, which is for the result alone.
struct QuietSurroundings {
  bool has_ipc_namespace = standin::enter_private_ipc_namespace();
  standin::PrivateDirectory directory;
  standin::LogReader unread_log{[](const standin::LogMessage&) {}};
};

}  // namespace bench
