// The node's log queue: what its reader must know, and the seam through which the log reaches it.
#pragma once

#include <string>
#include <string_view>

#include "base/errh.h"
#include "base/replaceable.h"

enum errh_eMsgType : orv_tInt64 {
  errh_eMsgType_Log = 1,
  errh_eMsgType_Status = 2,
};

/// A message on the log queue, in the node's byte order. A status report ends before `severity`; a line ends with its
/// last character, without a terminator.
struct errh_sMsg {
  errh_eMsgType message_type;
  orv_tStatus sts;  ///< The status reported, or the one whose message `errh_CErrLog` logs; else 0.
  errh_eAnix anix;
  char severity;
  char str[256];  ///< The line with its header.
};
static_assert(sizeof(errh_sMsg) == 280 && offsetof(errh_sMsg, severity) == 16 && offsetof(errh_sMsg, str) == 17);

namespace orv {

/// No message is longer, so 238 characters of a line reach the reader.
inline constexpr std::size_t kMaxLogMessageSize = 255;

/// The length of "I orv_plc              1234 26-12-21 04:47:26.13 ", which stands before the text of a line.
inline constexpr std::size_t kLogHeaderLength = 49;

/// The header's columns: the severity, the process's name, and its process id right-aligned.
inline constexpr int kLogNameColumns = 16;
inline constexpr std::size_t kLogPidColumn = 2 + kLogNameColumns + 1;
inline constexpr int kLogPidWidth = 8;

/// The name of the POSIX message queue of the node that `ORV_BUS_ID` names.
std::string log_queue_name();

/// Prints a line on standard output at once, and whole.
void print_log_line(std::string_view line);

/// Where lines and status reports go. The default is the log queue, with standard output in its stead if it is missing.
class LogTarget {
 public:
  /// Called once in the life of a process.
  virtual void open() = 0;
  virtual void send_line(std::string_view line, char severity, orv_tStatus sts, errh_eAnix anix) = 0;
  virtual void send_status(orv_tStatus sts, errh_eAnix anix) = 0;

 protected:
  ~LogTarget() = default;
};

extern Replaceable<LogTarget> log_target;

}  // namespace orv
