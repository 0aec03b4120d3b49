/*
 * Captions the marker's label once at start and moves the marker on request.
 */
#include "game/high_score.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gui/text_mesh.h"
#include "engine/tween/tweens.h"
#include "ui/ui_manager.h"

#include <string>

namespace crewgun {

void HighScore::reflect(eng::Registry& registry) { registry.component<HighScore>("HighScore"); }

void HighScore::on_start() {
  eng::GameObject* caption = object().child(1);
  eng::Label* label = caption ? caption->get<eng::TextMesh>() : nullptr;
  const std::string font = UiManager::instance ? UiManager::instance->font.path : std::string();
  // Logged before the null check, so a marker without a label still leaves a trace in the log.
  log().info("HighScore label: " + (label ? caption->path() : std::string("none")) + ", font: " +
             (font.empty() ? std::string("default") : font));
  if (!label) return;
  // Without a UiManager the label keeps the font it already has.
  if (UiManager::instance) label->font = UiManager::instance->font;
  label->set_text("最高分数");
}

// Without a tween service the marker stays where it is.
void HighScore::set_high_score(float z_poz) {
  if (auto* tweens = eng::Tweens::of(world())) tweens->local_move_z(object(), z_poz, 1.0f).ease(eng::Ease::linear);
}

}  // namespace crewgun
