// SafeLevel: the safe that may end a level. Before its first frame it moves itself onto the
// "breakable_obstacle" layer with the tag "safe_level" (so the gun aims at it and bullets hit
// it). Every hit vibrates, plays "breakable", takes the bullet's damage plus the stored damage
// upgrade, turns the dial 30° and shakes the body. At 0 or below it opens, once: the label
// goes, the hit volume (a BoxCollider on the safe object) is disabled, and a sequence swings
// the door open (0-0.5 s), flies the money to the runner (0.5-1 s; it logs "collect" on
// landing, the safe pays no coins), then leaps the body away, spinning and shrinking to nothing
// (from 1 s). The object carries an Obstacle too: touched while whole, it ends the run.
// Depends on: GameManager::instance (get_damage), PlayerController::instance (the money's
// flight), UiManager::instance (_vibrate), SoundManager::instance (Play), the Tweens service.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/bullet.h"

namespace eng {
class Registry;
class TextMesh;
}  // namespace eng

namespace crewgun {

class SafeLevel : public eng::Component, public BulletTarget {
 public:
  static void reflect(eng::Registry& registry);

  eng::ObjectRef valve_rotate;          ///< the dial, turned on every hit
  eng::ObjectRef pivot_rotate;          ///< the door hinge, swung open
  eng::ObjectRef money;                 ///< the money inside, flown to the player
  eng::Ref<eng::TextMesh> health_text;  ///< shows the health
  int health = 0;                       ///< remaining health (set in the template)
  eng::ObjectRef effect_point;          ///< where hit effects show
  eng::ObjectRef model;                 ///< the safe's visible body
  eng::Sequence seq;                    ///< the opening sequence (runtime only)

  /// One hit: health -= nbr_dec + the stored damage; opens at 0 or below.
  void decrease_health(int nbr_dec);
  /// The end of the money's flight: the money is hidden, "collect" logged.
  void increase_money_finish();

  void bullet_hit(int damage) override { decrease_health(damage); }
  eng::GameObject* bullet_effect_point() override { return effect_point.get(); }

 protected:
  void on_start() override;

 private:
  void open();
  bool opened_ = false;
};

}  // namespace crewgun
