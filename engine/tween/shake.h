// Shake paths: the offsets a shake tween adds to the value it started from. A path runs through
// `points` swings: it starts at 0, swings out `points` - 1 times (each swing turning back from
// the last one, more or less straight back as `randomness` is small) and ends at exactly 0.
// The path is a pure function of its seed, so a shake replays identically; the seed comes from
// the World's Random when the shake is started. Used by the transform shakes here and by any
// other module that shakes a value of its own (the GUI's rectangles).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace eng {

class Random;
struct ShakeDef;

struct ShakePath {
  std::uint32_t seed = 0;
  glm::vec3 direction{1.0f, 0.0f, 0.0f};  ///< unit: the first swing's, before any turn
  int points = 2;                 ///< segments of the path; swings = points - 1
  glm::vec3 strength{1.0f};       ///< largest offset per axis
  float randomness = 90.0f;       ///< degrees, 0-180
  bool fade_out = true;
  bool planar = false;            ///< swings stay in the XY plane
};

/// One seed drawn from `random`; points = vibrato x duration, at least 2.
ShakePath make_shake_path(Random& random, const ShakeDef& def);
/// The offset at progress t in [0, 1]: 0 at t <= 0 and at t >= 1.
glm::vec3 shake_offset(const ShakePath& path, float t);

}  // namespace eng
