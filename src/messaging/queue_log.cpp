/*
 * Writes a log line and, if asked, sends the same text to a queue. The public calls differ only in
 * the severity letter that they hand to one shared helper, which formats once for both targets.
 */
#include "messaging/queue_log.h"

#include <cstdarg>

#include "base/errh.h"

namespace {

void log_and_put(errh_sLog* lp, char severity, const char* format, va_list arguments) {
  orv::LogLine line;
  const std::size_t length = orv::log_line(line, severity, format, arguments).size();
  // The line is already logged here, so leaving now drops only the queue's share.
  if (lp == nullptr || !lp->send) return;

  lp->put.data = line;
  // Counts the terminator: 20 characters go out as 21 bytes.
  lp->put.size = length + 1;
  lp->put.allocate = 1;
  qcom_Put(nullptr, &lp->logQ, &lp->put);
  // `line` dies with this call but `lp` is the caller's, so no pointer to it may stay behind.
  lp->put.data = nullptr;
}

}  // namespace

void errh_LogSuccess(errh_sLog* lp, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_and_put(lp, 'S', msg, arguments);
  va_end(arguments);
}

void errh_LogInfo(errh_sLog* lp, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_and_put(lp, 'I', msg, arguments);
  va_end(arguments);
}

void errh_LogWarning(errh_sLog* lp, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_and_put(lp, 'W', msg, arguments);
  va_end(arguments);
}

void errh_LogError(errh_sLog* lp, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_and_put(lp, 'E', msg, arguments);
  va_end(arguments);
}

void errh_LogFatal(errh_sLog* lp, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_and_put(lp, 'F', msg, arguments);
  va_end(arguments);
}
