/*
 * Checks how an array of fixed-size elements grows, is copied and refuses too large an addition.
 */
#include "base/array.h"

#include <cstdlib>
#include <vector>

#include <gmock/gmock.h>

namespace {

TEST(Array, GrowsByItsIncrementOrByWhatIsNeeded) {
  const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  array_tCtx array = array_New(sizeof(int), 4);

  array_Concat(array, values, 4);
  EXPECT_EQ(array->capacity, 4);
  array_Push(array, &values[9]);
  EXPECT_EQ(array->capacity, 8);
  // Five elements and ten more make 15. One increment would give only 12, so the capacity becomes
  // what is needed.
  array_Concat(array, values, 10);
  EXPECT_EQ(array->capacity, 15);
  // The total would overflow an int.
  EXPECT_EQ(array_Concat(array, values, INT32_MAX), 0);

  auto* copy = static_cast<int*>(array_Copy(array));
  EXPECT_THAT(std::vector(copy, copy + array->size),
              testing::ElementsAre(1, 2, 3, 4, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  std::free(copy);
  array_Delete(array);
}

}  // namespace
