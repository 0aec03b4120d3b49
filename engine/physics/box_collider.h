// BoxCollider: an oriented box, `size` along the object's local axes, scaled by its world scale.
#pragma once

#include "engine/physics/collider.h"

namespace eng {

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Shape::box) {}

  glm::vec3 size{1.0f};  ///< full edge lengths along local x, y, z, local units
};

}  // namespace eng
