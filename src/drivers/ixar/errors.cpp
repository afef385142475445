#include "drivers/ixar/errors.h"

#include <algorithm>
#include <utility>

#include "base/codes.h"
#include "io/numbers.h"

namespace orv::ixar {

orv_tUInt32 Errors::scans_per_second(float scan_time) {
  constexpr orv_tUInt32 kFewest = 2;
  return std::max(io::saturated<orv_tUInt32>(0.5 + 1.0 / scan_time), kFewest);
}

io::LimitReport Errors::report(bool is_stall) const {
  const bool marks = is_stall || marking_ == Marking::kEveryReport;
  return {&slot_.ctx, slot_.card, io::LimitWording::kRack,
          marks ? io::LimitMarks::kInHandler : io::LimitMarks::kLogOnly};
}

void Errors::count() {
  if (++count_ == soft_limit_) report().soft_limit();
}

orv_tStatus Errors::stop_at_hard_limit() { return count_ >= hard_limit_ ? report().hard_limit_stop() : kDone; }

orv_tStatus Errors::stop_at_hard_limit_reporting_once() {
  if (count_ <= hard_limit_) return stop_at_hard_limit();

  io::raise_emergency_break(&slot_.ctx);
  return IO__ERRDEVICE;
}

orv_tIxarStallActionEnum Errors::stall_at_hard_limit() {
  if (count_ < hard_limit_) return orv_eStallActionEnum_No;

  const orv_tIxarStallActionEnum action = slot_.rack.remote->StallAction;
  const io::LimitReport stall = report(/*is_stall=*/true);
  if (count_ == hard_limit_) stall.hard_limit_stall(action);

  if (action == orv_eStallActionEnum_EmergencyBreak) {
    if (marking_ == Marking::kStallsOnly) stall.mark_hard_limit();  // Such a card names itself at every break.
    io::raise_emergency_break(&slot_.ctx);
  }
  return action;
}

void Errors::decay() {
  if (++ErrScanCnt < ErrReset) return;

  ErrScanCnt = 0;
  if (count_ > soft_limit_) --count_;
}

std::optional<orv_tUInt16> Pass::input(std::optional<orv_tUInt16> reading) {
  if (!errors_.remote()) {
    if (!reading) failed_transfer();
  } else if (reading) {
    errors_.clear();
  } else if (remote_fault()) {
    return 0;
  }
  return reading;
}

bool Pass::output(bool written) {
  if (!written) failed_transfer();
  return written;
}

bool Pass::remote_fault() {
  if (std::exchange(remote_fault_counted_, true)) return false;

  errors_.count();
  const orv_tIxarStallActionEnum action = errors_.stall_at_hard_limit();
  if (action == orv_eStallActionEnum_EmergencyBreak) status_ = IO__ERRDEVICE;
  return action == orv_eStallActionEnum_ResetInputs;
}

void Pass::failed_transfer() {
  errors_.count();
  status_ = errors_.stop_at_hard_limit();
}

orv_tStatus Pass::finish() {
  if (!stopped()) errors_.decay();
  return status_;
}

}  // namespace orv::ixar
