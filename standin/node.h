// The least that plays a node's init process.
#pragma once

#include "standin/check.h"
#include "standin/database.h"
#include "standin/description.h"
#include "standin/message_system.h"
#include "standin/signal_areas.h"

namespace standin {

/// A loaded node under the current `TMPDIR`, on the bus that `ORV_BUS_ID` numbers: its message system and its database.
/// One in a process. `start_signals` then makes it ready for I/O and for a PLC process. It goes with the object, after
/// the node's other processes have exited.
class Node {
 public:
  /// `description` must outlive the node, and no other node may hold it. With `export_queue`, messages to other nodes
  /// have somewhere to go.
  explicit Node(Description& description, bool export_queue = false);

  /// As the message system has it, which takes a bus of 0 for 1.
  qcom_tBus bus() const { return qcom_MyBus(nullptr); }
  MessageSystem& messages() { return messages_; }

 private:
  MessageSystem messages_;
  Database database_;
};

}  // namespace standin
