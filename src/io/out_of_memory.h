// How an Init, and a call of the framework, turns an exhausted heap into a status instead of an exception.
#pragma once

#include <concepts>
#include <new>
#include <type_traits>
#include <utility>

#include "base/codes.h"
#include "io/driver_data.h"

namespace orv::io {

/// Runs `step` and gives what it returns, usually a status; or, if the heap runs out on the way, what `shortage`
/// returns (it may log first). What the step had made by then goes with its owners, such as a record's `Local`.
template <class Step, std::invocable Shortage>
std::invoke_result_t<Step> unless_out_of_memory(Step&& step, Shortage&& shortage) noexcept {
  try {
    return std::forward<Step>(step)();
  } catch (const std::bad_alloc&) {
    return std::forward<Shortage>(shortage)();
  }
}

/// The same, giving `status` when the heap runs out.
template <class Step>
orv_tStatus unless_out_of_memory(Step&& step, orv_tStatus status = IO__ERRINIDEVICE) noexcept {
  return unless_out_of_memory(std::forward<Step>(step), [status] { return status; });
}

/// Makes a new `Data` in `local`, as `DriverData::emplace` does; null, and `local` empty, if the heap runs out.
template <class Data, class... Arguments>
Data* make_local(DriverData& local, Arguments&&... arguments) noexcept {
  try {
    return &local.emplace<Data>(std::forward<Arguments>(arguments)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace orv::io
