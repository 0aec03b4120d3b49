// RigidBody: makes its object move under physics and lets its colliders (on the object or on
// descendants without a body of their own) raise trigger enters against static colliders.
// Each fixed step a non-kinematic body integrates: velocity += gravity * dt (when use_gravity),
// then position += velocity * dt, written to its object's world position. Rotation is left to
// the object. A kinematic body does not integrate: it follows whatever moves its transform.
// A non-kinematic body with a solid collider is pushed out of solid colliders that no
// non-kinematic body carries (the track, walls), losing the velocity into them; sliding on them
// slows it by friction. Two non-kinematic bodies pass through each other.
// Traps: impulses and velocities are world-axis vectors; a kinematic body ignores impulses and
// keeps (but does not use) its velocity.
#pragma once

#include "engine/core/component.h"

#include <glm/vec3.hpp>

#include <cstddef>

namespace eng {

class Physics;

class RigidBody final : public Component {
 public:
  glm::vec3 velocity{0.0f};  ///< world units per second
  float mass = 1.0f;         ///< kg; above 0 (a bad value counts as 1)
  bool is_kinematic = false;  ///< moved by its transform only
  bool use_gravity = true;    ///< gravity of the Physics settings acts on it

  /// velocity += impulse / mass, now; ignored by a kinematic body.
  void add_impulse(const glm::vec3& impulse);  ///< kg·units/s, world axes

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class Physics;
  bool out_of_range_logged_ = false;  // said once, however often it is enabled again
  Physics* physics_ = nullptr;  // the world it joined; cleared by Physics when it goes first
  std::size_t slot_ = 0;        // index in the Physics body list
};

}  // namespace eng
