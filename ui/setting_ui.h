// SettingUi: the settings panel. Two toggles, sound and vibration, each an object whose child 0
// is its look for on and child 1 its look for off (exactly one shown), kept in the progress
// store through GameManager. The panel reads the store once, before its first frame (the first
// time it is shown); afterwards the toggles update their looks themselves.
// A toggle click pulses and plays "button" with the settings as they were, then flips: so
// switching sound off still clicks and switching it on is silent; switching vibration off gives
// one last pulse and switching it on gives none. A toggle maps 1 to 0 and any other value to 1.
// Handlers (button targets): btn_sound, btn_vibration, btn_close, load_details.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {
class Registry;
}

namespace crewgun {

class PlayerController;

class SettingUi : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::ObjectRef btn_vibra;  ///< vibration toggle: child 0 on look, child 1 off look
  eng::ObjectRef btn_snd;    ///< sound toggle, the same two children
  /// The scene's player, found before the first frame. Nothing here uses it.
  eng::Ref<PlayerController> player_controller_script;

  void btn_sound();
  void btn_vibration();
  /// Hides the panel (this component's object).
  void btn_close();
  /// Shows both toggles from the store: a value other than 0 shows the on look.
  void load_details();

 protected:
  void on_start() override;
};

}  // namespace crewgun
