// MuzzleFlash: the burst at the gun's muzzle on each shot. One per runner, a child of the
// player's object so that it runs and steers with the gun: flash_at() places it at the muzzle
// and shows its look (child 0) for `time_max` seconds, shrinking from its full size, turned a
// quarter of a right angle further round the line of fire at each shot (no random draw, so a
// run's random sequence is the same with or without it). A flash cut short by the next shot
// starts again.
// Traps: the look must start hidden; the object itself stays active.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

namespace eng {
class Registry;
}

namespace crewgun {

class MuzzleFlash : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float time_max = 0.06f;  ///< seconds a flash shows

  /// Shows the flash at a world position.
  void flash_at(const glm::vec3& position);
  /// Seconds into the current flash; negative when none shows.
  float age() const { return age_; }

 protected:
  void on_update() override;

 private:
  void pose();
  float age_ = -1.0f;
  int shots_ = 0;
};

}  // namespace crewgun
