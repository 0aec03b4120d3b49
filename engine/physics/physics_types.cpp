/*
 * Describes the three collider shapes and the rigid body to a Registry, binding each text field
 * name to a member pointer. What is not listed here has no name in the registry, such as the
 * body's physics_ and slot_, which Physics manages while the game runs.
 */
#include "engine/content/registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace eng {

void register_physics_types(Registry& registry) {
  // Inherited fields name their type: a base member pointer does not deduce as the derived one.
  // Centres and sizes are checked against the world range on reading.
  registry.component<BoxCollider>("BoxCollider")
      .field<glm::vec3>("center", &BoxCollider::center, WorldMeasure::position)
      .field("size", &BoxCollider::size, WorldMeasure::extent)
      .field<bool>("is_trigger", &BoxCollider::is_trigger);
  registry.component<SphereCollider>("SphereCollider")
      .field<glm::vec3>("center", &SphereCollider::center, WorldMeasure::position)
      .field("radius", &SphereCollider::radius, WorldMeasure::extent)
      .field<bool>("is_trigger", &SphereCollider::is_trigger);
  // The direction table maps the words x, y and z to enum values, so a new Direction value needs
  // its own word here.
  registry.component<CapsuleCollider>("CapsuleCollider")
      .field<glm::vec3>("center", &CapsuleCollider::center, WorldMeasure::position)
      .field("radius", &CapsuleCollider::radius, WorldMeasure::extent)
      .field("height", &CapsuleCollider::height, WorldMeasure::extent)
      .field("direction", &CapsuleCollider::direction,
             {{"x", CapsuleCollider::Direction::x},
              {"y", CapsuleCollider::Direction::y},
              {"z", CapsuleCollider::Direction::z}})
      .field<bool>("is_trigger", &CapsuleCollider::is_trigger);
  // Unlike the colliders' centres and sizes, velocity and mass are given no WorldMeasure, because
  // neither is a position or a length.
  registry.component<RigidBody>("RigidBody")
      .field("velocity", &RigidBody::velocity)
      .field("mass", &RigidBody::mass)
      .field("is_kinematic", &RigidBody::is_kinematic)
      .field("use_gravity", &RigidBody::use_gravity);
}

}  // namespace eng
