// A Hilscher board that is in use for as long as it lives. Its time-outs pass at once.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "drivers/profibus/hilscher_board.h"
#include "tests/support/bytes.h"

namespace test {

/// It answers downloads, the deletion of its database, and diagnosis requests for the slaves in `diagnoses`.
class FakeHilscherBoard final : public orv::profibus::HilscherBoard {
 public:
  static constexpr int kFailure = -7;

  /// Puts a message, its eight header bytes first, into the mailbox.
  void post(Bytes message) { mailbox_.push_back(std::move(message)); }

  /// The messages sent since the last call, each as long as its header says.
  std::vector<Bytes> take_messages() { return std::exchange(messages_, {}); }

  std::vector<std::string> calls;  ///< With the arguments that are plain numbers: "DevReset 1 3 8000".
  std::string failing;             ///< Calls whose line in `calls` begins so fail.

  Bytes task_parameters;
  std::uint8_t host_flags = 0xBF;
  Bytes identity = {8, 50, 66, 'C', 'I', 'F'};
  Bytes task_state = Bytes(64);
  std::map<int, std::uint8_t> errors;  ///< The error code of the answer to a message, by its number.
  std::map<int, Bytes> diagnoses;      ///< By address.
  Bytes inputs = Bytes(1024);
  Bytes outputs = Bytes(1024);

 private:
  int DevOpenDriver() override { return call("DevOpenDriver", {}); }
  int DevCloseDriver() override { return call("DevCloseDriver", {}); }
  int DevInitBoard(Device device) override { return call("DevInitBoard", {device}); }
  int DevExitBoard(Device device) override { return call("DevExitBoard", {device}); }
  int DevReset(Device device, int mode, Timeout timeout) override;
  int DevPutTaskParameter(Device device, int task, orv::ByteView parameters) override;
  int DevGetInfo(Device device, int area, orv::ByteSpan information) override;
  int DevGetTaskState(Device device, int task, orv::ByteSpan state) override;
  int DevPutMessage(Device device, const orv::profibus::RCS_MESSAGE& message, Timeout timeout) override;
  int DevGetMessage(Device device, orv::profibus::RCS_MESSAGE* message, Timeout timeout) override;
  int DevTriggerWatchDog(Device device, int mode, std::uint16_t* watchdog) override;
  int DevExchangeIO(Device device, std::uint16_t send_offset, orv::ByteView send, std::uint16_t receive_offset,
                    orv::ByteSpan receive, Timeout timeout) override;

  int call(std::string name, std::initializer_list<long> arguments);
  void answer(const Bytes& request);

  std::vector<Bytes> messages_;
  std::deque<Bytes> mailbox_;
  orv::Replacement<HilscherBoard> replacement_{orv::profibus::hilscher_board, *this};
};

}  // namespace test
