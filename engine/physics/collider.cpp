/*
 * Joins a collider to its world's Physics service while enabled, and finds the body carrying it.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"

namespace eng {

void Collider::on_enable() {
  physics_ = services().get<Physics>();
  // Bounds out of range make add() disable this collider before it returns, so physics_ is set
  // first.
  if (physics_) physics_->add(*this);
}

void Collider::on_disable() {
  if (physics_) physics_->remove(*this);
  physics_ = nullptr;
}

RigidBody* Collider::attached_body() const {
  for (const GameObject* o = &object(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* b = dynamic_cast<RigidBody*>(c.get()); b && b->is_live()) return b;
  return nullptr;
}

}  // namespace eng
