/*
 * Handles a stickman's throw and pick-up, and supplies inside_whole_block(), which the coins use
 * too.
 */
#include "game/collectable_stickman.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/rigid_body.h"
#include "game/breakable_obstacle.h"
#include "game/player_controller.h"
#include "game/tags.h"
#include "ui/feedback.h"

namespace crewgun {

void CollectableStickman::reflect(eng::Registry& registry) {
  registry.component<CollectableStickman>("CollectableStickman")
      .field("is_active", &CollectableStickman::is_active)
      .field("rb", &CollectableStickman::rb)
      .field("force", &CollectableStickman::force)
      .field("pos_x_min_max", &CollectableStickman::pos_x_min_max)
      .handler("instantiate_from_giant", &CollectableStickman::instantiate_from_giant);
}

// Looks at the direct parent only. A spilled object has no parent and counts as free, as does one
// in a block at 0 or below.
bool inside_whole_block(const eng::GameObject& o) {
  const eng::GameObject* p = o.parent();
  const BreakableObstacle* block = p ? p->get<BreakableObstacle>() : nullptr;
  return block && block->total_count > 0;
}

void CollectableStickman::on_create() {
  is_active = true;
  rb = object().get<eng::RigidBody>();
}

void CollectableStickman::instantiate_from_giant() {
  object().set_active(true);
  object().set_parent(nullptr, true);
  if (eng::RigidBody* body = rb.get()) {
    // Must precede the impulse, which a kinematic body ignores. With force 10 and pos_x_min_max
    // 0.3 that impulse is -3 to 3 sideways, 12 up and 10 forward.
    body->is_kinematic = false;
    const float r = random().range(-pos_x_min_max, pos_x_min_max);
    body->add_impulse({r * force, 1.2f * force, force});
  }
}

void CollectableStickman::on_trigger_enter(eng::Component& other) {
  if (!is_active || other.object().tag != tags::player || inside_whole_block(object())) return;
  eng::GameObject* owner = other.object().parent();
  PlayerController* player = owner ? owner->get<PlayerController>() : nullptr;
  // Cleared at once, as the object lives on until the end of the frame. Without a PlayerController
  // on the parent the stickman is still used up, but none is added.
  is_active = false;
  vibrate_and_play("stickman");
  if (player) player->increase_stickman_gun();
  world().destroy(object());
  log().info(object().name);
}

}  // namespace crewgun
