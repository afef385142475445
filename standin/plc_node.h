// All that a PLC process needs around it, in one object.
#pragma once

#include <atomic>

#include "standin/handshake.h"
#include "standin/log_reader.h"

namespace standin {

/// A loaded node with its signals started and its log being read, under the current `TMPDIR` and `ORV_BUS_ID`. The
/// status that a process reports goes into its slot of the Node object. One in a process, made before that first logs.
class PlcNode {
 public:
  /// `description` must outlive the node. `on_line` gets every log line of the node, on another thread.
  PlcNode(Description& description, LogReader::Handler on_line);
  ~PlcNode();

  Node& node() { return node_; }
  Handshake& handshake() { return handshake_; }
  orv_sClass_IOHandler& io_handler() { return io_handler_; }

  /// Returns when all that has been logged so far has been handled.
  void drain_log() { log_.drain(); }

  /// The last status that the process with this index has reported, or 0.
  orv_tStatus status_of(errh_eAnix anix);

 private:
  void record_status(const LogMessage& report);

  std::atomic<orv_sNode*> body_ = nullptr;  ///< While there is a database: the log is read for longer than that.
  LogReader log_;
  Node node_;
  orv_sClass_IOHandler& io_handler_;
  Handshake handshake_;
};

}  // namespace standin
