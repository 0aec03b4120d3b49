// GateOperation: a math gate, the pair of panels (GateChild) across the track. It acts once: the
// first panel the player touches applies its operation and takes `material`; the other panel
// stays inert for the rest of the level.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/material.h"

#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class GateChild;

class GateOperation : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  bool active = true;                       ///< the pair has not acted yet
  eng::Material material;                   ///< the "used" look of the panel that acted
  std::vector<eng::Ref<GateChild>> childs;  ///< the two panels
};

}  // namespace crewgun
