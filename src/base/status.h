// Testing and reporting status codes. The codes themselves are in base/codes.h.
#pragma once

#include "base/types.h"

namespace orv {

/// True for success and information codes, which are odd.
constexpr bool ok(orv_tStatus sts) { return (sts & 1) != 0; }

/// True for warnings, errors and fatal codes, and for 0.
constexpr bool failed(orv_tStatus sts) { return !ok(sts); }

/// Stores `code` where a caller asked for it; `sts` may be null.
constexpr void report(orv_tStatus* sts, orv_tStatus code) {
  if (sts != nullptr) *sts = code;
}

/// Reports `code` and gives `result`: `return report(sts, QCOM__NOQ, nullptr);`
template <class Result>
constexpr Result report(orv_tStatus* sts, orv_tStatus code, Result result) {
  report(sts, code);
  return result;
}

}  // namespace orv
