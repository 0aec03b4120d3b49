/*
 * Applies impulses to a body's velocity and joins or leaves the Physics service as the component
 * is enabled or disabled.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/physics/physics.h"

#include <cmath>

namespace eng {

namespace {
bool good_mass(float m) { return std::isfinite(m) && m > 0.0f; }
}  // namespace

void RigidBody::add_impulse(const glm::vec3& impulse) {
  if (is_kinematic) return;
  // Mass 2 turns an impulse of (4, 0, 0) into (2, 0, 0) of velocity.
  velocity += impulse / (good_mass(mass) ? mass : 1.0f);
}

void RigidBody::on_enable() {
  if (!good_mass(mass)) log().warn("RigidBody on '" + object().path() + "': mass must be above 0, using 1");
  physics_ = services().get<Physics>();
  if (physics_) physics_->add(*this);
}

void RigidBody::on_disable() {
  if (physics_) physics_->remove(*this);
  // Cleared so that a repeated disable does not remove the body twice.
  physics_ = nullptr;
}

}  // namespace eng
