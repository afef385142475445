/*
 * Logs that a unit has reached an error limit and, unless told to log only, marks the limit and
 * the unit in the IOHandler. `check` chooses the report from the error counts before and after a
 * method. A hard limit then either raises the Node's emergency break or leaves the stall action to
 * the caller.
 */
#include "io/error_limits.h"

#include "base/cdh.h"
#include "base/errh.h"

namespace orv::io {

void LimitReport::soft_limit() const {
  if (wording_ == LimitWording::kRack) {
    errh_Error("IO Error soft limit reached on card '%s'", unit_.Name);
  } else {
    errh_Warning("IO Card ErrorSoftLimit reached, '%s'", unit_.Name);
  }

  if (marks_ == LimitMarks::kLogOnly) return;
  ctx_->IOHandler->CardErrorSoftLimit = 1;
  ctx_->IOHandler->ErrorSoftLimitObject = cdh_ObjidToAref(unit_.Objid);
}

orv_tStatus LimitReport::hard_limit_stop() const {
  if (wording_ == LimitWording::kRack) {
    errh_Error("IO Error hard limit reached on card '%s', IO stopped", unit_.Name);
  } else {
    errh_Error("IO Card ErrorHardLimit reached '%s', IO stopped", unit_.Name);
  }

  // Raised whatever `marks_` says, since that governs only the IOHandler's fields.
  raise_emergency_break(ctx_);
  if (marks_ == LimitMarks::kInHandler) mark_hard_limit();
  return IO__ERRDEVICE;
}

void LimitReport::hard_limit_stall(int stall_action) const {
  errh_Error("IO Error hard limit reached on card '%s', stall action %d", unit_.Name, stall_action);
  if (marks_ == LimitMarks::kInHandler) mark_hard_limit();
}

void LimitReport::mark_hard_limit() const {
  ctx_->IOHandler->CardErrorHardLimit = 1;
  ctx_->IOHandler->ErrorHardLimitObject = cdh_ObjidToAref(unit_.Objid);
}

orv_tStatus LimitReport::check(orv_tUInt32 count_before, orv_tUInt32 count, orv_tUInt32 soft, orv_tUInt32 hard) const {
  // With a soft limit of 10, going from 9 to 12 reports it, and from 12 to 13 does not. One call
  // can report both limits.
  if (count_before < soft && count >= soft) soft_limit();
  return count >= hard ? hard_limit_stop() : IO__SUCCESS;
}

void raise_emergency_break(io_tCtx ctx) { ctx->Node->EmergBreakTrue = 1; }

}  // namespace orv::io
