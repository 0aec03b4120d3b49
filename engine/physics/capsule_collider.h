// CapsuleCollider: a capsule along one local axis. `height` is the whole length, caps included;
// a height below twice the radius gives a sphere. The radius is scaled by the larger of the two
// other axes of the world scale, the height by the scale of its own axis.
#pragma once

#include "engine/physics/collider.h"

namespace eng {

class CapsuleCollider final : public Collider {
 public:
  enum class Direction { x, y, z };

  CapsuleCollider() : Collider(Shape::capsule) {}

  float radius = 0.5f;  ///< local units
  float height = 2.0f;  ///< end to end, caps included, local units
  Direction direction = Direction::y;  ///< the local axis the capsule lies along
};

}  // namespace eng
