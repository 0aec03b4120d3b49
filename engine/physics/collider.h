// Collider: the base of the box, sphere and capsule colliders — the volumes the physics world
// tests for trigger overlaps, ray casts and sphere overlaps.
// A collider takes part while it is live (its object active in the hierarchy, the component
// enabled) and its object is not marked for destruction; it joins the Physics service of its
// World when enabled and leaves it, with every pair it was in, when disabled, hidden or destroyed.
// Its volume follows the object's world transform (scale included), synced before each physics
// step. Queries between steps see each collider as the last step left it, except colliders that
// joined since then, which they sync first; after moving a collider that was already there, call
// Physics::sync_transforms() for a query that must see it at once.
// Trigger enters go to the components of the collider's object, and to those of the rigid body's
// object when the body sits on an ancestor; the hook gets the other side's collider.
// Traps: a collider with no Physics service in its World (a bare test world) does nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace eng {

class Physics;
class RigidBody;

/// A collider in a Physics world; stale once it leaves.
using ColliderHandle = Handle<struct ColliderTag>;

class Collider : public Component {
 public:
  enum class Shape { box, sphere, capsule };

  glm::vec3 center{0.0f};  ///< centre of the volume in the object's local space, local units
  bool is_trigger = false;  ///< reports overlaps instead of being solid

  Shape shape() const { return shape_; }
  /// Its handle in the physics world while it takes part; null otherwise.
  ColliderHandle handle() const { return handle_; }
  /// The rigid body that carries it: the first live RigidBody on its object or, failing that,
  /// on the nearest ancestor; nullptr for a static collider.
  RigidBody* attached_body() const;

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}
  void on_enable() override;
  void on_disable() override;

 private:
  friend class Physics;
  bool out_of_range_logged_ = false;  // said once, however often it is enabled again
  Shape shape_;
  Physics* physics_ = nullptr;  // the world it joined; cleared by Physics when it goes first
  ColliderHandle handle_{};
};

}  // namespace eng
