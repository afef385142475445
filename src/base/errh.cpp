/*
 * Builds one log line in a buffer of fixed size and sends it to the log queue, or prints it in
 * interactive mode. The variadic functions capture their arguments in a va_list and pass it down
 * to build_line, which writes a header and appends the formatted message behind it. errh_CErrLog
 * takes its format from the message of a status and its arguments from heap records, so it shares
 * only the header and append steps. The name, the index and the two flags belong to the whole
 * process, and the first line built sets them up if errh_Init has not run.
 */
#include "base/errh.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "base/clock.h"
#include "base/log_format.h"
#include "base/log_queue.h"
#include "base/msg.h"
#include "base/text.h"
#include "base/time.h"

using namespace orv;

namespace {

using Line = std::span<char, kLogLineSize>;

constexpr int kNameColumns = kLogNameColumns;

// Not atomic, unlike the state below, so it has to be set before other threads log.
char process_name[kNameColumns];
std::atomic<errh_eAnix> errh_anix = errh_eNAnix;
std::atomic<bool> initialised = false;
std::atomic<bool> interactive = false;

/// Lets a caller log a failure and go on to look at its error number.
class KeepErrno {
 public:
  // The number was read at construction, so the object must be the first local of a function: it
  // is then destroyed last, after every call that may change errno.
  ~KeepErrno() { errno = error_; }

 private:
  const int error_ = errno;
};

class VariableArguments final : public FormatArguments {
 public:
  // Works on a copy, because reading a va_list in a called function leaves the caller's own list
  // indeterminate. The copy needs its own va_end, and the caller still ends the original.
  explicit VariableArguments(va_list list) { va_copy(list_, list); }
  ~VariableArguments() { va_end(list_); }

  int next_integer() override { return va_arg(list_, int); }
  void* next_pointer() override { return va_arg(list_, void*); }

 private:
  va_list list_;
};

enum eArg { eArg_sts = 0, eArg_int = 1, eArg_string = 2 };

// One argument of errh_CErrLog. The number holds a status or an integer; the member that a kind
// does not use stays 0 or null.
struct ArgumentRecord {
  eArg kind;
  int number;
  const char* text;
};

/// The arguments of `errh_CErrLog`. They need not suit the message's conversions: one that is missing, or of the other
/// kind, reads as 0 or as a null text.
class RecordArguments final : public FormatArguments {
 public:
  /// False when there is no room left.
  bool add(const ArgumentRecord& record) {
    // A 25th record is refused, and the caller must not add a conversion for it.
    if (count_ == records_.size()) return false;
    records_[count_++] = record;
    return true;
  }

  int next_integer() override { return next().number; }
  void* next_pointer() override { return const_cast<char*>(next().text); }

 private:
  // Takes records strictly in order, whatever their kind. With a text and then the integer 5, "%d
  // %s" reads 0 from the text record and a null text from the integer record.
  ArgumentRecord next() { return taken_ < count_ ? records_[taken_++] : ArgumentRecord{}; }

  std::array<ArgumentRecord, 24> records_{};
  std::size_t count_ = 0;
  std::size_t taken_ = 0;
};

// Uses malloc because errh_CErrLog releases the records with free.
void* new_record(const ArgumentRecord& value) {
  auto* record = static_cast<ArgumentRecord*>(std::malloc(sizeof value));
  if (record != nullptr) *record = value;
  return record;
}

// errh_Init sets the flag itself, so an earlier explicit call keeps this default from replacing
// its name and index.
void initialise_if_needed() {
  if (initialised) return;

  // Static, so that two threads with a first line do not both write the name.
  [[maybe_unused]] static const orv_tStatus once = errh_Init(nullptr, errh_eNAnix);
}

void write_full_header(Line line, char severity) {
  const orv_tTime now = wall_now();
  // localtime_r fills this local struct, where localtime would share one static result among
  // threads.
  tm local{};
  localtime_r(&now.tv_sec, &local);

  // The name's columns are given twice, as width and as precision, so a short name is padded and a
  // long one cut, and what follows stays aligned. tm_year counts from 1900 and tm_mon from 0:
  // January 2024 gives 124 % 100 = 24 and 0 + 1 = 01.
  format_text(line,
              "%c %-*.*s"
              " %*d "
              "%02d-%02d-%02d %02d:%02d:%02d.%02d ",
              severity, kNameColumns, kNameColumns, process_name, kLogPidWidth, getpid(), local.tm_year % 100,
              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
              static_cast<int>(now.tv_nsec / kNanosPerHundredth));
}

// Writes behind the text already in the line: after a header of 50 characters, 950 of the 1000 are
// left. The result covers header and message.
std::string_view append_formatted(Line line, const char* format, FormatArguments& arguments) {
  format_log_text(line.subspan(text_of(line).size()), format, arguments);
  return text_of(line);
}

// Also serves errh_Message, so building a line that is never sent can be what opens the log queue.
std::string_view build_line(Line line, char severity, const char* format, va_list list) {
  initialise_if_needed();
  if (interactive) {
    format_text(line, "%c ", severity);
  } else {
    write_full_header(line, severity);
  }

  VariableArguments arguments(list);
  return append_formatted(line, format, arguments);
}

void log_from_stack(char severity, const char* format, va_list arguments) {
  LogLine line;
  log_line(line, severity, format, arguments);
}

}  // namespace

std::string_view orv::log_line(Line line, char severity, const char* format, va_list arguments) {
  const KeepErrno keep_errno;
  const std::string_view text = build_line(line, severity, format, arguments);

  if (interactive) {
    print_log_line(text);
  } else {
    // The 0 stands where errh_CErrLog passes its status; a plain line carries none.
    log_target->send_line(text, severity, 0, errh_anix);
  }
  return text;
}

orv_tStatus errh_Init(const char* name, errh_eAnix anix) {
  errh_SetName(name != nullptr && *name != '\0' ? name : "Unknown name   ");
  errh_SetAnix(anix);
  // exchange returns the old value, so only the first call opens the queue; later ones just change
  // the name and index.
  if (!initialised.exchange(true)) log_target->open();
  return 1;
}

void errh_Interactive() { interactive = true; }

void errh_SetName(const char* name) { copy_text(process_name, name); }

void errh_SetAnix(errh_eAnix anix) { errh_anix = anix; }

errh_eAnix errh_Anix() { return errh_anix; }

// Does not initialise as a log line does, so reporting a status never opens the queue.
void errh_SetStatus(orv_tStatus sts) { log_target->send_status(sts, errh_anix); }

// va_start works only in the function that has the ellipsis, so each severity needs its own
// wrapper around log_from_stack.
void errh_Success(const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_from_stack('S', msg, arguments);
  va_end(arguments);
}

void errh_Info(const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_from_stack('I', msg, arguments);
  va_end(arguments);
}

void errh_Warning(const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_from_stack('W', msg, arguments);
  va_end(arguments);
}

void errh_Error(const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_from_stack('E', msg, arguments);
  va_end(arguments);
}

void errh_Fatal(const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  log_from_stack('F', msg, arguments);
  va_end(arguments);
}

char* errh_Log(char* buff, char severity, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  // The size is asserted, not checked: the buffer must hold kLogLineSize characters even for a
  // short message.
  log_line(Line(buff, kLogLineSize), severity, msg, arguments);
  va_end(arguments);
  return buff;
}

char* errh_Message(char* string, char severity, const char* msg, ...) {
  va_list arguments;
  va_start(arguments, msg);
  build_line(Line(string, kLogLineSize), severity, msg, arguments);
  va_end(arguments);
  return string;
}

void errh_CErrLog(orv_tStatus sts, ...) {
  const KeepErrno keep_errno;
  char format[200];
  msg_GetMessage(sts, msg_mPart_facility | msg_mPart_name | msg_mPart_text, format, sizeof format);

  RecordArguments arguments;
  va_list list;
  va_start(list, sts);
  while (auto* record = static_cast<ArgumentRecord*>(va_arg(list, void*))) {
    // The added %m comes after the message's own conversions, and records are taken in order, so
    // status records must follow the integers and texts. With the records 5 and a status, "%d"
    // becomes "%d\n%m": %d takes 5 and %m the status.
    if (arguments.add(*record) && record->kind == eArg_sts) append_text(format, "\n%m");
    // Freed even when there was no room, since add stores a copy.
    std::free(record);
  }
  va_end(list);

  initialise_if_needed();
  LogLine line;
  write_full_header(line, severity_letter(sts));
  log_target->send_line(append_formatted(line, format, arguments), severity_letter(sts), sts, errh_anix);
}

void* errh_ErrArgMsg(orv_tStatus sts) { return new_record({.kind = eArg_sts, .number = sts}); }

void* errh_ErrArgL(int value) { return new_record({.kind = eArg_int, .number = value}); }

// Only the pointer is kept, so the text must stay valid until errh_CErrLog has formatted the line.
void* errh_ErrArgAF(const char* text) { return new_record({.kind = eArg_string, .text = text}); }

char* errh_GetMsg(orv_tStatus sts, char* buf, int bufSize) { return msg_GetMsg(sts, buf, bufSize); }

char* errh_GetText(orv_tStatus sts, char* buf, int bufSize) { return msg_GetText(sts, buf, bufSize); }

errh_eSeverity errh_Severity(orv_tStatus sts) {
  if (sts == 0) return errh_eSeverity_Null;

  // Without a default label a compiler can warn of an enumerator that has no case; bits that match
  // none of them reach the return below.
  switch (severity_of(sts)) {
    case Severity::kSuccess: return errh_eSeverity_Success;
    case Severity::kInfo: return errh_eSeverity_Info;
    case Severity::kWarning: return errh_eSeverity_Warning;
    case Severity::kError: return errh_eSeverity_Error;
    case Severity::kFatal: return errh_eSeverity_Fatal;
  }
  return errh_eSeverity_Null;
}
