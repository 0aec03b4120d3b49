/*
 * Fills in the coin total and then starts the panel's entrance tweens side by side. They run for
 * different times, from 0.5 s to 2 s, so the panel is settled after 2 s. Nothing is kept or
 * chained: on_start() is the whole sequence.
 */
#include "ui/fail_panel.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/rect.h"
#include "engine/tween/tweens.h"
#include "game/game_manager.h"

namespace crewgun {

void FailPanel::reflect(eng::Registry& registry) {
  registry.component<FailPanel>("FailPanel")
      .field("header", &FailPanel::header)
      .field("retry", &FailPanel::retry)
      .field("fail_txt", &FailPanel::fail_txt)
      .field("panel_fade", &FailPanel::panel_fade)
      .field("level_failed", &FailPanel::level_failed)
      .field("coins_total", &FailPanel::coins_total)
      .field("coins_txt", &FailPanel::coins_txt);
}

void FailPanel::on_start() {
  // Written before the Tweens check, so the number is right even when nothing animates.
  if (eng::Label* coins = coins_txt.get(); coins && GameManager::instance) coins->set_number(GameManager::instance->getcoin());
  eng::Tweens* tweens = eng::Tweens::of(world());
  if (!tweens) return;
  if (auto* p = panel_fade.get()) eng::gui_tween::fade(*p, 0.4f, 2.0f);
  if (auto* h = header.get()) eng::gui_tween::anchor_move_y(*h, -151.0f, 1.0f);
  if (auto* r = retry.get()) tweens->scale(r->object(), 0.5f, 0.5f);
  if (auto* f = fail_txt.get()) tweens->scale(f->object(), 1.0f, 1.0f);
  // Linear easing keeps the typing even: five characters over 2 s is one every 0.4 s.
  if (auto* t = level_failed.get())
    eng::gui_tween::typewriter(*t, "挑战失败!", 2.0f, true, eng::ScrambleMode::none).ease(eng::Ease::linear);
  if (auto* c = coins_total.get()) eng::gui_tween::anchor_move_y(*c, -315.0f, 0.5f);
}

}  // namespace crewgun
