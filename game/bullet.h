// Bullet: a pooled shot. shoot_bullet() places it, shows it and sends it along world +Z at
// `rb_force`; it flies until its timer reaches `time_max` (0.4 s) or it touches a target, and
// then reset_bullet() stops it, hides it and gives it back to its pool.
// Contacts are decided by the tag of what the bullet touched, in this order:
//   "Obstacle"           the bullet stops, nothing else
//   "BreakableObstacle"  the target takes the damage, a debris effect shows at its effect point
//   "barell"             the target takes the damage, no effect
//   "giant"              the target takes the damage, a blood effect shows at its effect point
//   "safe_level"         the target takes the damage, a debris effect shows at its effect point
// any other tag, or a bullet not in flight: nothing, the bullet flies on.
// The damage goes to the touched object's BulletTarget; an object with such a tag but without a
// BulletTarget only stops the bullet.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

namespace eng {
class Registry;
class RigidBody;
}  // namespace eng

namespace crewgun {

class Bullets_Controller;

/// A track object that bullets wear down (numbered blocks, barrels, the giant, the safe).
class BulletTarget {
 public:
  virtual ~BulletTarget() = default;
  /// One hit with the bullet's own damage (decrease_count, or decrease_health for the safe).
  virtual void bullet_hit(int damage) = 0;
  /// Where the hit effect shows (the target's effect point); nullptr: no effect.
  virtual eng::GameObject* bullet_effect_point() = 0;
};

class Bullet : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  int damage = 0;                  ///< damage of this shot, copied from the gun before each shot
  eng::Ref<eng::RigidBody> rb;     ///< the bullet's own body, set by the pool
  bool active = false;             ///< in flight
  eng::Ref<Bullets_Controller> bullet_controller_script;  ///< the owning pool
  float rb_force = 0.0f;           ///< flight speed, world units per second
  float time_max = 0.4f;           ///< lifetime of a shot, seconds (0.4 from the first frame on)
  float timer = 0.0f;              ///< seconds flown in the current shot

  /// Fires the bullet from a world position.
  void shoot_bullet(const glm::vec3& position);
  /// Ends the flight and returns the bullet to its pool.
  void reset_bullet();

 protected:
  void on_start() override;
  void on_update() override;
  void on_trigger_enter(eng::Component& other) override;
};

}  // namespace crewgun
