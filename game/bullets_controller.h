// Bullets_Controller: one pool of bullets. Before its first frame it makes `total_bullets`
// bullets from `bullet_pref` as its own children and lends them out afterwards; no bullet is
// made or destroyed later. The player holds one pool per gun.
// Traps: the bullet template must start hidden (the pool does not hide what it makes), and a
// bullet stays in `list_bullets` after get_bullet() until it is actually fired.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class Bullet;

class Bullets_Controller : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  int total_bullets = 0;               ///< bullets the pool makes, 0 to max_pool_size
  eng::TemplateRef bullet_pref;        ///< carries a Bullet and a rigid body
  std::vector<eng::Ref<Bullet>> list_bullets;  ///< free bullets, in the order they became free

  /// The first free bullet, left in the list; nullptr when none is free.
  Bullet* get_bullet();

 protected:
  void on_start() override;
};

}  // namespace crewgun
