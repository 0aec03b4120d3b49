// Saturating integer arithmetic for stored counts (coins, prices, levels, difficulty): the
// result sticks at the int limits instead of overflowing, which is undefined behaviour.
#pragma once

#include <limits>

namespace eng {

constexpr int sat_add(int a, int b) {
  int r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return r;
}

constexpr int sat_sub(int a, int b) {
  int r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return r;
}

constexpr int sat_mul(int a, int b) {
  int r = 0;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) == (b < 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return r;
}

}  // namespace eng
