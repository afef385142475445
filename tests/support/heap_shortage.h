// Running out of heap on purpose. The program that links heap_shortage.cpp allocates through its operator new.
#pragma once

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

}  // namespace test
