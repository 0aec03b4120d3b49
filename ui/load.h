// Load: the loader scene's hand-over. Before its first frame it starts loading the game scene
// "levels" in the background with activation held back; once at least 5 s have passed and the
// scene is read (progress 0.9), it lets the game scene in, once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_manager.h"

namespace eng {
class Registry;
}

namespace crewgun {

class Load : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::AsyncLoad load;  ///< the running load of the game scene
  float time = 0.0f;    ///< seconds since the loader started, summed from frame times

  static constexpr float min_seconds = 5.0f;

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace crewgun
