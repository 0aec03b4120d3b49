// FadeWhenPassed: fades its object out of the picture as the player reaches it, so that a gate,
// the finish line's banner or a hazard the camera follows the player through never stands
// between the camera and the crew. Drawing only: it sets `fade` on every MeshRenderer and Label
// (TextMesh) below its object; colliders, triggers and active flags are left alone, so what the
// object does to the player is unchanged.
// The fade follows the gap along the track (world z) from the player to the object: drawn whole
// while the object is `fade_start` metres ahead or more, gone at `fade_end` or less. A run only
// goes forward, so once gone the object stays gone and the component stops looking.
// Depends on: PlayerController::instance (the player's z; without one nothing fades).
// Traps: meant for objects that cross the crew's lane and stand taller than the crew; flat
// things (the ground, floors, the finish line's checkers) should not carry it. What leaves the
// hierarchy while half faded (a coin stack flown to the player) keeps the fade it had.
#pragma once

#include "engine/core/component.h"

namespace eng {
class GameObject;
class Registry;
}  // namespace eng

namespace crewgun {

class FadeWhenPassed : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float fade_start = 1.0f;  ///< m, gap ahead of the player at which the fade begins
  float fade_end = 0.0f;    ///< m, gap at which the object is gone (below fade_start)

  /// The drawn share (1 whole, 0 gone) at a gap of `gap` metres from the player to the object.
  float shown_at(float gap) const;
  /// The share last applied.
  float shown() const { return shown_; }

 protected:
  void on_update() override;

 private:
  void apply(eng::GameObject& o, float fade) const;
  float shown_ = 1.0f;
};

}  // namespace crewgun
