/*
 * Turns linear progress into eased progress with one closed formula per curve, and pairs each
 * curve with its name. evaluate settles both ends itself and hands curve only values strictly
 * between 0 and 1, so the formulas need no range checks. The name table is built on first use and
 * not changed afterwards; ease_name searches it.
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>

namespace eng {

namespace {

constexpr float back_c1 = 1.70158f;
constexpr float back_c2 = back_c1 * 1.525f;
// One more than back_c1, so that in_back ends at back_c3 - back_c1 = 1; on the way it dips to
// about -0.1 near t = 0.42.
constexpr float back_c3 = back_c1 + 1.0f;
constexpr float pi = std::numbers::pi_v<float>;

float curve(Ease ease, float t) {
  switch (ease) {
    case Ease::linear: return t;
    case Ease::in_quad: return t * t;
    case Ease::out_quad: return t * (2.0f - t);
    case Ease::in_out_quad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::in_cubic: return t * t * t;
    case Ease::out_cubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::in_out_cubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      // u falls from 1 to 0 over this half, so the halves meet at 0.5; t = 0.75 gives u = 0.5 and
      // 1 - 0.125 * 0.5 = 0.9375.
      const float u = 2.0f - 2.0f * t;
      return 1.0f - u * u * u * 0.5f;
    }
    case Ease::in_sine: return 1.0f - std::cos(t * pi * 0.5f);
    case Ease::out_sine: return std::sin(t * pi * 0.5f);
    case Ease::in_out_sine: return 0.5f * (1.0f - std::cos(pi * t));
    case Ease::in_back: return back_c3 * t * t * t - back_c1 * t * t;
    case Ease::out_back: {
      const float u = t - 1.0f;
      return 1.0f + back_c3 * u * u * u + back_c1 * u * u;
    }
    case Ease::in_out_back: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((back_c2 + 1.0f) * u - back_c2) * 0.5f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((back_c2 + 1.0f) * u + back_c2) + 2.0f) * 0.5f;
    }
  }
  // Reached only by a value outside the enumerators, which then eases linearly.
  return t;
}

}  // namespace

float evaluate(Ease ease, float t) {
  // Exact ends whatever the curve's rounding, so tweens land on their end values.
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  return curve(ease, t);
}

const std::vector<std::pair<std::string, Ease>>& ease_names() {
  static const std::vector<std::pair<std::string, Ease>> names{
      {"linear", Ease::linear},           {"in_quad", Ease::in_quad},
      {"out_quad", Ease::out_quad},       {"in_out_quad", Ease::in_out_quad},
      {"in_cubic", Ease::in_cubic},       {"out_cubic", Ease::out_cubic},
      {"in_out_cubic", Ease::in_out_cubic}, {"in_sine", Ease::in_sine},
      {"out_sine", Ease::out_sine},       {"in_out_sine", Ease::in_out_sine},
      {"in_back", Ease::in_back},         {"out_back", Ease::out_back},
      {"in_out_back", Ease::in_out_back},
  };
  return names;
}

// The view points into the static table, so it outlives the call.
std::string_view ease_name(Ease ease) {
  for (const auto& [name, e] : ease_names())
    if (e == ease) return name;
  return "linear";
}

}  // namespace eng
