// Fatal lines, which must be seen whoever reads the log.
#pragma once

#include <string_view>

#include "base/log_queue.h"

namespace standin {

/// Writes a fatal log line on standard error, whole and at once.
void print_fatal_line(std::string_view line);

/// For its lifetime, this process logs as before, and also writes its own fatal lines on standard error at once: the
/// process may end before its log reader has read them.
class FatalEcho final : public orv::LogTarget {
 public:
  void open() override;
  void send_line(std::string_view line, char severity, orv_tStatus sts, errh_eAnix anix) override;
  void send_status(orv_tStatus sts, errh_eAnix anix) override;

 private:
  orv::LogTarget& next() const { return in_use_.previous(); }

  const orv::Replacement<orv::LogTarget> in_use_{orv::log_target, *this};
};

}  // namespace standin
