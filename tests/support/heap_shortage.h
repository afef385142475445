// Running out of heap on purpose. The program that links heap_shortage.cpp allocates through its operator new.
#pragma once

#include <type_traits>

namespace test {

/// While it lives, the allocation through operator new that comes after `allocations` more on this thread fails with
/// `std::bad_alloc`, once; every other allocation succeeds. Other threads are not touched.
class HeapShortage {
 public:
  explicit HeapShortage(long allocations = 0);
  HeapShortage(const HeapShortage&) = delete;
  HeapShortage& operator=(const HeapShortage&) = delete;
  ~HeapShortage();

  /// Whether that allocation has come and failed.
  bool has_struck() const;
};

/// Calls `call` again and again: with the first of its allocations failing, then the second, and so on, until a call in
/// which none fails. Hands what each call that ran short gave to `on_shortage(result, allocations)`, and gives what the
/// last one gave.
template <class Call, class OnShortage>
std::invoke_result_t<Call> fail_each_allocation(Call call, OnShortage on_shortage) {
  for (long allocations = 0;; ++allocations) {
    bool struck = false;
    const auto result = [&] {
      const HeapShortage shortage(allocations);
      const auto given = call();
      struck = shortage.has_struck();
      return given;
    }();
    if (!struck) return result;
    on_shortage(result, allocations);
  }
}

}  // namespace test
