// A growable array of elements of one size, for lists that are handed to a caller who frees them. Not locked.
#pragma once

#include "base/types.h"

struct array_sCtx {
  void* data;
  orv_tInt32 elemsize;    ///< In bytes.
  orv_tInt32 capacity;    ///< In elements, as are the next two.
  orv_tInt32 alloc_incr;  ///< The least that it grows by.
  orv_tInt32 size;
};
using array_tCtx = array_sCtx*;

/// An empty array with room for `alloc_incr` elements; null when memory is short.
array_tCtx array_New(int elemsize, int alloc_incr);

/// Frees the array, which may be null.
void array_Delete(array_tCtx arr);

/// Append one element and `number` elements. Return 1, or 0 with the array unchanged when memory is short.
int array_Push(array_tCtx arr, const void* elem);
int array_Concat(array_tCtx arr, const void* elems, int number);

/// A copy of the elements, which the caller frees with `free`; null when memory is short.
void* array_Copy(array_tCtx arr);
