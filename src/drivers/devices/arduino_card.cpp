// The card Arduino_Uno: a poll and an output message in every scan, and the way back after a line fault.
#include "base/errh.h"
#include "base/status.h"
#include "drivers/devices/arduino_connection.h"
#include "drivers/devices/pacing.h"
#include "drivers/method_table.h"
#include "io/driver.h"
#include "io/error_limits.h"

namespace orv::devices::arduino {
namespace {

using Body = orv_sClass_Arduino_Uno;

/// The seconds of scans that pass before each attempt to recover.
constexpr float kRecoveryPause = 5;

/// A recovery that is pending. No I/O is done meanwhile.
struct Recovery {
  enum Kind {
    kReconnect,  ///< After a poll without an answer.
    kReopen,     ///< After a failed write.
  };

  Kind kind;
  int scans_waited = 0;
};

/// A poll that has been sent, and whose answer has not been fetched.
struct Poll {
  ard_eMsgType type;
  std::uint8_t id;
};

struct io_sLocal {
  explicit io_sLocal(const io_sCard& card) : connection(card) {}

  Connection connection;
  Pins pins;
  IntervalCounter AiIntervalCnt;
  IntervalCounter AoIntervalCnt;
  std::optional<Poll> pending_poll;
  std::optional<Recovery> recovery;
};

bool has_option(const Body& op, orv_mArduino_OptionsMask option) { return (op.Options & option) != 0; }

ard_eMsgType poll_type(const Pins& pins, bool analog_turn) {
  const bool analog = analog_turn && pins.has_analog_inputs();
  if (pins.has_digital_inputs()) return analog ? ard_eMsgType_ReadAll : ard_eMsgType_DiRead;
  return analog ? ard_eMsgType_AiRead : ard_eMsgType_No;
}

/// A poll that the line does not take goes unanswered, and is counted then.
void apoll(io_sLocal& local, ard_eMsgType mtype) {
  if (mtype == ard_eMsgType_No) return;

  const ard_sMsg request = local.connection.next_request(mtype);
  local.connection.send(request);
  local.pending_poll = Poll{mtype, request.id};
}

void fetch_inputs(io_sLocal& local, Body& op, Poll poll, float scan_time) {
  const Pins& pins = local.pins;
  const bool digital = poll.type != ard_eMsgType_AiRead;
  const bool analog = poll.type != ard_eMsgType_DiRead;
  const std::size_t size = (digital ? pins.digital_input_size() : 0) + (analog ? pins.analog_input_size() : 0);

  ard_sMsg answer;
  const orv_eArduino_StatusEnum result = local.connection.receive(poll.id, &answer, size);
  op.Status = result;

  if (result == orv_eArduino_StatusEnum_Success) {
    ByteReader values(answer.payload(), std::endian::big);
    if (digital) pins.read_digital_inputs(values);
    if (analog) pins.read_analog_inputs(values, scan_time);
  } else if (digital) {
    ++op.ErrorCount;
    const bool silent = result == orv_eArduino_StatusEnum_NoMessage;
    if (silent && has_option(op, orv_mArduino_OptionsMask_SerialPort)) local.recovery = Recovery{Recovery::kReconnect};
  }
}

/// False if there was a message to send and the line did not take it.
bool send_outputs(io_sLocal& local, const Body& op) {
  const bool digital = local.pins.has_digital_outputs();
  const bool analog = local.AoIntervalCnt.count(op.AoScanInterval) && local.pins.has_analog_outputs();
  if (!digital && !analog) return true;

  std::uint8_t buffer[kMaxDataSize];
  ByteWriter values(buffer, std::endian::big);
  if (digital) local.pins.write_digital_outputs(values);
  if (analog) local.pins.write_analog_outputs(values, has_option(op, orv_mArduino_OptionsMask_Ao16Bit));

  ard_eMsgType type = ard_eMsgType_WriteAll;
  if (!analog) type = ard_eMsgType_DoWrite;
  if (!digital) type = ard_eMsgType_AoWrite;
  return local.connection.send(local.connection.next_request(type, values.written()));
}

orv_tStatus attempt_recovery(io_sLocal& local, const Body& op) {
  if (local.recovery->kind == Recovery::kReopen) return local.connection.open_and_connect(local.pins);

  const bool must_ask = has_option(op, orv_mArduino_OptionsMask_ConnectionRequest);
  return must_ask ? local.connection.send_connect_request() : IO__SUCCESS;
}

/// Counts one scan of the pause, and makes an attempt at its end. True when the board is back.
bool recover(io_sLocal& local, const Body& op, float scan_time) {
  const int scans = ++local.recovery->scans_waited;
  if (scan_time * static_cast<float>(scans) <= kRecoveryPause) return false;

  local.recovery->scans_waited = 0;
  if (failed(attempt_recovery(local, op))) return false;

  local.recovery.reset();
  return true;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = cp->Local.emplace<io_sLocal>(*cp);
  if (const auto result = local.pins.assign(*cp); result != orv_eArduino_StatusEnum_Success) {
    io::body_of<Body>(*cp).Status = result;
    return IO__INITFAIL;
  }
  if (const orv_tStatus sts = local.connection.open_and_connect(local.pins); failed(sts)) return sts;

  errh_Info("Init of Arduino card '%s'", cp->Name);
  return IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocal>();
  auto& op = io::body_of<Body>(*cp);
  if (local.recovery) return IO__SUCCESS;

  const orv_tUInt32 errors_before = op.ErrorCount;
  const bool analog_turn = local.AiIntervalCnt.count(op.AiScanInterval);
  if (!local.pending_poll) apoll(local, poll_type(local.pins, analog_turn));

  const std::optional<Poll> poll = std::exchange(local.pending_poll, std::nullopt);
  if (poll && (poll->type != ard_eMsgType_AiRead || analog_turn)) fetch_inputs(local, op, *poll, ctx->ScanTime);

  return io::LimitReport(ctx, *cp, io::LimitWording::kDevice).check(op, errors_before);
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocal>();
  auto& op = io::body_of<Body>(*cp);
  const orv_tUInt32 errors_before = op.ErrorCount;
  if (local.recovery && !recover(local, op, ctx->ScanTime)) return IO__SUCCESS;

  if (!send_outputs(local, op)) {
    // No poll runs until the line is open again, so the last poll's result would go on vouching for the inputs.
    op.Status = orv_eArduino_StatusEnum_CommError;
    local.recovery = Recovery{Recovery::kReopen};
    return IO__SUCCESS;
  }

  const orv_tStatus sts = io::LimitReport(ctx, *cp, io::LimitWording::kDevice).check(op, errors_before);
  if (ok(sts) && has_option(op, orv_mArduino_OptionsMask_OptimizedDiPoll)) {
    apoll(local, poll_type(local.pins, local.AiIntervalCnt.next_is_picked(op.AiScanInterval)));
  }
  return sts;
}

}  // namespace
}  // namespace orv::devices::arduino

using namespace orv::devices::arduino;

constinit const orv_sMethodBinding orv_gArduino_Uno_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {},
};
