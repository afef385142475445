// How an Init, and a call of the framework, turns an exhausted heap into a status instead of an exception.
#pragma once

#include <utility>

#include "base/codes.h"
#include "base/out_of_memory.h"
#include "io/driver_data.h"

namespace orv::io {

using orv::unless_out_of_memory;

/// Runs `step` and gives the status it returns, or `status` if the heap runs out on the way.
template <class Step>
orv_tStatus unless_out_of_memory(Step&& step, orv_tStatus status = IO__ERRINIDEVICE) noexcept {
  return orv::unless_out_of_memory(std::forward<Step>(step), [status] { return status; });
}

/// Makes a new `Data` in `local`, as `DriverData::emplace` does; null, and `local` empty, if the heap runs out.
template <class Data, class... Arguments>
Data* make_local(DriverData& local, Arguments&&... arguments) noexcept {
  return orv::unless_out_of_memory([&] { return &local.emplace<Data>(std::forward<Arguments>(arguments)...); },
                                   static_cast<Data*>(nullptr));
}

}  // namespace orv::io
