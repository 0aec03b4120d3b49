/*
 * Lends this component's playing flag, timer and time limit to the shared pooled-effect helpers,
 * and picks the blood list of the controller as the pool. The three methods keep no other state,
 * so a change in the helpers also changes the debris effect.
 */
#include "game/blood_effect.h"

#include "engine/content/registry.h"
#include "game/effects_controller.h"
#include "game/pooled_effect.h"

namespace crewgun {

void BloodEffect::reflect(eng::Registry& registry) {
  registry.component<BloodEffect>("BloodEffect")
      .field("active_bool_effect", &BloodEffect::active_bool_effect)
      .field("time_max_bool_effect", &BloodEffect::time_max_bool_effect)
      .field("timer_bool_effect", &BloodEffect::timer_bool_effect)
      .field("effect", &BloodEffect::effect)
      .field("effectController_script", &BloodEffect::effectController_script);
}

void BloodEffect::show_effect(const glm::vec3& pos) {
  auto* pool = effectController_script.get();
  show_pooled_effect(*this, pos, active_bool_effect, pool ? &pool->list_blood_effects : nullptr);
}

// The list's address is taken only when the controller reference resolves; otherwise the helper
// receives a null list.
void BloodEffect::reset_breakable_effect() {
  auto* pool = effectController_script.get();
  return_pooled_effect(*this, timer_bool_effect, active_bool_effect, pool ? &pool->list_blood_effects : nullptr);
}

void BloodEffect::on_update() {
  advance_pooled_effect(*this, active_bool_effect, timer_bool_effect, time_max_bool_effect);
}

}  // namespace crewgun
