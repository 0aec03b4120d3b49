// Easing curves: map a tween's progress t in [0, 1] to the eased progress. Every curve gives
// exactly 0 at t <= 0 and exactly 1 at t >= 1, so a tween lands exactly on its end value; the
// back curves overshoot (below 0 or above 1) in between.
// Depends on nothing. Tweens that name no curve use default_ease (out-quad).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class Ease {
  linear,
  in_quad,
  out_quad,
  in_out_quad,
  in_cubic,
  out_cubic,
  in_out_cubic,
  in_sine,
  out_sine,
  in_out_sine,
  in_back,
  out_back,
  in_out_back,
};

inline constexpr Ease default_ease = Ease::out_quad;

/// The eased progress of `t` (clamped to [0, 1] first).
float evaluate(Ease ease, float t);

/// Names as content writes them ("linear", "in_out_back", ...), for enum fields.
std::string_view ease_name(Ease ease);
const std::vector<std::pair<std::string, Ease>>& ease_names();

}  // namespace eng
