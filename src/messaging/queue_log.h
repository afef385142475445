// The log calls that also send their line to a queue.
#pragma once

#include "messaging/qcom.h"

/// The second target of a log line.
struct errh_sLog {
  orv_tBoolean send;  ///< False sends nothing.
  qcom_sQid logQ;
  qcom_sPut put;  ///< The caller sets `reply`, `type`, `msg_id` and `prio`; the logger sets the rest.
};

// Each logs as `errh_Success` and its kin do, then puts the whole line, terminated, to the queue of `lp`, which may be
// null. A line that cannot be put is lost. Not while holding the message lock.
void errh_LogSuccess(errh_sLog* lp, const char* msg, ...);
void errh_LogInfo(errh_sLog* lp, const char* msg, ...);
void errh_LogWarning(errh_sLog* lp, const char* msg, ...);
void errh_LogError(errh_sLog* lp, const char* msg, ...);
void errh_LogFatal(errh_sLog* lp, const char* msg, ...);
