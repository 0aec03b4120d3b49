// FinishLevel: the finish line. The first time the player's collider (tag "Player") enters its
// trigger volume it switches the player into finish mode (`is_finish`): the player keeps
// running and shooting, and the next whole obstacle it touches ends the run as a win.
// Depends on: PlayerController (on the parent of the touching collider, else the instance).
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class FinishLevel : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  bool active = false;  ///< the line has been crossed

 protected:
  void on_trigger_enter(eng::Component& other) override;
};

}  // namespace crewgun
