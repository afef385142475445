#pragma once

#include <ctime>

#include "standin/environment.h"

namespace test {

/// Central European time, as a rule that needs no zone files.
inline constexpr char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";

/// The process's time zone, for a scope.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) : variable_("TZ", zone) { tzset(); }

 private:
  standin::ScopedVariable variable_;
};

}  // namespace test
