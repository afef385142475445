// The process's log. Lines and status reports go to the node's log queue, or to standard output when there is none.
// Any thread may log, a real-time one included: nothing here waits for the reader, and no failure is reported.
#pragma once

#include <cstdarg>
#include <span>
#include <string_view>

#include "base/codes.h"
#include "base/types.h"

/// Application index: which of the node's processes a message comes from. The other servers have indexes up to 29,
/// applications 61 to 110.
enum errh_eAnix : orv_tInt32 {
  errh_eNAnix = 0,
  errh_eAnix_emon = 7,  ///< The event monitor.
  errh_eAnix_plc = 17,
  errh_eAnix_plc1 = 41,
  errh_eAnix_plc2 = 42,
  errh_eAnix_plc3 = 43,
  errh_eAnix_plc4 = 44,
  errh_eAnix_plc5 = 45,
  errh_eAnix_plc6 = 46,
  errh_eAnix_plc7 = 47,
  errh_eAnix_plc8 = 48,
  errh_eAnix_plc9 = 49,
  errh_eAnix_plc10 = 50,
  errh_eAnix_plc11 = 51,
  errh_eAnix_plc12 = 52,
  errh_eAnix_plc13 = 53,
  errh_eAnix_plc14 = 54,
  errh_eAnix_plc15 = 55,
  errh_eAnix_plc16 = 56,
  errh_eAnix_plc17 = 57,
  errh_eAnix_plc18 = 58,
  errh_eAnix_plc19 = 59,
  errh_eAnix_plc20 = 60,
  errh_eAnix__ = 111,
};

/// Severities in rising order, which the severity bits of a code are not.
enum errh_eSeverity : orv_tInt32 {
  errh_eSeverity_Null = 0,
  errh_eSeverity_Success = 1,
  errh_eSeverity_Info = 2,
  errh_eSeverity_Warning = 3,
  errh_eSeverity_Error = 4,
  errh_eSeverity_Fatal = 5,
};

// The process's identity. Set it before other threads start.

/// Sets the name ("Unknown name" for a null or empty one) and the index. The first call, or a line logged before it,
/// tries once to open the log queue. Returns 1.
orv_tStatus errh_Init(const char* name, errh_eAnix anix);

/// From now on lines are printed on standard output, behind their severity letter only.
void errh_Interactive();

/// Only the first 15 characters count.
void errh_SetName(const char* name);
void errh_SetAnix(errh_eAnix anix);
errh_eAnix errh_Anix();

/// Reports `sts` as the state of the process. Dropped when the log queue is not open.
void errh_SetStatus(orv_tStatus sts);

// Each of these logs one line; a fatal one does not end the process. `msg` is not quite a printf format:
//  - "%m" takes an `orv_tStatus` and inserts its whole message;
//  - the other conversions are c, s, d, i, u, o, x, X, p and n. Integers count with their low 32 bits;
//  - anything else ("%f", "%zu", "%lld") is copied and takes no argument: format such values first and log "%s";
//  - two blanks follow each newline.
void errh_Success(const char* msg, ...);
void errh_Info(const char* msg, ...);
void errh_Warning(const char* msg, ...);
void errh_Error(const char* msg, ...);
void errh_Fatal(const char* msg, ...);

/// Logs a line under the letter `severity` and leaves it in `buff`, an `orv::LogLine`. Returns `buff`.
char* errh_Log(char* buff, char severity, const char* msg, ...);

/// Builds a line in `string`, an `orv::LogLine`, without logging it. Returns `string`.
char* errh_Message(char* string, char severity, const char* msg, ...);

/// Logs the message of `sts`, never interactively. Up to 24 records of `errh_ErrArg...` follow, then a null pointer;
/// they are freed. Integers and texts fill the message's conversions; a status adds its own message on a new line.
void errh_CErrLog(orv_tStatus sts, ...);
void* errh_ErrArgMsg(orv_tStatus sts);
void* errh_ErrArgL(int value);
void* errh_ErrArgAF(const char* text);  ///< `text` is not copied.

/// The whole message of `sts`, or its text alone, cut to fit. Both return `buf`.
char* errh_GetMsg(orv_tStatus sts, char* buf, int bufSize);
char* errh_GetText(orv_tStatus sts, char* buf, int bufSize);

/// `errh_eSeverity_Null` for 0 and for severity bits that have no meaning.
errh_eSeverity errh_Severity(orv_tStatus sts);

namespace orv {

/// Room for one line with its header. A longer line is cut.
inline constexpr std::size_t kLogLineSize = 1000;
using LogLine = char[kLogLineSize];

/// `errh_Log` for a caller that has variable arguments of its own. Returns the line, which is terminated.
std::string_view log_line(std::span<char, kLogLineSize> line, char severity, const char* format, va_list arguments);

}  // namespace orv
