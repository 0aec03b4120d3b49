// BreakableObstacle: a numbered block. Bullets (and exploding barrels) wear its health down by
// their damage plus the stored "damage" upgrade; every hit vibrates, plays "breakable" and shakes
// the visible model (child 0). At 0 or below the block breaks ("crunch"): its capsule collider, its label
// and its model go, and it spills what it holds — its coins (`rb_money`) or else its stickmen
// (`rb_stickman`) are detached, released from kinematic and thrown forward, and the block object
// is destroyed at the end of the frame. A finish block (`in_end`) instead flies its coin stack
// to the player and pays `total_money` when it lands. A block breaks once: hits that land after
// the break (several bullets in one frame) wear the number down but spill and pay nothing.
// The label shows the health as count text (see count_text.h). On level 0 the block draws its
// own health, 1 to 4, before its first frame; on later levels the level loader sets it.
// Depends on: GameManager::instance (getlevel, get_damage), UiManager::instance (_vibrate,
// increase_money), SoundManager::instance (Play), PlayerController::instance (finish flight),
// the Tweens service.
// Traps: the spilled bodies must be kinematic children of the block; a block's collider must be
// a CapsuleCollider on the block object itself.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "game/bullet.h"

#include <vector>

namespace eng {
class Registry;
class RigidBody;
class TextMesh;
}  // namespace eng

namespace crewgun {

class BreakableObstacle : public eng::Component, public BulletTarget {
 public:
  static void reflect(eng::Registry& registry);

  bool has_money = false;              ///< spills its coins when it breaks
  bool has_stickman = false;           ///< spills its stickmen when it breaks (if it has no coins)
  bool in_end = false;                 ///< a finish block
  eng::Ref<eng::TextMesh> txt_count;   ///< shows the health
  int total_count = 0;                 ///< remaining health
  int money_count = 0;                 ///< set in the template; unused
  eng::ObjectRef effect_pos;           ///< where hit effects show
  float force = 0.0f;                  ///< strength of the spill impulse
  std::vector<eng::Ref<eng::RigidBody>> rb_stickman;  ///< stickmen inside, spilled on breaking
  std::vector<eng::Ref<eng::RigidBody>> rb_money;     ///< coins inside, spilled on breaking
  eng::ObjectRef money_finish;         ///< coin stack of a finish block
  int total_money = 0;                 ///< coins a finish block pays
  eng::Sequence sequence;              ///< the finish coin flight (runtime only)
  eng::Ease ease = eng::default_ease;  ///< easing of the finish coin flight

  /// One hit: health -= nbr_dec + the stored damage; breaks at 0 or below.
  void decrease_count(int nbr_dec);
  /// Random health from nbr to 2 * nbr - 1, for the current difficulty.
  void set_healt_breakable(int nbr);
  /// Health of a finish row's block.
  void set_total_count_from_generate_finish(int nbr);
  /// The coin flight of a broken finish block: its stack jumps to the runner character and
  /// shrinks, then pays.
  void collect_money_finish(eng::GameObject& tr, eng::GameObject* character_skin);
  /// The payout at the end of that flight: `total_money` coins, the stack hidden.
  void increase_money_finish();

  void bullet_hit(int damage) override { decrease_count(damage); }
  eng::GameObject* bullet_effect_point() override { return effect_pos.get(); }

 protected:
  void on_start() override;

 private:
  void spill(std::vector<eng::Ref<eng::RigidBody>>& bodies, float spread);
};

}  // namespace crewgun
