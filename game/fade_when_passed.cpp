/*
 * Turns the player's distance to the object into a drawn share and writes it to the object's whole
 * subtree. The tree is walked only in frames where the share changes, and a share of 0 ends the
 * work for good.
 */
#include "game/fade_when_passed.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/gui/label.h"
#include "engine/render/mesh_renderer.h"
#include "game/player_controller.h"

#include <algorithm>

namespace crewgun {

void FadeWhenPassed::reflect(eng::Registry& registry) {
  registry.component<FadeWhenPassed>("FadeWhenPassed")
      .field("fade_start", &FadeWhenPassed::fade_start)
      .field("fade_end", &FadeWhenPassed::fade_end);
}

float FadeWhenPassed::shown_at(float gap) const {
  if (gap >= fade_start) return 1.0f;
  // The negated test also catches equal or swapped limits, so the division below has a positive
  // divisor. With limits 3 and 1, a gap of 2 gives 0.5.
  if (gap <= fade_end || !(fade_start > fade_end)) return 0.0f;
  return (gap - fade_end) / (fade_start - fade_end);
}

void FadeWhenPassed::on_update() {
  if (shown_ <= 0.0f || !PlayerController::instance) return;
  const float gap = transform().position().z - PlayerController::instance->transform().position().z;
  const float shown = std::clamp(shown_at(gap), 0.0f, 1.0f);
  if (shown == shown_) return;
  shown_ = shown;
  apply(object(), shown);
}

void FadeWhenPassed::apply(eng::GameObject& o, float fade) const {
  for (const auto& c : o.components()) {
    if (auto* mesh = dynamic_cast<eng::MeshRenderer*>(c.get())) mesh->fade = fade;
    else if (auto* label = dynamic_cast<eng::Label*>(c.get())) label->fade = fade;
  }
  for (std::size_t i = 0; i < o.child_count(); ++i)
    if (eng::GameObject* child = o.child(i)) apply(*child, fade);
}

}  // namespace crewgun
