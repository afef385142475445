#include "tests/support/heap_shortage.h"

#include <cstdlib>
#include <new>

namespace {

constexpr long kNone = -1;

thread_local long allocations_left = kNone;
thread_local bool has_failed = false;

}  // namespace

namespace test {

HeapShortage::HeapShortage(long allocations) {
  has_failed = false;
  allocations_left = allocations;
}

HeapShortage::~HeapShortage() { allocations_left = kNone; }

bool HeapShortage::has_struck() const { return has_failed; }

}  // namespace test

void* operator new(std::size_t size) {
  if (allocations_left == 0) {
    allocations_left = kNone;
    has_failed = true;
    throw std::bad_alloc();
  }
  if (allocations_left > 0) --allocations_left;

  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

// The runtime asks without exceptions where it reports a failure by its status: those allocations run short too, and
// are given back through the same delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
