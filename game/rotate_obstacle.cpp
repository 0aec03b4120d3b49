/*
 * Adds a small turn to the object each frame, scaled by the frame time so that the speed does not
 * depend on the frame rate.
 */
#include "game/rotate_obstacle.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

#include <glm/gtc/quaternion.hpp>

namespace crewgun {

void RotateObstacle::reflect(eng::Registry& registry) {
  registry.component<RotateObstacle>("RotateObstacle").field("speed_rotate", &RotateObstacle::speed_rotate);
}

void RotateObstacle::on_update() {
  const float degrees = speed_rotate * time().delta;
  eng::Transform& t = transform();
  // Multiplying on the right turns about the object's own y axis, even when it is tilted.
  // Normalizing keeps rounding errors from building up over many frames.
  t.local_rotation = glm::normalize(t.local_rotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

}  // namespace crewgun
