// CollectableStickman: a stickman lying on the track (placed, spilled by a block, or thrown by
// the escaping giant) that joins the crew when the player's collider (tag "Player") touches it:
// one vibration, "stickman", one stickman added, the object destroyed at the end of the frame
// and its name logged. `is_active` makes the pick-up happen once, also when the player's
// collider meets it twice in one frame.
// Depends on: PlayerController (on the parent of the touching collider), UiManager::instance
// (_vibrate), SoundManager::instance (Play).
// Traps: a stickman still inside a whole numbered block is not picked up (the block's own
// collider stands in the way); the giant's carried stickmen start hidden and kinematic.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {
class Registry;
class RigidBody;
}  // namespace eng

namespace crewgun {

class CollectableStickman : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  bool is_active = false;           ///< can still be picked up; set at creation
  eng::Ref<eng::RigidBody> rb;      ///< its body, taken at creation
  float force = 0.0f;               ///< strength of the throw impulse
  float pos_x_min_max = 0.0f;       ///< bound of the sideways part of the throw

  /// Released by the giant: shown, detached, loose, thrown forward with a random sideways part.
  void instantiate_from_giant();

 protected:
  void on_create() override;
  void on_trigger_enter(eng::Component& other) override;
};

/// Whether the object still sits inside a whole numbered block (its spill not yet released).
[[nodiscard]] bool inside_whole_block(const eng::GameObject& o);

}  // namespace crewgun
