// How the stand-in reports a failed step. Its users are tests and examples, which want the reason in the exception.
#pragma once

#include <string_view>

#include "base/types.h"

namespace standin {

/// Throws a `std::runtime_error` that names `step` if `sts` is a failure.
void check(orv_tStatus sts, std::string_view step);

}  // namespace standin
