#include "ui/ui_manager.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/core/services.h"
#include "engine/haptics/haptics.h"
#include "game/game_manager.h"
#include "game/player_controller.h"

namespace crewgun {

UiManager* UiManager::instance = nullptr;

void UiManager::reflect(eng::Registry& registry) {
  registry.component<UiManager>("UiManager")
      .field("ingame", &UiManager::ingame)
      .field("player_controller_script", &UiManager::player_controller_script)
      .field("font", &UiManager::font)
      .field("total_coin_in_level", &UiManager::total_coin_in_level)
      .handler("btn_play", &UiManager::btn_play)
      .handler("_vibrate", &UiManager::_vibrate)
      .handler("show_lose", &UiManager::show_lose)
      .handler("show_win", &UiManager::show_win);
}

void UiManager::on_create() { instance = this; }

void UiManager::on_start() {
  player_controller_script = world().find_by_type<PlayerController>();
  // Read before any win of this scene raises the stored bonus: the panel and the spin pay this.
  if (GameManager::instance) total_coin_in_level = GameManager::instance->getcoin_each_level();
}

void UiManager::btn_play() {
  _vibrate();
  if (eng::GameObject* screen = ingame.get()) screen->set_active(false);
  if (PlayerController* player = player_controller_script.get()) {
    player->game_run = true;
    player->change_animation("run");
  }
}

void UiManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void UiManager::_vibrate() {
  if (!GameManager::instance || GameManager::instance->get_vibration() != 1) return;
  if (auto* haptics = services().get<eng::Haptics>()) haptics->pulse(eng::HapticKind::heavy_impact);
}

void UiManager::increase_money(int nbr) {
  if (auto* gm = GameManager::instance) gm->setcoin(eng::sat_add(gm->getcoin(), nbr));
}

void UiManager::animate_coin_game() { log().info("animate_coin_game"); }

void UiManager::show_lose() {
  ending_ = Ending::lose;
  endings_shown_ = eng::sat_add(endings_shown_, 1);
  log().info("show_lose");
}

void UiManager::show_win() {
  ending_ = Ending::win;
  endings_shown_ = eng::sat_add(endings_shown_, 1);
  log().info("show_win");
}

}  // namespace crewgun
