/*
 * Marks the run as finished the first time a collider tagged as the player enters the trigger;
 * `active` then blocks further entries.
 */
#include "game/finish_level.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "game/player_controller.h"
#include "game/tags.h"

namespace crewgun {

void FinishLevel::reflect(eng::Registry& registry) {
  registry.component<FinishLevel>("FinishLevel").field("active", &FinishLevel::active);
}

void FinishLevel::on_trigger_enter(eng::Component& other) {
  if (active || other.object().tag != tags::player) return;
  // The player component is looked for on the collider's parent first, then through the published
  // instance.
  eng::GameObject* owner = other.object().parent();
  PlayerController* player = owner ? owner->get<PlayerController>() : nullptr;
  if (!player) player = PlayerController::instance;
  active = true;
  if (player) player->is_finish = true;
}

}  // namespace crewgun
