// UiManager: the game screen's controller. Publishes itself as `instance` at creation (each
// game scene's own; the last created wins) and carries the haptic pulse the whole game calls.
// The screen operations (upgrades, play, retry, panels, coins) come with the main screen.
// Depends on: GameManager::instance (vibration setting, coins), the engine's Haptics service.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class UiManager : public eng::Component {
 public:
  static UiManager* instance;
  static void reflect(eng::Registry& registry);

  /// One heavy-impact haptic pulse (a plain vibration on devices without a haptic engine) if the
  /// stored vibration setting is 1; any other value gives nothing. Read on every call.
  void _vibrate();
  /// Adds `nbr` coins (any integer) to the stored total, at once.
  void increase_money(int nbr);
  /// The run was lost. For now: writes the log line "show_lose".
  void show_lose();
  /// The run was won. For now: writes the log line "show_win".
  void show_win();

 protected:
  void on_create() override;
  void on_destroy() override;
};

}  // namespace crewgun
