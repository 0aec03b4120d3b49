/*
 * Ends a won run in one pass: it stops the player, hides the parts of the touched safe or finish
 * block, sends the high-score marker to the place reached, then throws the crew off and shows the
 * win. The object's components decide its kind, and an object that is neither a safe nor a block
 * loses nothing and counts as the end piece. A missing marker, UI or part is skipped, so the rest
 * of the ending still runs.
 */
#include "game/finish_run.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/gui/text_mesh.h"
#include "game/breakable_obstacle.h"
#include "game/high_score.h"
#include "game/player_controller.h"
#include "game/safe_level.h"
#include "ui/ui_manager.h"

namespace crewgun {

namespace {

// The fallback covers an object placed without the expected holder: its own z is used instead of a
// null parent's.
float z_of(const eng::GameObject* o, const eng::GameObject& fallback) {
  return (o ? o->transform : fallback.transform).position().z;
}

}  // namespace

// World z, not the row's local z: the finish section stands at a different place on every
// level, and the marker lives in the game scene.
float high_score_z(const eng::GameObject& touched) {
  // With the holder at z 120 the marker goes to 125.
  if (touched.get<SafeLevel>()) return z_of(touched.parent(), touched) + 5.0f;
  if (touched.get<BreakableObstacle>()) {
    // A block sits two levels below its row, so the row is the grandparent; each step can be null.
    const eng::GameObject* parent = touched.parent();
    return z_of(parent ? parent->parent() : nullptr, touched) + 5.0f;
  }
  return touched.transform.position().z;
}

void end_run_at_finish(PlayerController& player, eng::GameObject& touched) {
  player.game_run = false;
  HighScore* marker = touched.world().find_by_type<HighScore>();
  if (auto* safe = touched.get<SafeLevel>()) {
    if (eng::GameObject* body = safe->model.get()) body->set_active(false);
    if (eng::GameObject* cash = safe->money.get()) cash->set_active(false);
  } else if (auto* block = touched.get<BreakableObstacle>()) {
    if (auto* label = block->txt_count.get()) label->set_enabled(false);
    if (eng::GameObject* model = touched.child(0)) model->set_active(false);
    if (eng::GameObject* stack = block->money_finish.get()) stack->set_active(false);
  }
  // Hiding the parts above leaves the touched object itself in place, so its position and parents
  // can still be read here.
  if (marker) marker->set_high_score(high_score_z(touched));
  player.final_lose();
  if (auto* ui = UiManager::instance) ui->show_win();
}

}  // namespace crewgun
