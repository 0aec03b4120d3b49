// BulletTracer: the glowing streak behind a bullet, so a shot reads as a line at phone size.
// It sits on a child of the bullet and each frame stretches from the bullet back along the way
// the bullet came, up to `max_length` world units: from nothing at the muzzle to its full length
// a few frames out. Being the bullet's child it goes with it: hidden when the bullet is, and
// started again from nothing where the next shot leaves.
// The look is its object's mesh (a capsule, height 2 along its own Y, as built-in meshes are):
// its width is the object's X and Z scale as authored; Y and the placement are set here.
// Traps: the bullet must not be scaled unevenly (the length is divided by its Y scale).
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

namespace eng {
class Registry;
}

namespace crewgun {

class BulletTracer : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float max_length = 2.5f;  ///< world units the streak reaches behind the bullet

  /// World units the streak now reaches behind the bullet.
  float length() const { return length_; }

 protected:
  void on_enable() override;
  void on_update() override;

 private:
  void stretch();
  glm::vec3 origin_{0.0f};  // where the bullet was when this shot began, world
  float length_ = 0.0f;
};

}  // namespace crewgun
