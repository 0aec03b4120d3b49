/*
 * Starts three separate tweens on one model, so position, rotation and scale shake together
 * instead of in turn; without a tween service the model is left untouched.
 */
#include "game/hit_shake.h"

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

namespace crewgun {

void shake_hit_model(eng::GameObject& model, float duration, float strength) {
  eng::Tweens* tweens = eng::Tweens::of(model.world());
  if (!tweens) return;
  tweens->shake_position(model, duration, strength, 10, 90.0f, false, true);
  tweens->shake_rotation(model, duration, strength, 10, 90.0f, true);
  tweens->shake_scale(model, duration, strength, 10, 90.0f, true);
}

}  // namespace crewgun
