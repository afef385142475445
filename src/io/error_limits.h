// The reports of a card or rack whose `ErrorCount` has reached its soft or hard limit. When to count, and when a limit
// is reached, is each driver's own business.
#pragma once

#include "io/io.h"

namespace orv::io {

/// The two sets of log texts.
enum class LimitWording {
  kRack,    ///< "IO Error soft limit reached on card ...", an error: field buses and Ixar racks.
  kDevice,  ///< "IO Card ErrorSoftLimit reached, ...", a warning: boards and Linux devices.
};

/// Whether a report also sets the IOHandler's flag for that limit, and names the object there.
enum class LimitMarks { kInHandler, kLogOnly };

/// Made where it is needed: `return LimitReport(ctx, *cp, LimitWording::kDevice).hard_limit_stop();`
class LimitReport {
 public:
  LimitReport(io_tCtx ctx, const Unit& unit, LimitWording wording, LimitMarks marks = LimitMarks::kInHandler)
      : ctx_(ctx), unit_(unit), wording_(wording), marks_(marks) {}

  void soft_limit() const;

  /// Reports the hard limit with "IO stopped", raises the emergency break and returns `IO__ERRDEVICE`.
  orv_tStatus hard_limit_stop() const;

  /// Reports the hard limit with the number of the stall action, which the caller then carries out.
  void hard_limit_stall(int stall_action) const;

  /// Marks the hard limit in the IOHandler, without a log line.
  void mark_hard_limit() const;

  /// The most common rule, for the end of a method that began with `count_before` errors: the soft limit is reported by
  /// the call that reaches it, and every call at or above the hard limit stops I/O. Returns the method's status.
  template <class Body>
  orv_tStatus check(const Body& body, orv_tUInt32 count_before) const {
    return check(count_before, body.ErrorCount, body.ErrorSoftLimit, body.ErrorHardLimit);
  }

 private:
  orv_tStatus check(orv_tUInt32 count_before, orv_tUInt32 count, orv_tUInt32 soft, orv_tUInt32 hard) const;

  io_tCtx ctx_;
  const Unit& unit_;
  LimitWording wording_;
  LimitMarks marks_;
};

/// Sets the Node's `EmergBreakTrue`, which stops the I/O of every thread.
void raise_emergency_break(io_tCtx ctx);

}  // namespace orv::io
