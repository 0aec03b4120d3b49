#include "ui/shop_guns.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tweens.h"

#include <glm/gtc/quaternion.hpp>

namespace crewgun {

void ShopGuns::reflect(eng::Registry& registry) {
  registry.component<ShopGuns>("ShopGuns")
      .field("speed_rotate", &ShopGuns::speed_rotate)
      .field("origin_pos", &ShopGuns::origin_pos);
}

// Creation comes before the first enable, so the drop has not moved the model yet.
void ShopGuns::on_create() { origin_pos = transform().local_position; }

void ShopGuns::on_enable() {
  eng::Tweens* tweens = eng::Tweens::of(world());
  if (!tweens) return;
  tweens->local_move_y(object(), transform().local_position.y - drop_height, drop_seconds).ease(eng::Ease::out_back);
}

void ShopGuns::on_disable() {
  // A drop still running would carry on from here and land the next one 2 units too low.
  if (eng::Tweens* tweens = eng::Tweens::of(world())) tweens->kill(object().id());
  transform().local_position = origin_pos;
}

void ShopGuns::on_update() {
  const float degrees = speed_rotate * time().delta;
  eng::Transform& t = transform();
  t.local_rotation = glm::normalize(t.local_rotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace crewgun
