// Random: the one seedable random source. Integer draws include the lower bound and exclude the
// upper (range(n, 2n) gives n .. 2n-1); float draws take the closed interval. The generator and
// the mapping to ranges are fixed here (not std:: distributions), so a seed gives the same draws
// on every platform.
// fork() gives a source of its own for draws that must not shift the game's (which take a sound
// plays, say): seeded from this source's seed, it draws nothing from this one.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  static constexpr std::uint32_t default_seed = 20261223u;

  explicit Random(std::uint32_t seed = default_seed) : engine_(seed), seed_(seed) {}
  void seed(std::uint32_t s) {
    engine_.seed(s);
    seed_ = s;
  }

  /// A new source seeded from this one's seed and `salt`; the same pair gives the same draws.
  [[nodiscard]] Random fork(std::uint32_t salt) const;

  /// [lo, hi); returns lo when hi <= lo.
  int range(int lo, int hi);
  /// [lo, hi]; the bounds may come in either order.
  float range(float lo, float hi);
  /// [0, 1].
  float value();

 private:
  std::mt19937 engine_;
  std::uint32_t seed_;
};

}  // namespace eng
