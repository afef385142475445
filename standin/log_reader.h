// Plays the process that reads the node's log queue.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/descriptor.h"
#include "base/log_queue.h"

namespace standin {

/// A log line or a status report, as it arrived.
struct LogMessage {
  errh_eMsgType type;
  orv_tStatus sts;
  errh_eAnix anix;
  char severity;     ///< 0 in a status report.
  std::string line;  ///< With its header; empty in a status report.

  /// The line without its header.
  std::string text() const;
};

/// Creates the log queue of the node that `ORV_BUS_ID` names, reads it on a thread, and removes it at the end. It must
/// exist before a process first logs, since each tries only once to open the queue. Throws `std::system_error`.
class LogReader {
 public:
  /// Gets the messages in order, one at a time.
  using Handler = std::function<void(const LogMessage&)>;

  explicit LogReader(Handler handler);
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;
  ~LogReader();

  /// Returns when all that was sent before the call has been handled. Not for the handler to call.
  void drain();

 private:
  void read_until_stopped();

  Handler handler_;
  std::string name_;
  orv::Descriptor stop_;
  orv::Descriptor queue_;
  std::mutex reading_;
  std::thread thread_;
};

}  // namespace standin
