/*
 * Turns the player's z into a share of the track and writes it to the fill's right anchor.
 * on_start takes the start z; the first on_update with game_run set looks up the finish line once,
 * and from then on each frame measures against it.
 */
#include "ui/level_progress.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "game/finish_level.h"
#include "game/player_controller.h"

#include <algorithm>

namespace crewgun {

void LevelProgress::reflect(eng::Registry& registry) {
  registry.component<LevelProgress>("LevelProgress")
      .field("bar", &LevelProgress::bar)
      .field("fill", &LevelProgress::fill);
}

void LevelProgress::on_start() {
  if (eng::GameObject* b = bar.get()) b->set_active(false);
  set_progress(0.0f);
  if (const PlayerController* player = PlayerController::instance) {
    start_z_ = player->transform().position().z;
    start_known_ = true;
  }
}

void LevelProgress::on_update() {
  const PlayerController* player = PlayerController::instance;
  if (!player) return;
  if (!running_) {
    if (!player->game_run) return;
    running_ = true;
    // Only for a player that did not exist yet at on_start.
    if (!start_known_) start_z_ = player->transform().position().z;
    line_ = world().find_by_type<FinishLevel>();
    if (!line_) return;  // no finish line to measure against: the bar stays hidden
    if (eng::GameObject* b = bar.get()) b->set_active(true);
  }
  const FinishLevel* line = line_.get();
  if (!line) return;
  if (line->active) {
    set_progress(1.0f);
    return;
  }
  const float length = line->transform().position().z - start_z_;
  const float covered = player->transform().position().z - start_z_;
  // Start 10, finish 110, player at 60: 50 / 100 = 0.5. A length of zero or less counts as full.
  set_progress(length > 0.0f ? std::clamp(covered / length, 0.0f, 1.0f) : 1.0f);
}

void LevelProgress::set_progress(float p) {
  progress_ = p;
  if (eng::Rect* r = fill.get()) r->anchor_max.x = p;
}

}  // namespace crewgun
