// BloodEffect: one pooled blood burst, the same design as BreakableEffect over the blood pool.
// show_effect() places, shows and plays it; after `time_max_bool_effect` seconds it hides and
// returns to the end of its pool's free list.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

namespace eng {
class Registry;
class ParticleEffect;
}  // namespace eng

namespace crewgun {

class EffectsController;

class BloodEffect : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  bool active_bool_effect = false;    ///< playing
  float time_max_bool_effect = 1.0f;  ///< seconds it stays shown
  float timer_bool_effect = 0.0f;     ///< seconds shown so far
  eng::Ref<eng::ParticleEffect> effect;  ///< its own particle effect, set by the pool
  eng::Ref<EffectsController> effectController_script;  ///< the owning controller

  void show_effect(const glm::vec3& pos);
  /// Named as on the debris effect: both kinds share one return operation name.
  void reset_breakable_effect();

 protected:
  void on_update() override;
};

}  // namespace crewgun
