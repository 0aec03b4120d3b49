/*
 * Binds the debris effect's own fields and the controller's list_breakable_effects to the helpers
 * that show, time and return a pooled effect. Showing and returning must name the same list, or an
 * effect would end up in another pool.
 */
#include "game/breakable_effect.h"

#include "engine/content/registry.h"
#include "game/effects_controller.h"
#include "game/pooled_effect.h"

namespace crewgun {

void BreakableEffect::reflect(eng::Registry& registry) {
  registry.component<BreakableEffect>("BreakableEffect")
      .field("active_breakable_effect", &BreakableEffect::active_breakable_effect)
      .field("time_max_breakable_effect", &BreakableEffect::time_max_breakable_effect)
      .field("timer_breakable_effect", &BreakableEffect::timer_breakable_effect)
      .field("effect", &BreakableEffect::effect)
      .field("effectController_script", &BreakableEffect::effectController_script);
}

void BreakableEffect::show_effect(const glm::vec3& pos) {
  auto* pool = effectController_script.get();
  show_pooled_effect(*this, pos, active_breakable_effect, pool ? &pool->list_breakable_effects : nullptr);
}

// The timer goes before the flag here, while advance_pooled_effect() takes the flag first. A null
// list is passed when no controller is set.
void BreakableEffect::reset_breakable_effect() {
  auto* pool = effectController_script.get();
  return_pooled_effect(*this, timer_breakable_effect, active_breakable_effect, pool ? &pool->list_breakable_effects : nullptr);
}

void BreakableEffect::on_update() {
  advance_pooled_effect(*this, active_breakable_effect, timer_breakable_effect, time_max_breakable_effect);
}

}  // namespace crewgun
