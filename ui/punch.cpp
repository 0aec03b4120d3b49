#include "ui/punch.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

#include <cmath>
#include <glm/vec3.hpp>
#include <numbers>

namespace crewgun {

namespace {

struct PunchDriver {
  float strength = punch_strength;
  glm::vec3 rest{1.0f};

  void start(const eng::TweenContext& c) { rest = c.target->transform.local_scale; }
  void apply(const eng::TweenContext& c, float t, float) {
    // A swell, a dip and a small swell, damped to nothing: (1 - t) makes the end exactly the rest
    // scale. 0.845 is the curve's peak (near t = 0.15), so `strength` is the largest swell.
    const float swell = strength * std::sin(3.0f * std::numbers::pi_v<float> * t) * (1.0f - t) / 0.845f;
    c.target->transform.local_scale = rest * (1.0f + swell);
  }
};

}  // namespace

void punch_scale(eng::GameObject& obj, float strength, float duration) {
  eng::Tweens* tweens = eng::Tweens::of(obj.world());
  if (!tweens) return;
  tweens->kill(obj.id(), true);
  tweens->start(obj.id(), duration, PunchDriver{.strength = strength});
}

}  // namespace crewgun
