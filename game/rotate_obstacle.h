// RotateObstacle: turns its object about its own vertical axis, `speed_rotate` degrees per
// second of game time.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class RotateObstacle : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float speed_rotate = 0.0f;  ///< degrees per second

 protected:
  void on_update() override;
};

}  // namespace crewgun
