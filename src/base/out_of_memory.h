// How a public function turns an exhausted heap into the failure it already reports, instead of an exception.
#pragma once

#include <concepts>
#include <new>
#include <type_traits>
#include <utility>

namespace orv {

/// Runs `step` and gives what it returns; or, if the heap runs out on the way, what `shortage` returns (it may log
/// first). What the step had made by then goes with its owners.
template <class Step, std::invocable Shortage>
std::invoke_result_t<Step> unless_out_of_memory(Step&& step, Shortage&& shortage) noexcept {
  try {
    return std::forward<Step>(step)();
  } catch (const std::bad_alloc&) {
    return std::forward<Shortage>(shortage)();
  }
}

/// The same, giving `failure` when the heap runs out: a status, a null pointer, or whatever else the step gives.
template <class Step, class Failure>
requires(!std::invocable<Failure> && std::convertible_to<Failure, std::invoke_result_t<Step>>)
    std::invoke_result_t<Step> unless_out_of_memory(Step&& step, Failure failure)
noexcept {
  return unless_out_of_memory(std::forward<Step>(step), [&failure]() -> std::invoke_result_t<Step> { return failure; });
}

/// The same for a step that gives nothing: it is left where it ran out.
template <class Step>
requires std::is_void_v<std::invoke_result_t<Step>>
void unless_out_of_memory(Step&& step) noexcept {
  unless_out_of_memory(std::forward<Step>(step), [] {});
}

}  // namespace orv
