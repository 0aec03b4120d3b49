#include "ui/ui_manager.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/core/services.h"
#include "engine/haptics/haptics.h"
#include "game/game_manager.h"

namespace crewgun {

UiManager* UiManager::instance = nullptr;

void UiManager::reflect(eng::Registry& registry) {
  registry.component<UiManager>("UiManager")
      .handler("_vibrate", &UiManager::_vibrate)
      .handler("show_lose", &UiManager::show_lose)
      .handler("show_win", &UiManager::show_win);
}

void UiManager::on_create() { instance = this; }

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

void UiManager::show_lose() { log().info("show_lose"); }

void UiManager::show_win() { log().info("show_win"); }

}  // namespace crewgun
