#include "game/breakable_effect.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/render/particle_effect.h"
#include "game/effects_controller.h"

#include <algorithm>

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
  transform().set_position(pos);
  object().set_active(true);
  active_breakable_effect = true;
  if (auto* fx = effect.get()) fx->play();
  if (auto* pool = effectController_script.get())
    std::erase_if(pool->list_breakable_effects, [this](const auto& r) { return r.object_id() == object().id(); });
}

void BreakableEffect::reset_breakable_effect() {
  timer_breakable_effect = 0.0f;
  active_breakable_effect = false;
  if (auto* pool = effectController_script.get()) {
    auto& list = pool->list_breakable_effects;
    // Listed once only: a second return must not let the pool lend it twice.
    if (std::none_of(list.begin(), list.end(), [this](const auto& r) { return r.object_id() == object().id(); }))
      list.emplace_back(this);
  }
  object().set_active(false);
}

void BreakableEffect::on_update() {
  if (!active_breakable_effect) return;
  if (timer_breakable_effect < time_max_breakable_effect)
    timer_breakable_effect += time().delta;
  else
    reset_breakable_effect();
}

}  // namespace crewgun
