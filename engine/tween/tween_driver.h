// Tween drivers: the value-setter half of a tween. The tween owns the clock (delay, duration,
// loops, easing); its driver reads the start value and writes the value for each progress.
// Write one for any new kind of value (the GUI's anchored moves, alpha fades, typewriter text)
// and start it with Tweens::start(target, duration, driver).
//
// A driver is a small struct, stored inline in the pooled tween (at most
// `tween_driver_capacity` bytes, nothrow movable), with two members:
//   void start(const TweenContext& c);                   // read start values
//   void apply(const TweenContext& c, float t, float e);  // write the value
// start runs once, when the tween begins playing (after its delay, or when its sequence reaches
// it), so a tween that follows another on the same value starts where the other ended.
// apply gets the raw progress t in [0, 1] (already mirrored on the way back of a yoyo loop) and
// the eased progress e (may leave [0, 1] for back curves). At the end the tween calls apply with
// t = e = 1 (or 0 for a yoyo that ends on its way back); a driver must then write exactly its end
// (start) value: lerp with a * (1 - e) + b * e, which is exact at both ends.
//
// Traps: the tween checks that its target is alive before every call, so within start/apply the
// target and its components are valid; pointers to the target's components may be kept in the
// driver between calls for that reason (never pointers into other objects). c.target is null
// only for a tween started without a target.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <cmath>
#include <concepts>
#include <cstddef>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <type_traits>

namespace eng {

inline constexpr std::size_t tween_driver_capacity = 96;

struct TweenContext {
  World& world;
  GameObject* target;  ///< null only for a tween without a target
};

template <class D>
concept TweenDriver = std::is_nothrow_move_constructible_v<std::decay_t<D>> &&
                      sizeof(std::decay_t<D>) <= tween_driver_capacity &&
                      alignof(std::decay_t<D>) <= alignof(std::max_align_t) &&
                      requires(std::decay_t<D>& d, const TweenContext& c, float f) {
                        d.start(c);
                        d.apply(c, f, f);
                      };

/// Exact at both ends: lerp(a, b, 0) == a and lerp(a, b, 1) == b.
template <class V>
V tween_lerp(const V& a, const V& b, float e) {
  return a * (1.0f - e) + b * e;
}

/// Rounds to whole units (the "snapping" option of moves, jumps and shakes).
inline float snap(float v) { return std::round(v); }
inline glm::vec2 snap(glm::vec2 v) { return {std::round(v.x), std::round(v.y)}; }
inline glm::vec3 snap(glm::vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

/// Type-erased operations on a driver stored in a tween's inline buffer.
struct TweenDriverOps {
  void (*start)(void* driver, const TweenContext& c);
  void (*apply)(void* driver, const TweenContext& c, float t, float e);
  void (*destroy)(void* driver) noexcept;
};

template <class D>
inline constexpr TweenDriverOps tween_driver_ops{
    [](void* d, const TweenContext& c) { static_cast<D*>(d)->start(c); },
    [](void* d, const TweenContext& c, float t, float e) { static_cast<D*>(d)->apply(c, t, e); },
    [](void* d) noexcept { static_cast<D*>(d)->~D(); },
};

}  // namespace eng
