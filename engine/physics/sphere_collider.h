// SphereCollider: a sphere whose radius is scaled by the largest axis of its world scale.
#pragma once

#include "engine/physics/collider.h"

namespace eng {

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Shape::sphere) {}

  float radius = 0.5f;  ///< local units
};

}  // namespace eng
