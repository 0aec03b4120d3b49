/*
 * Reacts once to the player's collider: feedback first, then either the ending past the finish
 * line or a loss of crew taken through PlayerController, which may change the current gun as the
 * crew shrinks.
 */
#include "game/obstacle.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/finish_run.h"
#include "game/player_controller.h"
#include "game/tags.h"
#include "ui/feedback.h"

#include <string>

namespace crewgun {

void Obstacle::reflect(eng::Registry& registry) {
  registry.component<Obstacle>("Obstacle")
      .field("active", &Obstacle::active)
      .field("is_breakable", &Obstacle::is_breakable);
}

void Obstacle::on_start() { active = true; }

void Obstacle::on_trigger_enter(eng::Component& other) {
  if (!active || other.object().tag != tags::player) return;
  vibrate_and_play("stickman_lost");
  log().info("obstcale");
  if (is_breakable) world().destroy(object());
  active = false;
  PlayerController* player = PlayerController::instance;
  if (!player) return;
  if (player->is_finish) {
    if (player->game_run) end_run_at_finish(*player, object());
    return;
  }
  // Fixed before the loop, since each removal can change the count it is taken from: 10 shown
  // gives 3 removals, 7 gives 2, and 3 gives 0, so one is taken.
  const int n = int(player->get_percent_from_gun(30.0f));
  log().info(std::to_string(n));
  if (n == 0) {
    player->decrease_stickman_gun();
    return;
  }
  for (int i = 0; i < n; ++i) player->decrease_stickman_gun();
}

}  // namespace crewgun
