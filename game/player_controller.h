// PlayerController: the player of the game scene. While a run is in progress it moves forward,
// steers sideways by the pointer's travel since the previous frame, and fires pooled bullets
// from the current gun ("shot") at a fixed cadence whenever its aiming ray meets a breakable layer. It
// keeps the logical crew size (`count_stickman`) and moves the crew up and down its rack of 14
// guns as the crew grows and shrinks; gun k + 1 is reached only when the crew fills it exactly
// and skin k + 1 is owned; on the last gun the crew keeps counting while the gun stays full.
// The stored crew it starts with is clamped to the biggest gun's capacity, past which more
// stickmen would show nothing more.
// Firing: the first shot leaves in the frame a target comes into range; then, with the target
// held in range at a steady frame time dt, one every ceil(time_between_shoot / dt) + 1 frames
// (the firing frame adds no time and the remainder is not carried over).
// Published as `instance` at creation. Depends on GameManager (skins, crew, range),
// GunController, Bullets_Controller, UiManager (_vibrate), SoundManager (Play).
// Steering: a drag across the whole screen's width moves the player by the same world distance
// on every screen and at every frame rate; `horizontal_speed` is the gain as felt at 60 fps on a
// 1080-pixel-wide screen. A run that starts while the pointer is held steers from where the
// pointer is then.
// Developer keys: W adds one stickman, C removes one.
// Traps: the rack template must give 14 children with a GunController each (fewer is logged as a
// template error, and the missing guns are never used); `list_bullets_type` needs a pool for
// every gun the crew can reach (a missing pool skips the shot).
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Label;
class Registry;
}  // namespace eng

namespace crewgun {

class GunController;
class Bullets_Controller;
class MuzzleFlash;

class PlayerController : public eng::Component {
 public:
  static PlayerController* instance;
  static void reflect(eng::Registry& registry);

  static constexpr int gun_count = 14;

  eng::Ref<eng::Label> txt;           ///< text label showing horizontal_speed
  float speed_player = 0.0f;          ///< forward speed, world units per second
  float horizontal_speed = 1.3f;      ///< steering gain (1.3 at creation), see drag_to_world
  static constexpr float reference_width = 1080.0f;       ///< screen width, px, the gain is set for
  static constexpr float reference_frame = 1.0f / 60.0f;  ///< frame time, s, the gain is set for
  float min_x = 0.0f, max_x = 0.0f;   ///< bounds of the world x position
  glm::vec2 presspos{0.0f};           ///< pointer at the press, then at the previous held frame, px
  glm::vec2 actualpos{0.0f};          ///< pointer in the current held frame, px
  eng::ObjectRef character_skin;      ///< the runner character (direct child, with an Animator)
  int count_stickman = 1;             ///< logical crew size, the runner included
  std::vector<eng::Ref<GunController>> gun_list;  ///< the 14 guns, 0 the smallest
  int current_gun_index = 0;
  eng::ObjectRef actual_fire_point;   ///< muzzle of the current gun
  eng::TemplateRef rack_pref;         ///< the rack: children 0-13 each carry a GunController
  int breakable_layer = 0;            ///< layers the aiming ray can hit, bit i = layer i
  int distance_ray = 0;               ///< aiming ray length, world units (stored "range")
  float time_between_shoot = 0.0f;    ///< seconds between shots
  float timer = 0.0f;                 ///< seconds accumulated towards the next shot
  std::vector<eng::Ref<Bullets_Controller>> list_bullets_type;  ///< one pool per gun
  int current_bullet_index = 0;       ///< always equals current_gun_index
  bool game_run = false;              ///< a run is in progress
  bool is_finish = false;             ///< finish line crossed, or the run lost
  std::string current_anim = "idle";  ///< animation state playing on character_skin

  void increase_stickman_gun();
  void decrease_stickman_gun();
  /// The current gun's count_active_stickman x per / 100.
  float get_percent_from_gun(float per) const;
  void change_animation(std::string anim_name);
  /// The end pose of a won run.
  void final_lose();
  void get_current_fire_point();
  void stickman_start();
  void increase_speed_horizontal();
  void retrygame();

  /// World x a horizontal drag of `dx_px` moves the player by on a `screen_width`-pixel-wide
  /// screen (a width of 0 or less counts as the reference width).
  float drag_to_world(float dx_px, float screen_width) const;

  /// The gun at index k, or nullptr when the rack has none there.
  GunController* gun(int k) const;
  GunController* current_gun() const { return gun(current_gun_index); }

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_destroy() override;

 private:
  bool steering_ = false;  // presspos holds the pointer of the previous held frame
  eng::Ref<MuzzleFlash> muzzle_flash_;  // the flash under the player's object, if it has one
  void shoot();
  void move();
  /// Hides the crew of `from` and shows it whole on gun k, which becomes current.
  void move_crew(GunController& from, int k);
};

}  // namespace crewgun
