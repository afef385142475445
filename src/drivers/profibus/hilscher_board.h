// What the master needs of the Hilscher CIF device-driver API.
#pragma once

#include <chrono>

#include "base/bytes.h"
#include "base/replaceable.h"
#include "drivers/profibus/hilscher_records.h"

namespace orv::profibus {

/// Every call returns `kOk` or an error code, which the master only logs. `device` counts from 0.
class HilscherBoard {
 public:
  using Device = std::uint16_t;
  using Timeout = std::chrono::milliseconds;

  static constexpr int kOk = 0;
  static constexpr int kNoBoard = -30;  ///< Our own code.

  // The areas of `DevGetInfo`.
  static constexpr int kDriverInformation = 1;
  static constexpr int kDeviceInformation = 6;

  /// The `task` that takes a `DPM_PLC_PARAMETER` and shows a `DPM_DIAGNOSTICS`.
  static constexpr int kProtocolTask = 2;

  virtual int DevOpenDriver() = 0;
  virtual int DevCloseDriver() = 0;
  virtual int DevInitBoard(Device device) = 0;
  virtual int DevExitBoard(Device device) = 0;

  virtual int DevPutTaskParameter(Device device, int task, ByteView parameters) = 0;
  virtual int DevReset(Device device, int mode, Timeout timeout) = 0;
  virtual int DevGetInfo(Device device, int area, ByteSpan information) = 0;
  virtual int DevGetTaskState(Device device, int task, ByteSpan state) = 0;

  virtual int DevPutMessage(Device device, const RCS_MESSAGE& message, Timeout timeout) = 0;

  /// Fails when no message comes in time.
  virtual int DevGetMessage(Device device, RCS_MESSAGE* message, Timeout timeout) = 0;

  /// `*watchdog` is the board's value, to be passed again in the next call.
  virtual int DevTriggerWatchDog(Device device, int mode, std::uint16_t* watchdog) = 0;

  /// Writes to the output image and reads from the input image. Either span may be empty.
  virtual int DevExchangeIO(Device device, std::uint16_t send_offset, ByteView send, std::uint16_t receive_offset,
                            ByteSpan receive, Timeout timeout) = 0;

 protected:
  ~HilscherBoard() = default;
};

/// By default there is no board, and every call fails.
extern Replaceable<HilscherBoard> hilscher_board;

}  // namespace orv::profibus
