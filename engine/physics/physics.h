// Physics: the World's physics service — fixed steps, trigger enters, ray casts, sphere overlaps.
// Depends on engine/core (World, Layers, Time) and, in its backend only (physics.cpp), on Bullet
// for broadphase, narrowphase and ray tests; motion is integrated here, in plain steps, so trigger
// timing is exact and reproducible.
//
// Each frame, in Phase::physics, it runs as many fixed steps as the scaled time since the last
// frame holds (time scale 0 runs none; a long frame runs at most max_steps_per_frame and drops
// the rest). One step:
//   1. non-kinematic rigid bodies integrate (gravity, velocity) and move their objects;
//   2. every collider takes its object's world pose;
//   3. the pairs that overlap now (one side a trigger, one side carried by a rigid body, the two
//      not on the same body) are found; solid dynamic bodies are pushed out of the solid
//      colliders that no dynamic body carries;
//   4. the pairs that began to overlap since the last step are gathered into a plain array,
//      sorted by the order their colliders joined the world, then delivered to both sides (the
//      earlier joined side first) through World::deliver_trigger.
// A pair enters once per overlap: it enters again only after separating (or after a side left
// the world and came back). A pair is skipped when a hook earlier in the batch took one of its
// sides out of the world (disabled, hidden) or marked it for destruction; within a pair, the
// second side hears only if the first side's hooks left it in.
//
//   auto hit = physics.raycast(muzzle, forward, 20.0f, breakable_mask);
//   if (hit && hit->collider->object().tag == breakable_tag) ...
//
// Traps: results hold raw Collider pointers, valid until the end of the frame (objects are freed
// there); keep ColliderHandle or ObjectId beyond that. Queries allocate nothing once the
// caller's vector has its capacity. Main thread only.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

class Registry;
class RigidBody;
class World;

struct PhysicsSettings {
  double fixed_step = 1.0 / 60.0;          ///< seconds of scaled time per step
  int max_steps_per_frame = 8;             ///< a longer frame drops the rest of its time
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};   ///< units per second squared
};

struct RaycastHit {
  Collider* collider = nullptr;  ///< valid until the end of the frame
  ColliderHandle handle;
  ObjectId object;               ///< the collider's object
  glm::vec3 point{0.0f};         ///< world position where the ray enters the collider
  glm::vec3 normal{0.0f};        ///< surface normal there, unit
  float distance = 0.0f;         ///< from the origin, world units
};

class Physics {
 public:
  static constexpr std::uint32_t all_layers = 0xFFFFFFFFu;
  /// Every layer but "Ignore Raycast".
  static constexpr std::uint32_t default_raycast_layers = ~(1u << Layers::ignore_raycast);
  /// World units: every collider's world bounds, and every body's position, lie within
  /// ±max_extent on each axis. One that does not (or is not finite) is disabled and logged once.
  static constexpr float max_extent = 1.0e6f;

  /// Publishes itself in world.services() and adds its Phase::physics hook. Destroy it after
  /// the World's objects are gone, or step the World no more once it is destroyed.
  explicit Physics(World& world, const PhysicsSettings& settings = {});
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  /// Nearest collider (triggers included) on `layer_mask` that the ray enters within
  /// `max_distance` of `origin`; a collider the ray starts inside is not hit. `direction` need
  /// not be unit; a zero direction or a negative length hits nothing.
  std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float max_distance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layer_mask = default_raycast_layers) const;

  /// Fills `out` (cleared first) with every collider on `layer_mask` (triggers included) that
  /// overlaps the sphere, in the order they joined the world; returns how many.
  std::size_t overlap_sphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                             std::uint32_t layer_mask = all_layers) const;

  /// Brings every collider to its object's current world pose now (steps do it themselves).
  void sync_transforms();

  /// One fixed step of `dt` seconds, as the frame hook runs it; for tests and benchmarks.
  void step(double dt);

  /// The collider of a handle, or nullptr once it left the world.
  Collider* collider(ColliderHandle h) const;
  std::size_t collider_count() const;
  std::size_t body_count() const;
  /// Fixed steps run so far.
  std::uint64_t step_count() const;
  const PhysicsSettings& settings() const { return settings_; }

 private:
  friend class Collider;
  friend class RigidBody;
  struct Impl;

  void add(Collider& c);
  void remove(Collider& c);
  void add(RigidBody& b);
  void remove(RigidBody& b);
  void frame();

  World& world_;
  PhysicsSettings settings_;
  std::unique_ptr<Impl> impl_;
};

/// Registers BoxCollider, SphereCollider, CapsuleCollider and RigidBody with their fields.
void register_physics_types(Registry& registry);

}  // namespace eng
