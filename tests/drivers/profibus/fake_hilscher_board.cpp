/*
 * Plays the board's driver in memory: calls are logged and given their result in call(), and data
 * moves between the caller's buffers and the public fields that a test sets or reads. A message
 * that is put is stored and answered at once into the mailbox, from which DevGetMessage takes the
 * oldest. Nothing here waits.
 */
#include "tests/drivers/profibus/fake_hilscher_board.h"

namespace test {
namespace {

using orv::profibus::RCS_MESSAGE;

// Offsets into a raw message. kData is also the size of the header, 8.
enum HeaderByte { kReceiver, kSender, kLength, kNumber, kAnswer, kError, kCommand, kExtension, kData };

constexpr int kDiagnosisCommand = 66;

}  // namespace

// A failing call is logged too. The match is by prefix, so "DevReset 1" fails that call for device
// 1 with any mode.
int FakeHilscherBoard::call(std::string name, std::initializer_list<long> arguments) {
  for (const long argument : arguments) name.append(" ").append(std::to_string(argument));
  calls.push_back(name);
  return !failing.empty() && name.starts_with(failing) ? kFailure : kOk;
}

int FakeHilscherBoard::DevReset(Device device, int mode, Timeout timeout) {
  return call("DevReset", {device, mode, timeout.count()});
}

int FakeHilscherBoard::DevPutTaskParameter(Device device, int task, orv::ByteView parameters) {
  task_parameters.assign(parameters.begin(), parameters.end());
  return call("DevPutTaskParameter", {device, task});
}

int FakeHilscherBoard::DevGetInfo(Device device, int area, orv::ByteSpan information) {
  std::ranges::copy(area == 6 ? identity : Bytes{host_flags}, information.begin());
  return call("DevGetInfo", {device, area, std::ssize(information)});
}

int FakeHilscherBoard::DevGetTaskState(Device device, int task, orv::ByteSpan state) {
  std::ranges::copy(task_state, state.begin());  // Also when it fails: what it leaves must not count.
  return call("DevGetTaskState", {device, task});
}

void FakeHilscherBoard::answer(const Bytes& request) {
  // Sender and receiver change places. A number without an entry in `errors` yields 0.
  Bytes reply = {request[kSender],  request[kReceiver],       0, request[kNumber],
                 request[kCommand], errors[request[kNumber]], 0, 0};

  if (request[kCommand] == kDiagnosisCommand) {
    const std::uint8_t address = request[kData];
    // Without an answer the mailbox may stay empty, and the next DevGetMessage then fails like a
    // time-out.
    if (!diagnoses.contains(address)) return;

    const Bytes& diagnosis = diagnoses[address];
    reply.insert(reply.end(), {address, 0, 0, 0, 0, static_cast<std::uint8_t>(diagnosis.size()), 10, 1});
    reply.insert(reply.end(), diagnosis.begin(), diagnosis.end());
  }

  // Counts only what follows the header: a diagnosis of 6 bytes gives 8 + 6 = 14.
  reply[kLength] = reply.size() - kData;
  post(reply);
}

int FakeHilscherBoard::DevPutMessage(Device device, const RCS_MESSAGE& message, Timeout timeout) {
  if (call("DevPutMessage", {device, timeout.count()}) != kOk) return kFailure;

  const orv::ByteView bytes = orv::bytes_of(message);
  answer(messages_.emplace_back(bytes.begin(), bytes.begin() + kData + bytes[kLength]));
  return kOk;
}

int FakeHilscherBoard::DevGetMessage(Device device, RCS_MESSAGE* message, Timeout timeout) {
  // A call told to fail leaves the message in the mailbox.
  if (call("DevGetMessage", {device, timeout.count()}) != kOk || mailbox_.empty()) return kFailure;

  std::ranges::copy(mailbox_.front(), orv::writable_bytes_of(*message).begin());
  mailbox_.pop_front();
  return kOk;
}

int FakeHilscherBoard::DevTriggerWatchDog(Device device, int mode, std::uint16_t* watchdog) {
  // Logs the value before the increment, which happens even if the call fails.
  return call("DevTriggerWatchDog", {device, mode, (*watchdog)++});
}

int FakeHilscherBoard::DevExchangeIO(Device device, std::uint16_t send_offset, orv::ByteView send,
                                     std::uint16_t receive_offset, orv::ByteSpan receive, Timeout timeout) {
  // On failure neither direction is copied. The offsets do not appear in the log.
  if (call("DevExchangeIO", {device, std::ssize(send), std::ssize(receive), timeout.count()}) != kOk) return kFailure;

  std::ranges::copy(send, outputs.begin() + send_offset);
  std::copy_n(inputs.begin() + receive_offset, receive.size(), receive.begin());
  return kOk;
}

}  // namespace test
