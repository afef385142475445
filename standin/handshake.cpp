#include "standin/handshake.h"

#include <stdexcept>
#include <utility>

#include "access/gdh.h"
#include "base/str.h"
#include "base/text.h"
#include "db/dl.h"
#include "db/lock.h"
#include "plc/init_flags.h"
#include "standin/check.h"

namespace standin {
namespace {

using namespace orv::plc;

/// How long a process can be dead before a wait for its answer notices.
constexpr int kWaitSliceMilliseconds = 20;

/// That of the first object for an empty name, and none for an unknown one.
unsigned own_bit_of(const std::string& object) {
  orv_tOid oid;
  int index = 0;
  for (orv_tStatus walk = gdh_GetClassList(orv_eClass_PlcProcess, &oid); orv::ok(walk);
       walk = gdh_GetNextObject(oid, &oid), ++index) {
    orv_tObjName name;
    check(gdh_ObjidToName(oid, name, sizeof name, cdh_mName_object), "naming a PlcProcess object");
    if (object.empty() || str_NoCaseStrcmp(name, object.c_str()) == 0) return own_bit(index);
  }
  return 0;
}

std::string program_name(qcom_tBus bus, const std::string& object) {
  orv_tFileName name;
  orv::format_text(name, "plc_%04d_%s", bus, object.c_str());
  return name;
}

[[noreturn]] void throw_ended(Subprocess& process) {
  throw std::runtime_error(process.name() + " ended with exit code " + std::to_string(*process.exit_code()));
}

}  // namespace

Handshake::Handshake(Node& node, std::chrono::milliseconds patience) : node_(node), patience_(patience) {}

Handshake::~Handshake() { reset(); }

Subprocess& Handshake::launch(const std::filesystem::path& executable, const std::string& object) {
  const unsigned bit = own_bit_of(object);
  const std::string name = object.empty() ? executable.filename().string() : program_name(node_.bus(), object);

  Subprocess& process = processes_.emplace_back(executable, std::vector{name});
  current_.push_back({&process, bit});
  return process;
}

void Handshake::initialise() { order(kInitialise, kInitialised, "initialise"); }

void Handshake::start() { order(kStart, kRunning, "start"); }

void Handshake::stop() {
  order(kStop, kStopped, "stop");
  await_exits();
}

void Handshake::terminate() {
  qcom_SignalOr(nullptr, &qcom_cQini, kTerminate);
  await_exits();
}

void Handshake::reset() {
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
    if (launched.process->exit_code()) throw_ended(*launched.process);
  }
}

void Handshake::order(int flag, int answer, const char* what) {
  // All processes set the same answer, so it is their own bits that tell who has.
  int own_bits = 0;
  for (const Launched& launched : current_) own_bits |= static_cast<int>(launched.own_bit);
  qcom_SignalAnd(nullptr, &qcom_cQini, ~own_bits);
  qcom_SignalOr(nullptr, &qcom_cQini, flag);

  const int awaited = answer | own_bits;
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  while (std::chrono::steady_clock::now() < deadline) {
    qcom_WaitAnd(nullptr, &node_.messages().queue(), &qcom_cQini, awaited, kWaitSliceMilliseconds);
    const int flags = static_cast<int>(qcom_EventMask(nullptr, &qcom_cQini));
    if ((flags & awaited) == awaited) return;

    // After a stop a process exits as soon as it has answered, whatever the others are doing.
    for (const Launched& launched : current_) {
      const std::optional<int> code = launched.process->exit_code();
      if (code && (flag != kStop || *code != 0)) throw_ended(*launched.process);
    }
  }
  throw std::runtime_error(std::string("no answer to the order to ") + what);
}

void Handshake::await_exits() {
  for (const Launched& launched : current_) {
    const std::optional<int> code = launched.process->wait(patience_);
    if (!code) throw std::runtime_error(launched.process->name() + " did not exit");
    if (*code != 0) throw_ended(*launched.process);
  }
  reset();
}

}  // namespace standin
