// BarellExplosive: an explosive barrel. Hits wear its health down like a block's (the bullet's
// damage plus the stored "damage" upgrade; vibration and "breakable", no shake). At 0 or below
// it explodes: every numbered block whose collider lies within `radius` on the `breakable_layer`
// layers takes a hit of its own health, which always breaks it; other barrels, the giant and the
// safe are not affected. Then the explosion plays ("crunch") and the barrel's collider, label and model
// (child 0) go. The label always shows a plain integer, also above 1000.
// Depends on: GameManager::instance (get_damage), UiManager::instance (_vibrate),
// SoundManager::instance (Play), the Physics service (the sphere overlap).
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "game/bullet.h"

#include <vector>

namespace eng {
class Collider;
class ParticleEffect;
class Registry;
class TextMesh;
}  // namespace eng

namespace crewgun {

class BarellExplosive : public eng::Component, public BulletTarget {
 public:
  static void reflect(eng::Registry& registry);

  int breakable_layer = 0;                    ///< layers the explosion searches, bit i = layer i
  float radius = 0.0f;                        ///< explosion radius, world units
  eng::Ref<eng::TextMesh> txt_count;          ///< shows the health
  int total_count = 0;                        ///< remaining health
  eng::Ref<eng::ParticleEffect> effect_explosion;  ///< played when the barrel breaks

  /// One hit: health -= nbr_dec + the stored damage; explodes at 0 or below.
  void decrease_count(int nbr_dec);
  /// Random health from nbr to 2 * nbr - 1, for the current difficulty.
  void set_healt_barell(int nbr);

  void bullet_hit(int damage) override { decrease_count(damage); }
  eng::GameObject* bullet_effect_point() override { return nullptr; }

 protected:
  void on_start() override;

 private:
  void explode();
  std::vector<eng::Collider*> found_;  // reused by explode()
};

}  // namespace crewgun
