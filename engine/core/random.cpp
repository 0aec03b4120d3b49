#include "engine/core/random.h"

#include <algorithm>

namespace eng {

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  const std::uint64_t span = std::uint64_t(std::int64_t(hi) - std::int64_t(lo));
  const std::uint64_t r = (std::uint64_t(engine_()) * span) >> 32;
  return int(std::int64_t(lo) + std::int64_t(r));
}

Random Random::fork(std::uint32_t salt) const {
  // The golden-ratio step spreads neighbouring salts over the seed space.
  return Random(seed_ ^ (salt * 0x9E3779B9u + 0x7F4A7C15u));
}

float Random::value() { return float(double(engine_()) / double(0xFFFFFFFFu)); }

float Random::range(float lo, float hi) {
  const float v = lo + (hi - lo) * value();
  // Rounding can step one float past the far bound when value() is 1.
  return lo <= hi ? std::clamp(v, lo, hi) : std::clamp(v, hi, lo);
}

}  // namespace eng
