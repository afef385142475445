// The event flags of `qcom_cQini`, through which the node's init process starts and stops its PLC processes. A PLC
// process never clears one.
#pragma once

namespace orv::plc {

// Each order, and its answer.
inline constexpr int kInitialise = 0x4;
inline constexpr int kInitialised = 0x8;
inline constexpr int kStart = 0x10;
inline constexpr int kRunning = 0x20;
inline constexpr int kStop = 0x40;  ///< Before a restart: the signals' values are saved.
inline constexpr int kStopped = 0x80;
inline constexpr int kTerminate = 0x200;  ///< Not answered.

/// What the process of the PlcProcess object number `index` sets with each answer. Only the first twenty have a bit.
constexpr unsigned own_bit(int index) { return index < 20 ? 0x1000U << index : 0; }

}  // namespace orv::plc
