// GiantEscaping: the escaping giant. It stands on the track with a health number and carries
// `total_stickman` collectable stickmen (created hidden under `stickman_parent` before its first
// frame). The first hit turns its model away and sets it running forward at `speed`; every hit
// vibrates, plays "breakable", takes the bullet's damage (the stored damage upgrade is not
// added), shrinks the model to 1 - 0.5 * hits / health_max and throws one carried stickman out
// from `effect_point`. At 0 health it dies: it stops, plays "die", takes the dead material, its
// label goes and its capsule collider is disabled. Each frame, running or not, it looks 3 units
// ahead at knee height: a hazard or a numbered block there makes it vanish.
// Depends on: UiManager::instance (_vibrate), SoundManager::instance (Play), the Physics service
// (the look-ahead ray), CollectableStickman.
// Traps: the look-ahead takes the nearest collider on the default ray layers; the giant's own
// collider is not met (the ray starts inside it). The label shows a plain integer after a hit.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "game/bullet.h"

#include <string>
#include <vector>

namespace eng {
class Animator;
class MeshRenderer;
class Registry;
class TextMesh;
}  // namespace eng

namespace crewgun {

class CollectableStickman;

class GiantEscaping : public eng::Component, public BulletTarget {
 public:
  static void reflect(eng::Registry& registry);

  int total_stickman = 0;                        ///< collectable stickmen carried
  eng::ObjectRef stickman_parent;                ///< where the carried stickmen are created
  eng::TemplateRef stickman_pref;                ///< the collectable stickman template
  eng::ObjectRef giant;                          ///< the model root: turned, scaled
  eng::Material giant_mat_died;                  ///< look of the dead giant
  eng::Ref<eng::MeshRenderer> giant_skin;        ///< the giant's body mesh
  std::vector<eng::Ref<CollectableStickman>> stickman_list;  ///< carried, not yet thrown
  eng::Ref<eng::TextMesh> healt_text;            ///< shows the health
  int healt = 0;                                 ///< remaining health
  int health_max = 0;                            ///< health at the start of the level
  int cnt_percent = 0;                           ///< hits taken
  float speed = 0.0f;                            ///< running speed, world units per second
  float distance = 0.0f;                         ///< set in the template; unused
  eng::Ref<eng::Animator> anim;                  ///< the giant's animator
  std::string current_animation = "idle";        ///< the state playing
  eng::ObjectRef effect_point;                   ///< where hit effects show and stickmen leave
  bool is_escaping = false;                      ///< running
  bool is_dead = false;                          ///< blocks animation changes (template value)

  /// One hit of `nbr_dec` damage.
  void decrease_count(int nbr_dec);
  /// Random health from nbr to 2 * nbr - 1, shown as count text.
  void set_healt_giant(int nbr);
  void start_escaping();
  void change_animation(std::string nm);
  void throw_collectable_stickman();
  void instantiate_stickman();

  void bullet_hit(int damage) override { decrease_count(damage); }
  eng::GameObject* bullet_effect_point() override { return effect_point.get(); }

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
};

}  // namespace crewgun
