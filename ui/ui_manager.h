// UiManager: the game screen's controller. Publishes itself as `instance` at creation (each
// game scene's own; the last created wins) and carries the haptic pulse the whole game calls.
// Play hides the pre-run screen (`ingame`) and starts the run. The other screen operations
// (upgrades, retry, panels, the coin counter) come with the main screen.
// Depends on: GameManager::instance (vibration setting, coins), the engine's Haptics service.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {
class Registry;
}

namespace crewgun {

class PlayerController;

class UiManager : public eng::Component {
 public:
  static UiManager* instance;
  static void reflect(eng::Registry& registry);

  eng::ObjectRef ingame;                           ///< the pre-run screen; hidden when the run starts
  eng::Ref<PlayerController> player_controller_script;  ///< the scene's player, found before the first frame
  eng::AssetRef font;                              ///< the screen's font, lent to the high-score marker
  int total_coin_in_level = 0;  ///< the level's completion bonus as it was when the level began (coins)

  /// The play control: vibrate, hide `ingame`, start the run, the runner runs.
  void btn_play();

  /// One heavy-impact haptic pulse (a plain vibration on devices without a haptic engine) if the
  /// stored vibration setting is 1; any other value gives nothing. Read on every call.
  void _vibrate();
  /// Adds `nbr` coins (any integer) to the stored total, at once.
  void increase_money(int nbr);
  /// A coin icon flies from the play field to the coin counter. For now: writes the log line
  /// "animate_coin_game".
  void animate_coin_game();
  /// The run was lost. For now: writes the log line "show_lose".
  void show_lose();
  /// The run was won. For now: writes the log line "show_win".
  void show_win();

  /// Which end of the run this screen has shown: none until show_win or show_lose runs, then the
  /// last of them; `endings_shown` counts both (each is meant to run once per run).
  enum class Ending { none, win, lose };
  Ending ending() const { return ending_; }
  int endings_shown() const { return endings_shown_; }

 protected:
  void on_create() override;
  void on_start() override;
  void on_destroy() override;

 private:
  Ending ending_ = Ending::none;
  int endings_shown_ = 0;
};

}  // namespace crewgun
