#include "game/finish_run.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/render/particle_effect.h"
#include "game/breakable_obstacle.h"
#include "game/finish_level.h"
#include "game/high_score.h"
#include "game/obstacle.h"
#include "game/player_controller.h"
#include "game/safe_level.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace crewgun {

namespace {

// The fallback covers an object placed without the expected holder: its own z is used instead of a
// null parent's.
float z_of(const eng::GameObject* o, const eng::GameObject& fallback) {
  return (o ? o->transform : fallback.transform).position().z;
}

}  // namespace

// The finish section `touched` belongs to: its nearest ancestor (or itself) holding the line.
const eng::GameObject* finish_section(const eng::GameObject& touched) {
  std::vector<FinishLevel*> lines;
  for (const eng::GameObject* o = &touched; o; o = o->parent()) {
    lines.clear();
    o->get_in_children(lines, true);
    if (!lines.empty()) return o;
  }
  return nullptr;
}

// The near face of the section's end wall (its hazard that is neither a block nor a safe).
std::optional<float> end_wall_front(const eng::GameObject& touched) {
  const eng::GameObject* section = finish_section(touched);
  if (!section) return std::nullopt;
  std::vector<Obstacle*> pieces;
  section->get_in_children(pieces, true);
  std::optional<float> front;
  for (const Obstacle* o : pieces) {
    const eng::GameObject& piece = o->object();
    if (piece.get<BreakableObstacle>() || piece.get<SafeLevel>()) continue;
    float z = piece.transform.position().z;
    if (const auto* box = piece.get<eng::BoxCollider>())
      z += box->center.z - 0.5f * std::abs(box->size.z * piece.transform.lossy_scale().z);
    if (!front || z < *front) front = z;
  }
  return front;
}

// World z, not the row's local z: the finish section stands at a different place on every
// level, and the marker lives in the game scene.
float high_score_z(const eng::GameObject& touched) {
  float z = touched.transform.position().z;
  if (touched.get<SafeLevel>()) {
    z = z_of(touched.parent(), touched) + 5.0f;
  } else if (touched.get<BreakableObstacle>()) {
    const eng::GameObject* parent = touched.parent();
    z = z_of(parent ? parent->parent() : nullptr, touched) + 5.0f;
  }
  // The flag stands in front of the end wall, never in it.
  if (const std::optional<float> wall = end_wall_front(touched)) z = std::min(z, *wall - marker_wall_clearance);
  return z;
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
  if (marker) marker->set_high_score(high_score_z(touched));
  celebrate(player);
  if (auto* ui = UiManager::instance) ui->show_win();
}

// Unlike a loss (final_lose throws the crew off), a win keeps the crew on its gun: the runner
// turns to the camera and dances, and the crew's figures, which follow the runner's animator,
// cheer with it. Every burst under the screen's confetti goes off, not only the one the win
// panel plays, each in its own colour.
void celebrate(PlayerController& player) {
  if (eng::GameObject* skin = player.character_skin.get()) {
    skin->set_active(true);
    skin->transform.set_local_euler({0.0f, 180.0f, 0.0f});
  }
  player.change_animation("dance");
  eng::ParticleEffect* main = UiManager::instance ? UiManager::instance->confetti.get() : nullptr;
  if (!main) return;
  eng::GameObject& burst = main->object();
  for (std::size_t i = 0; i < burst.child_count(); ++i)
    if (eng::ParticleEffect* fx = burst.child(i) ? burst.child(i)->get<eng::ParticleEffect>() : nullptr) fx->play();
}

}  // namespace crewgun
