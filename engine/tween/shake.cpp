/*
 * Builds a shake's parameters from one random draw, then computes the offset at a given progress
 * by hashing instead of storing waypoints. shake_offset finds the segment, asks waypoint for its
 * two ends and blends them linearly. Since nothing is kept between calls, progress may be sampled
 * in any order, and changing the hash or the draw numbers changes every existing seed's path.
 */
#include "engine/tween/shake.h"

#include "engine/core/random.h"
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

namespace {

// splitmix64: a stateless hash, so swing k needs no draws before it.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Uniform in [-1, 1], the n-th draw of stream `key`.
float unit(std::uint64_t key, std::uint64_t n) {
  return float(double(mix(key * 0x100000001B3ull + n) >> 11) / double(1ull << 53)) * 2.0f - 1.0f;
}

glm::vec3 random_direction(std::uint64_t key, bool planar) {
  for (std::uint64_t n = 0; n < 64; n += 3) {
    const glm::vec3 v{unit(key, n), unit(key, n + 1), planar ? 0.0f : unit(key, n + 2)};
    const float len2 = glm::dot(v, v);
    // Keeping only points inside the unit ball (the disc when planar) avoids favouring the cube's
    // corners; the lower bound avoids dividing by a length near zero.
    if (len2 > 1e-4f && len2 <= 1.0f) return v / std::sqrt(len2);
  }
  return {1.0f, 0.0f, 0.0f};
}

// Direction of swing k (1-based): straight back from the previous one, turned by up to
// `randomness` degrees about a random axis.
glm::vec3 swing_direction(const ShakePath& p, int k) {
  const glm::vec3 back = (k % 2 == 1) ? p.direction : -p.direction;
  const float limit = glm::radians(std::clamp(p.randomness, 0.0f, 180.0f));
  if (limit <= 0.0f) return back;
  const std::uint64_t key = mix(mix(p.seed) + std::uint64_t(k));
  // The cross product is perpendicular to `back`, so the full angle goes into the turn; a Z axis
  // keeps planar swings in XY. Draws 98 and 99 lie beyond the 0 to 65 that random_direction can
  // use.
  glm::vec3 axis = p.planar ? glm::vec3(0, 0, unit(key, 98) < 0.0f ? -1.0f : 1.0f)
                            : glm::cross(back, random_direction(key, false));
  const float len = glm::length(axis);
  if (len < 1e-4f) return back;
  axis /= len;
  const float angle = limit * (0.5f * (unit(key, 99) + 1.0f));
  return glm::angleAxis(angle, axis) * back;
}

glm::vec3 waypoint(const ShakePath& p, int k) {
  // Both ends are pinned to zero; with 10 points and fading, swing 3 has 0.7 of the strength.
  if (k <= 0 || k >= p.points) return glm::vec3(0.0f);
  const float fade = p.fade_out ? 1.0f - float(k) / float(p.points) : 1.0f;
  return swing_direction(p, k) * p.strength * fade;
}

}  // namespace

ShakePath make_shake_path(Random& random, const ShakeDef& def) {
  ShakePath p;
  p.seed = std::uint32_t(random.range(0, 0x7FFFFFFF));
  p.planar = def.planar;
  p.direction = random_direction(mix(p.seed), def.planar);
  const float swings = std::max(0.0f, float(def.vibrato) * std::max(def.duration, 0.0f));
  // A vibrato of 10 over 0.5 s gives 5 points; the minimum of 2 leaves one swing even at zero
  // duration.
  p.points = std::clamp(int(std::lround(swings)), 2, 1000);
  p.strength = def.strength;
  p.randomness = def.randomness;
  p.fade_out = def.fade_out;
  return p;
}

glm::vec3 shake_offset(const ShakePath& p, float t) {
  if (!(t > 0.0f) || t >= 1.0f) return glm::vec3(0.0f);
  const float x = t * float(p.points);
  // Rounding can lift x to `points` when t is just below 1, so k is capped at the last segment.
  // With 4 points, t = 0.625 gives x = 2.5, halfway from waypoint 2 to 3.
  const int k = std::min(int(x), p.points - 1);
  const float f = x - float(k);
  const glm::vec3 a = waypoint(p, k), b = waypoint(p, k + 1);
  return a * (1.0f - f) + b * f;
}

}  // namespace eng
