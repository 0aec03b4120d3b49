/*
 * Keeps two toggles in step with the stored settings. Opening reads the store into the looks,
 * while a click computes the new value from the store, shows it and writes it back. The looks hold
 * no state of their own that is read again.
 */
#include "ui/setting_ui.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "ui/feedback.h"

namespace crewgun {

namespace {

/// Shows child 0 (on look) or child 1 (off look) of a toggle.
void show_look(const eng::ObjectRef& toggle, bool on) {
  eng::GameObject* t = toggle.get();
  if (!t) return;
  // Each child is optional; a toggle without one of them still switches the other.
  if (eng::GameObject* off = t->child(1)) off->set_active(!on);
  if (eng::GameObject* on_look = t->child(0)) on_look->set_active(on);
}

/// 1 becomes 0; any other value becomes 1.
int toggled(int v) { return v == 1 ? 0 : 1; }

}  // namespace

void SettingUi::reflect(eng::Registry& registry) {
  registry.component<SettingUi>("SettingUi")
      .field("btn_vibra", &SettingUi::btn_vibra)
      .field("btn_snd", &SettingUi::btn_snd)
      .field("player_controller_script", &SettingUi::player_controller_script)
      .handler("btn_sound", &SettingUi::btn_sound)
      .handler("btn_vibration", &SettingUi::btn_vibration)
      .handler("btn_close", &SettingUi::btn_close)
      .handler("load_details", &SettingUi::load_details);
}

void SettingUi::on_start() {
  player_controller_script = world().find_by_type<PlayerController>();
  load_details();
}

void SettingUi::load_details() {
  // Without the store both toggles keep the looks their content gives them.
  if (!GameManager::instance) return;
  show_look(btn_snd, GameManager::instance->get_sound() != 0);
  show_look(btn_vibra, GameManager::instance->get_vibration() != 0);
}

void SettingUi::btn_sound() {
  vibrate_and_play("button");
  if (!GameManager::instance) return;
  // A stored 1 gives 0, so the off look is shown and 0 is stored; the next click gives 1 and
  // reverses both.
  const int s = toggled(GameManager::instance->get_sound());
  show_look(btn_snd, s == 1);
  GameManager::instance->set_sound(s);
}

void SettingUi::btn_vibration() {
  vibrate_and_play("button");
  if (!GameManager::instance) return;
  // Computed from the store, not from the look on screen, so a changed setting is respected even
  // if load_details() has not run since.
  const int v = toggled(GameManager::instance->get_vibration());
  show_look(btn_vibra, v == 1);
  GameManager::instance->set_vibration(v);
}

// Nothing needs saving here, as each toggle wrote its value when it was clicked.
void SettingUi::btn_close() { object().set_active(false); }

}  // namespace crewgun
