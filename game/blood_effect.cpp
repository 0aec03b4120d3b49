#include "game/blood_effect.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/render/particle_effect.h"
#include "game/effects_controller.h"

#include <algorithm>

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
  transform().set_position(pos);
  object().set_active(true);
  active_bool_effect = true;
  if (auto* fx = effect.get()) fx->play();
  if (auto* pool = effectController_script.get())
    std::erase_if(pool->list_blood_effects, [this](const auto& r) { return r.object_id() == object().id(); });
}

void BloodEffect::reset_breakable_effect() {
  timer_bool_effect = 0.0f;
  active_bool_effect = false;
  if (auto* pool = effectController_script.get()) {
    auto& list = pool->list_blood_effects;
    // Listed once only: a second return must not let the pool lend it twice.
    if (std::none_of(list.begin(), list.end(), [this](const auto& r) { return r.object_id() == object().id(); }))
      list.emplace_back(this);
  }
  object().set_active(false);
}

void BloodEffect::on_update() {
  if (!active_bool_effect) return;
  if (timer_bool_effect < time_max_bool_effect)
    timer_bool_effect += time().delta;
  else
    reset_breakable_effect();
}

}  // namespace crewgun
