// Stickman: one crew slot of a gun. It only remembers the slot's home placement, which its
// GunController stores at creation and restores after each departure animation.
#pragma once

#include "engine/core/component.h"

#include <glm/vec3.hpp>

namespace eng {
class Registry;
}

namespace crewgun {

class Stickman : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  glm::vec3 rot{0.0f};  ///< home local rotation, Euler degrees
  glm::vec3 pos{0.0f};  ///< home local position
};

}  // namespace crewgun
