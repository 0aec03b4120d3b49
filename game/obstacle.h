// Obstacle: a hazard on the track. The first time the player's collider (tag "Player") enters
// its trigger volume it vibrates, plays "stickman_lost", logs "obstcale", destroys itself if
// `is_breakable`, and stops acting. During a run it then knocks 30 % of the current gun's shown
// stickmen off (rounded toward zero, at least one); past the finish line the touch ends the run
// as a win instead (finish blocks carry an Obstacle too).
// Depends on: PlayerController::instance, UiManager::instance (_vibrate, show_win),
// SoundManager::instance (Play).
// Traps: once the run is over (lost, or already won) a touch only does its vibration, sound, log
// and destruction: a hazard still turning into a stopped player must not turn a loss into a win.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class Obstacle : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  bool active = false;        ///< still acts; set before the first frame, cleared on the first touch
  bool is_breakable = false;  ///< destroyed when the player touches it

 protected:
  void on_start() override;
  void on_trigger_enter(eng::Component& other) override;
};

}  // namespace crewgun
