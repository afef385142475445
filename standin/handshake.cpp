#include "standin/handshake.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "access/gdh.h"
#include "access/names.h"
#include "base/signal_names.h"
#include "base/str.h"
#include "base/text.h"
#include "db/dl.h"
#include "db/lock.h"
#include "plc/init_flags.h"
#include "standin/check.h"
#include "standin/classes/modbus.h"

namespace standin {
namespace {

using namespace orv::plc;

/// How long a process can be dead before a wait for its answer notices.
constexpr int kWaitSliceMilliseconds = 20;

/// What a PLC process logs when an agent, rack or card of one of its threads has failed its Init, which stops the I/O
/// of every thread of the node.
constexpr std::string_view kIoFailure = "Failed to inititalize io";

struct ProcessObject {
  orv_tOid oid;
  unsigned own_bit;
};

std::string object_name(orv_tOid oid) {
  orv_tObjName name;
  check(gdh_ObjidToName(oid, name, sizeof name, cdh_mName_object), "naming a PlcProcess object");
  return name;
}

/// The first one for an empty name, and none for an unknown one.
ProcessObject process_object(const std::string& object) {
  orv_tOid oid;
  int index = 0;
  for (orv_tStatus walk = gdh_GetClassList(orv_eClass_PlcProcess, &oid); orv::ok(walk);
       walk = gdh_GetNextObject(oid, &oid), ++index) {
    if (object.empty() || str_NoCaseStrcmp(object_name(oid).c_str(), object.c_str()) == 0) return {oid, own_bit(index)};
  }
  return {};
}

/// The names of the PlcThread objects below `process`, each after ", ".
std::string thread_names(orv_tOid process) {
  std::string names;
  orv_tOid child;
  for (orv_tStatus walk = gdh_GetChild(process, &child); orv::ok(walk); walk = gdh_GetNextSibling(child, &child)) {
    orv_tCid cid = 0;
    orv_tObjName name;
    if (orv::ok(gdh_GetObjectClass(child, &cid)) && cid == orv_eClass_PlcThread &&
        orv::ok(gdh_ObjidToName(child, name, sizeof name, orv::access::kPathName)))
      names.append(", ").append(name);
  }
  return names;
}

std::string program_name(qcom_tBus bus, const std::string& object) {
  orv_tFileName name;
  orv::format_text(name, "plc_%04d_%s", bus, object.c_str());
  return name;
}

/// Whatever its code, a process that ends before its stop has failed: one that a signal ends may exit with 0.
constexpr std::string_view kUnasked = " before it was told to stop";

[[noreturn]] void throw_ended(Subprocess& process, std::string_view when = {}) {
  const int signal = process.end_signal();
  const std::string how = signal != 0 ? std::string(" ended on ") + orv::signal_name(signal).text
                                      : " ended with exit code " + std::to_string(*process.exit_code());
  throw std::runtime_error(process.name() + how + std::string(when));
}

}  // namespace

Handshake::Handshake(Node& node, std::optional<std::chrono::milliseconds> patience, StopAsked stop_asked)
    : node_(node), patience_(patience), stop_asked_(std::move(stop_asked)) {}

Handshake::~Handshake() { reset(); }

Subprocess& Handshake::launch(const std::filesystem::path& executable, const std::string& object) {
  // One that came later would wait for an order that the others have had.
  if (stage_ != Stage::kInitialise)
    throw std::logic_error(std::string("no process can join now: the PLC processes wait for ") + awaited());

  const ProcessObject found = process_object(object);
  // Two processes of one object would both run its threads, and serve their I/O twice.
  const auto holder = std::ranges::find(current_, found.oid, &Launched::object);
  if (found.oid != orv_cNOid && holder != current_.end()) {
    throw std::logic_error("PlcProcess object " + object_name(found.oid) + " has a process already, " +
                           holder->process->name());
  }

  const std::string name = object.empty() ? executable.filename().string() : program_name(node_.bus(), object);

  Subprocess& process = processes_.emplace_back(executable, std::vector{name});
  current_.push_back({&process, found.oid, found.own_bit});
  return process;
}

void Handshake::initialise() {
  require(Stage::kInitialise, "initialise");
  order(kInitialise, kInitialised, "initialise", patience());
  stage_ = Stage::kStart;
}

void Handshake::start() {
  require(Stage::kStart, "start");
  if (drain_log_) {
    const std::scoped_lock lock(start_log_mutex_);
    start_log_.emplace();
  }
  order(kStart, kRunning, "start", patience_of_start());
  stage_ = Stage::kStop;
  require_io_started();
}

void Handshake::stop() {
  require(Stage::kStop, "stop");
  order(kStop, kStopped, "stop", patience());
  await_exits();
}

void Handshake::terminate() {
  require(Stage::kStop, "terminate");
  qcom_SignalOr(nullptr, &qcom_cQini, kTerminate);
  await_exits();
}

void Handshake::reset() {
  stage_ = Stage::kInitialise;
  for (const Launched& launched : current_) launched.process->kill();

  for (const Launched& launched : std::exchange(current_, {})) {
    const pid_t pid = launched.process->pid();
    if (!node_.messages().remove_application(pid)) continue;

    const orv::db::ScopeLock lock;
    dl_CancelUser(pid);
  }
  qcom_SignalAnd(nullptr, &qcom_cQini, 0);
}

void Handshake::check_running() {
  for (const Launched& launched : current_) {
    if (launched.process->exit_code()) throw_ended(*launched.process, kUnasked);
  }
}

const char* Handshake::awaited() const {
  switch (stage_) {
    case Stage::kInitialise: return "the order to initialise";
    case Stage::kStart: return "the order to start";
    case Stage::kStop: return "an order to stop or to terminate";
  }
  return "";
}

void Handshake::require(Stage stage, const char* what) const {
  if (stage_ != stage)
    throw std::logic_error(std::string("no order to ") + what + " now: the PLC processes wait for " + awaited());
}

std::chrono::milliseconds Handshake::patience_of_start() const {
  if (patience_) return *patience_;
  return std::max(most_tcp_servers_of_one_process(), 1) * kLongestDriverInit + kRestOfAStart;
}

void Handshake::order(int flag, int answer, const char* what, std::chrono::milliseconds patience) {
  // All processes set the same answer, so it is their own bits that tell who has.
  int own_bits = 0;
  for (const Launched& launched : current_) own_bits |= static_cast<int>(launched.own_bit);
  qcom_SignalAnd(nullptr, &qcom_cQini, ~own_bits);
  qcom_SignalOr(nullptr, &qcom_cQini, flag);

  const int awaited = answer | own_bits;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    qcom_WaitAnd(nullptr, &node_.messages().queue(), &qcom_cQini, awaited, kWaitSliceMilliseconds);
    const int flags = static_cast<int>(qcom_EventMask(nullptr, &qcom_cQini));
    if ((flags & awaited) == awaited) return;

    // A driver's Init may hold a start for minutes, through which a person who asks for a stop would wait.
    if (flag != kStop && stop_asked_ && stop_asked_()) give_up(awaited & ~flags, what, " before a stop was asked for");

    // After a stop a process exits as soon as it has answered, whatever the others are doing, and one that has gone
    // answers no more: one that went without answering has not saved what a stop saves.
    bool all_stopped = flag == kStop;
    for (const Launched& launched : current_) {
      const std::optional<int> code = launched.process->exit_code();
      if (code && flag != kStop) throw_ended(*launched.process, kUnasked);
      if (code && *code != 0) throw_ended(*launched.process);
      all_stopped &= code.has_value();
    }
    if (all_stopped) {
      const int last = static_cast<int>(qcom_EventMask(nullptr, &qcom_cQini));
      if ((last & awaited) == awaited) return;
      give_up(awaited & ~last, what, " before its processes exited");
    }
  }

  char within[32];
  std::snprintf(within, sizeof within, " within %g s", std::chrono::duration<double>(patience).count());
  give_up(awaited & ~static_cast<int>(qcom_EventMask(nullptr, &qcom_cQini)), what, within);
}

void Handshake::watch_log(std::function<void()> drain) { drain_log_ = std::move(drain); }

void Handshake::take_line(const LogMessage& message) {
  const std::scoped_lock lock(start_log_mutex_);
  if (!start_log_) return;

  StartLog& log = *start_log_;
  std::string& last = log.last_texts[message.pid()];
  std::string text = message.text();
  if (log.failed == 0 && text.starts_with(kIoFailure)) {
    log.failed = message.pid();
    log.failure = last.empty() ? text : last + "; " + text;
  }
  last = std::move(text);
}

void Handshake::require_io_started() {
  if (!drain_log_) return;

  drain_log_();
  std::optional<StartLog> log;
  {
    const std::scoped_lock lock(start_log_mutex_);
    log = std::exchange(start_log_, std::nullopt);
  }
  if (!log || log->failed == 0) return;

  const auto failed = std::ranges::find(current_, log->failed, [](const Launched& l) { return l.process->pid(); });
  const std::string name = failed != current_.end() ? failed->process->name() : "a PLC process";
  throw IoNotStarted(name + " started without its I/O: " + log->failure);
}

void Handshake::give_up(int missing_bits, const char* what, const std::string& why) const {
  std::string unanswered;
  for (const Launched& launched : current_) {
    // A process without an own bit may have answered or not.
    if ((launched.own_bit & static_cast<unsigned>(missing_bits)) != 0 || launched.own_bit == 0)
      unanswered += thread_names(launched.object);
  }
  throw std::runtime_error(std::string("no answer to the order to ") + what + why +
                           (unanswered.empty() ? "" : "; not answered: " + unanswered.substr(2)));
}

void Handshake::await_exits() {
  for (const Launched& launched : current_) {
    const std::optional<int> code = launched.process->wait(patience());
    if (!code) throw std::runtime_error(launched.process->name() + " did not exit");
    if (*code != 0) throw_ended(*launched.process);
  }
  reset();
}

}  // namespace standin
