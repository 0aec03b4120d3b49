/*
 * Drives the panel's entrance in two independent ways: on_start launches tweens once and keeps no
 * handle to them, while on_update turns the glow itself, so the glow still turns in a world
 * without a Tweens service.
 */
#include "ui/win_panel.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/rect.h"
#include "engine/tween/tweens.h"

#include <glm/gtc/quaternion.hpp>

namespace crewgun {

void WinPanel::reflect(eng::Registry& registry) {
  registry.component<WinPanel>("WinPanel")
      .field("header", &WinPanel::header)
      .field("claim_btn", &WinPanel::claim_btn)
      .field("spin", &WinPanel::spin)
      .field("spin_glow_rotate", &WinPanel::spin_glow_rotate)
      .field("panel_fade", &WinPanel::panel_fade)
      .field("speed", &WinPanel::speed)
      .field("level_completed", &WinPanel::level_completed)
      .field("coins_total", &WinPanel::coins_total);
}

void WinPanel::on_start() {
  eng::Tweens* tweens = eng::Tweens::of(world());
  // This return also skips the gui_tween calls, which take no service argument, so the title is
  // not typed either.
  if (!tweens) return;
  if (auto* p = panel_fade.get()) eng::gui_tween::fade(*p, 0.5f, 2.0f);
  if (auto* h = header.get()) eng::gui_tween::anchor_move_y(*h, -126.0f, 1.0f);
  if (auto* c = claim_btn.get()) tweens->scale(c->object(), 1.0f, 1.0f);
  if (auto* s = spin.get()) tweens->scale(s->object(), 1.0f, 1.0f);
  // Linear easing keeps the typing pace even: five characters over 2 s is one about every 0.4 s.
  if (auto* t = level_completed.get())
    eng::gui_tween::typewriter(*t, "恭喜过关!", 2.0f, true, eng::ScrambleMode::none).ease(eng::Ease::linear);
  if (auto* c = coins_total.get()) eng::gui_tween::anchor_move_y(*c, -315.0f, 0.5f);
}

void WinPanel::on_update() {
  eng::Rect* glow = spin_glow_rotate.get();
  if (!glow) return;
  eng::Transform& t = glow->object().transform;
  // Multiplying on the right applies the step in the glow's own frame, keeping any tilt it has.
  // Scaling by delta makes the rate independent of frame rate: speed 90 with a 0.02 s frame adds
  // 1.8 degrees. A negative speed reverses the turn, and the default 0 leaves it still.
  t.local_rotation = t.local_rotation * glm::angleAxis(glm::radians(speed * time().delta), glm::vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace crewgun
