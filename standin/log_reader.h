// Plays the process that reads the node's log queue.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <stdexcept>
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

  /// The process that logged the line, from its header; 0 in a status report.
  pid_t pid() const;
};

/// Says which bus is taken, and by which process: "bus 517 is taken by process 4242 (my_node)".
class BusTaken : public std::runtime_error {
 public:
  /// A `holder` of 0 is not named.
  BusTaken(const std::string& bus, pid_t holder);
};

/// The process that holds the `flock` on the open `file`, as the system lists it, or 0.
pid_t lock_holder(const orv::Descriptor& file);

/// Creates the log queue of the node that `ORV_BUS_ID` names, reads it on a thread, and removes it at the end. It must
/// exist before a process first logs, since each tries only once to open the queue.
///
/// The queue's name holds the whole of `ORV_BUS_ID`, and is the same whatever `TMPDIR` says, so its reader holds the
/// bus for all nodes of the IPC namespace. If a live process reads it already, the reader throws `BusTaken` and changes
/// nothing. A queue that a killed reader has left is taken over. Else throws `std::system_error`.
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

/// Removes the log queue of the node that `ORV_BUS_ID` names, unless a live reader holds it. False if none is removed.
bool remove_unheld_log_queue();

}  // namespace standin
