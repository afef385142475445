// How a card counts its errors, and what happens at its two limits.
#pragma once

#include <optional>

#include "drivers/ixar/rack.h"
#include "io/error_limits.h"

namespace orv::ixar {

/// Where a card sits.
struct Slot {
  io_sCtx& ctx;
  io_sRackLocal& rack;
  io_sCard& card;
};

/// Which of a card's limit reports also show in the IOHandler object.
enum class Marking { kEveryReport, kStallsOnly };

/// The `ErrorCount` of one card. The classes combine these steps differently; `Pass` is what most of them do.
class Errors {
 public:
  template <class Body>
  Errors(const Slot& slot, Body& body, Marking marking)
      : slot_(slot),
        marking_(marking),
        count_(body.ErrorCount),
        soft_limit_(body.ErrorSoftLimit),
        hard_limit_(body.ErrorHardLimit) {}

  bool remote() const { return slot_.rack.remote != nullptr; }

  /// One more, with a report if that meets the soft limit.
  void count();
  void count_unreported() { ++count_; }
  void clear() { count_ = 0; }

  /// At or above the hard limit: reports it, raises the emergency break and returns `IO__ERRDEVICE`.
  orv_tStatus stop_at_hard_limit();

  /// The same, but a count that is already past the limit is not reported again.
  orv_tStatus stop_at_hard_limit_reporting_once();

  /// The stall action that is due on a remote rack: the rack's at or above the hard limit, else none. Reports a count
  /// that has just met the limit, and raises the emergency break if that is the action.
  orv_tIxarStallActionEnum stall_at_hard_limit();

  /// For the end of a scan: takes about one error a second off a count that is above the soft limit.
  void decay();

 private:
  static orv_tUInt32 scans_per_second(float scan_time);

  io::LimitReport report(bool is_stall = false) const;

  Slot slot_;
  Marking marking_;
  orv_tUInt32& count_;
  const orv_tUInt32& soft_limit_;
  const orv_tUInt32& hard_limit_;
  orv_tUInt32 ErrReset = scans_per_second(slot_.ctx.ScanTime);
  orv_tUInt32 ErrScanCnt = 0;
};

/// One Read or Write of an analog or digital card. Every failed local transfer counts, but a remote rack's faults only
/// once, at the first register that shows one; and only that register meets the stall action.
class Pass {
 public:
  explicit Pass(Errors& errors) : errors_(errors) {}

  /// Counts the result of a read, and gives the value that the card is to use, if any.
  std::optional<orv_tUInt16> input(std::optional<orv_tUInt16> reading);

  /// Counts the result of a write, and hands it on.
  bool output(bool written);

  /// Counts a register that the remote rack has not read, or has refused to write. True if the stall action is to
  /// reset it.
  bool remote_fault();

  /// I/O has been stopped: the card touches no further register.
  bool stopped() const { return status_ != kDone; }
  orv_tStatus status() const { return status_; }

  /// The status, after the decay of a pass that was not stopped.
  orv_tStatus finish();

 private:
  void failed_transfer();

  Errors& errors_;
  bool remote_fault_counted_ = false;
  orv_tStatus status_ = kDone;
};

}  // namespace orv::ixar
