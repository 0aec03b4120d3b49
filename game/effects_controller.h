// EffectsController: the two pools of hit effects, debris (numbered blocks, the safe) and blood
// (the giant). Published as `instance` at creation; before its first frame it makes
// `total_breakable_effects` debris and `total_blood_effects` blood effects from their templates
// as its own children. A hit borrows the first free effect of its kind, which plays for its time
// maximum and then returns to the end of its pool by itself. When every effect of a kind is
// playing, a further hit of that kind shows nothing.
// Traps: the effect templates must start hidden; no effect is made or destroyed after start-up.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class BreakableEffect;
class BloodEffect;

class EffectsController : public eng::Component {
 public:
  static EffectsController* instance;
  static void reflect(eng::Registry& registry);

  int total_breakable_effects = 0;      ///< debris pool size, 0 to max_pool_size
  eng::TemplateRef breakable_effect_pref;  ///< carries a BreakableEffect and a particle effect
  std::vector<eng::Ref<BreakableEffect>> list_breakable_effects;  ///< free debris effects
  int total_blood_effects = 0;          ///< blood pool size, 0 to max_pool_size
  eng::TemplateRef blood_effect_pref;   ///< carries a BloodEffect and a particle effect
  std::vector<eng::Ref<BloodEffect>> list_blood_effects;  ///< free blood effects

  /// Debris burst at a world position, if one is free.
  void show_breakable_effect(const glm::vec3& pos);
  /// Blood burst at a world position, if one is free.
  void show_blood_effect(const glm::vec3& pos);

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;
};

}  // namespace crewgun
