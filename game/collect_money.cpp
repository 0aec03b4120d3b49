/*
 * Pays for a coin the first time the player can take it.
 */
#include "game/collect_money.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "game/collectable_stickman.h"
#include "game/tags.h"
#include "ui/feedback.h"
#include "ui/ui_manager.h"

namespace crewgun {

void CollectMoney::reflect(eng::Registry& registry) { registry.component<CollectMoney>("CollectMoney"); }

void CollectMoney::on_trigger_enter(eng::Component& other) {
  // A touch refused because the block is whole leaves taken_ unset, so the coin can still be
  // collected after the spill.
  if (taken_ || other.object().tag != tags::player || inside_whole_block(object())) return;
  taken_ = true;
  if (auto* ui = UiManager::instance) {
    ui->increase_money(2);
    ui->animate_coin_game();
  }
  vibrate_and_play("coin");
  world().destroy(object());
}

}  // namespace crewgun
