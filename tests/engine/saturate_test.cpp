/*
 * Checks that int addition, subtraction and multiplication stop at the nearest limit where the
 * exact result would overflow.
 */
#include "engine/core/saturate.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

constexpr int max = std::numeric_limits<int>::max();
constexpr int min = std::numeric_limits<int>::min();

TEST(Saturate, StopsAtTheLimitsAndIsExactInside) {
  struct Case {
    int a, b, add, sub, mul;
  };
  // min * -1 would be max + 1, so max is expected; -2 - max would be min - 1, so min is.
  const Case cases[] = {
      {2, 3, 5, -1, 6},          {max, 1, max, max - 1, max}, {min, -1, min, min + 1, max},
      {min, 1, min + 1, min, min}, {max, -max, 0, max, min},   {-2, max, max - 2, min, min},
      {70000, 70000, 140000, 0, max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(sat_add(c.a, c.b), c.add);
    EXPECT_EQ(sat_sub(c.a, c.b), c.sub);
    EXPECT_EQ(sat_mul(c.a, c.b), c.mul);
  }
}

}  // namespace
}  // namespace eng
