#include "standin/plc_node.h"

namespace standin {

PlcNode::PlcNode(Description& description, LogReader::Handler on_line)
    : log_([this, on_line = std::move(on_line)](const LogMessage& message) {
        if (message.type == errh_eMsgType_Status) return record_status(message);
        on_line(message);
      }),
      node_(description, true),
      io_handler_(start_signals()),
      handshake_(node_) {
  body_ = &*description.node();

  // Loading logs enough to fill a shallow queue, which would lose a process's first lines.
  drain_log();
}

PlcNode::~PlcNode() {
  body_ = nullptr;
  drain_log();
}

orv_tStatus PlcNode::status_of(errh_eAnix anix) {
  drain_log();
  return std::atomic_ref(body_.load()->ProcStatus[anix - 1]);
}

void PlcNode::record_status(const LogMessage& report) {
  orv_sNode* body = body_;
  if (body != nullptr && report.anix > 0 && report.anix <= orv_cProcessSlots)
    std::atomic_ref(body->ProcStatus[report.anix - 1]) = report.sts;
}

}  // namespace standin
