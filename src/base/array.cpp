#include "base/array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::size_t byte_count(const array_sCtx& array, orv_tInt64 elements) {
  return static_cast<std::size_t>(elements * array.elemsize);
}

/// At least one byte, since a null result must mean that memory is short.
std::size_t block_size(const array_sCtx& array, orv_tInt64 elements) {
  return std::max<std::size_t>(byte_count(array, elements), 1);
}

bool make_room(array_sCtx& array, orv_tInt64 needed) {
  if (needed <= array.capacity) return true;

  const orv_tInt64 capacity = std::max(needed, orv_tInt64{array.capacity} + array.alloc_incr);
  if (capacity > INT32_MAX) return false;

  void* data = std::realloc(array.data, block_size(array, capacity));
  if (data == nullptr) return false;

  array.data = data;
  array.capacity = static_cast<orv_tInt32>(capacity);
  return true;
}

}  // namespace

array_tCtx array_New(int elemsize, int alloc_incr) {
  auto* array = static_cast<array_tCtx>(std::malloc(sizeof(array_sCtx)));
  if (array == nullptr) return nullptr;

  *array = {.elemsize = elemsize, .capacity = alloc_incr, .alloc_incr = alloc_incr};
  array->data = std::calloc(1, block_size(*array, alloc_incr));
  if (array->data != nullptr) return array;

  std::free(array);
  return nullptr;
}

void array_Delete(array_tCtx arr) {
  if (arr != nullptr) std::free(arr->data);
  std::free(arr);
}

int array_Push(array_tCtx arr, const void* elem) { return array_Concat(arr, elem, 1); }

int array_Concat(array_tCtx arr, const void* elems, int number) {
  if (number <= 0) return 1;
  if (!make_room(*arr, orv_tInt64{arr->size} + number)) return 0;

  std::memcpy(static_cast<char*>(arr->data) + byte_count(*arr, arr->size), elems, byte_count(*arr, number));
  arr->size += number;
  return 1;
}

void* array_Copy(array_tCtx arr) {
  void* copy = std::malloc(block_size(*arr, arr->size));
  if (copy != nullptr) std::memcpy(copy, arr->data, byte_count(*arr, arr->size));
  return copy;
}
