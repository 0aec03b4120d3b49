// Transform drivers: the tween drivers (tween_driver.h) behind Tweens' moves, jumps, rotations,
// scales and shakes of a Transform. Internal to the tween module; other modules write their own
// drivers the same way.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/inline_function.h"
#include "engine/tween/shake.h"
#include "engine/tween/tween_driver.h"
#include "engine/tween/tweens.h"

#include <cmath>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace eng::tween_detail {

// start must run before the first apply, because it records where the target is at that moment;
// until then `from` is the origin. `to`, `local` and `snapping` have no defaults, so the creator
// must set them, and `local` must not change between the two calls or the start and end would be
// in different spaces.
struct MoveDriver {
  glm::vec3 from{0.0f}, to;
  bool local, snapping;

  void start(const TweenContext& c) {
    from = local ? c.target->transform.local_position : c.target->transform.position();
  }
  void apply(const TweenContext& c, float, float e) {
    glm::vec3 p = tween_lerp(from, to, e);
    // Snapping also applies to the last value, so the move ends on snap(to).
    if (snapping) p = snap(p);
    if (local)
      c.target->transform.local_position = p;
    else
      c.target->transform.set_position(p);
  }
};

// Reads and writes a single component of the local position, so tweens on the other axes can run
// on the same target at once. `axis` indexes a vec3 and must be 0, 1 or 2.
struct AxisMoveDriver {
  float from = 0.0f, to;
  int axis;
  bool snapping;

  void start(const TweenContext& c) { from = c.target->transform.local_position[axis]; }
  void apply(const TweenContext& c, float, float e) {
    float v = tween_lerp(from, to, e);
    if (snapping) v = snap(v);
    c.target->transform.local_position[axis] = v;
  }
};

// The straight move eased, plus `jumps` parabolic hops of height `power` along the eased path.
struct JumpDriver {
  glm::vec3 from{0.0f}, to;
  float power;
  int jumps;
  bool local, snapping;

  void start(const TweenContext& c) {
    from = local ? c.target->transform.local_position : c.target->transform.position();
  }
  void apply(const TweenContext& c, float, float e) {
    glm::vec3 p = tween_lerp(from, to, e);
    // A back ease can push e outside 0 to 1; without this test the floor below would start an
    // extra hop there.
    if (e > 0.0f && e < 1.0f) {
      const float u = e * float(jumps);
      const float f = u - std::floor(u);
      // The parabola is 0 at f = 0 and 1, and peaks at `power` when f = 0.5. With 2 jumps, e =
      // 0.25 gives u = 0.5, the top of the first hop, and e = 0.5 gives u = 1, back on the
      // straight path.
      p.y += 4.0f * power * f * (1.0f - f);
    }
    if (snapping) p = snap(p);
    if (local)
      c.target->transform.local_position = p;
    else
      c.target->transform.set_position(p);
  }
};

// Keeps the start both as a quaternion and as Euler angles, because `mode` decides which pair is
// interpolated.
struct RotateDriver {
  glm::quat from{1, 0, 0, 0}, to;
  glm::vec3 from_euler{0.0f}, to_euler;
  RotateMode mode;
  bool local;

  void start(const TweenContext& c) {
    from = local ? c.target->transform.local_rotation : c.target->transform.rotation();
    from_euler = quat_to_euler(from);
  }
  void apply(const TweenContext& c, float, float e) {
    glm::quat q;
    // Assigning `to` itself makes the end exact in either mode, free of slerp or Euler rounding.
    if (e == 1.0f)
      q = to;
    else if (mode == RotateMode::fast_beyond_360)
      q = euler_to_quat(tween_lerp(from_euler, to_euler, e));
    else
      q = e == 0.0f ? from : glm::slerp(from, to, e);
    if (local)
      c.target->transform.local_rotation = q;
    else
      c.target->transform.set_rotation(q);
  }
};

struct ScaleDriver {
  glm::vec3 from{1.0f}, to;

  void start(const TweenContext& c) { from = c.target->transform.local_scale; }
  void apply(const TweenContext& c, float, float e) { c.target->transform.local_scale = tween_lerp(from, to, e); }
};

enum class ShakeKind : std::uint8_t { position, rotation, scale };

// Every apply works from the values recorded by start, not from the current transform, so offsets
// do not build up from frame to frame. As a result, other changes to the same field are
// overwritten while the shake runs.
struct ShakeDriver {
  ShakePath path;
  ShakeKind kind;
  bool snapping;
  glm::vec3 from{0.0f};
  glm::quat from_rotation{1, 0, 0, 0};

  void start(const TweenContext& c) {
    const Transform& t = c.target->transform;
    // For a rotation shake this holds the scale, which apply does not read.
    from = kind == ShakeKind::position ? t.local_position : t.local_scale;
    from_rotation = t.local_rotation;
  }
  void apply(const TweenContext& c, float, float e) {
    Transform& t = c.target->transform;
    const bool at_rest = !(e > 0.0f) || e >= 1.0f;  // both ends: exactly the start value
    switch (kind) {
      case ShakeKind::position: {
        glm::vec3 p = at_rest ? from : from + shake_offset(path, e);
        // The ends skip snapping, so a start position of 0.3 comes back as 0.3.
        if (snapping && !at_rest) p = snap(p);
        t.local_position = p;
        break;
      }
      case ShakeKind::rotation:
        // Multiplying on the right turns about the object's own axes as they stood at the start.
        t.local_rotation = at_rest ? from_rotation : from_rotation * euler_to_quat(shake_offset(path, e));
        break;
      case ShakeKind::scale:
        t.local_scale = at_rest ? from : from + shake_offset(path, e);
        break;
    }
  }
};

// `from` is given by the creator, so start has nothing to record. The setter makes the driver
// move-only, and an empty setter is skipped.
struct ValueDriver {
  float from, to;
  InlineFunction<void(float), 48> set;

  void start(const TweenContext&) {}
  void apply(const TweenContext&, float, float e) {
    if (set) set(tween_lerp(from, to, e));
  }
};

}  // namespace eng::tween_detail
