/*
 * Runs the player each frame: with a run in progress it first fires, then moves and steers.
 * Start-up builds the rack, fills gun_list, finds the fire point and then adds the stored crew one
 * by one, so the same growth rules that apply in play choose the starting gun. Shooting and crew
 * changes share the crew count, the gun index, the bullet pool index and the fire point; move_crew
 * changes the last three together.
 */
#include "game/player_controller.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/number_text.h"
#include "engine/core/saturate.h"
#include "engine/core/time.h"
#include "engine/device/device.h"
#include "engine/gui/label.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/animator.h"
#include "game/bullet.h"
#include "game/bullets_controller.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/muzzle_flash.h"
#include "ui/feedback.h"

#include <algorithm>
#include <string>

namespace crewgun {

PlayerController* PlayerController::instance = nullptr;

void PlayerController::reflect(eng::Registry& registry) {
  registry.component<PlayerController>("PlayerController")
      .field("txt", &PlayerController::txt)
      .field("speed_player", &PlayerController::speed_player)
      .field("horizontal_speed", &PlayerController::horizontal_speed)
      .field("min_x", &PlayerController::min_x)
      .field("max_x", &PlayerController::max_x)
      .field("presspos", &PlayerController::presspos)
      .field("actualpos", &PlayerController::actualpos)
      .field("character_skin", &PlayerController::character_skin)
      .field("count_stickman", &PlayerController::count_stickman)
      .field("gun_list", &PlayerController::gun_list)
      .field("current_gun_index", &PlayerController::current_gun_index)
      .field("actual_fire_point", &PlayerController::actual_fire_point)
      .field("rack_pref", &PlayerController::rack_pref)
      .field("breakable_layer", &PlayerController::breakable_layer, eng::LayerField::mask)
      .field("distance_ray", &PlayerController::distance_ray)
      .field("time_between_shoot", &PlayerController::time_between_shoot)
      .field("timer", &PlayerController::timer)
      .field("list_bullets_type", &PlayerController::list_bullets_type)
      .field("current_bullet_index", &PlayerController::current_bullet_index)
      .field("game_run", &PlayerController::game_run)
      .field("is_finish", &PlayerController::is_finish)
      .field("current_anim", &PlayerController::current_anim)
      .handler("increase_stickman_gun", &PlayerController::increase_stickman_gun)
      .handler("decrease_stickman_gun", &PlayerController::decrease_stickman_gun)
      .handler("change_animation", &PlayerController::change_animation)
      .handler("final_lose", &PlayerController::final_lose)
      .handler("increase_speed_horizontal", &PlayerController::increase_speed_horizontal)
      .handler("retrygame", &PlayerController::retrygame);
}

// ---------------------------------------------------------------- lifecycle

void PlayerController::on_create() {
  // Set in code, so whatever these two fields held before creation does not survive.
  horizontal_speed = 1.3f;
  count_stickman = 1;
  instance = this;
  object().reserve_children(64);  // the finish rows' coin stacks come to the player mid-run
}

void PlayerController::on_destroy() {
  // A newer controller may already have taken over `instance`; clearing it regardless would leave
  // that one unreachable.
  if (instance == this) instance = nullptr;
}

void PlayerController::on_start() {
  auto* content = services().get<eng::Content>();
  eng::GameObject* rack = content ? content->instantiate(rack_pref, world(), &object()) : nullptr;
  // At least 14 slots, so the loop below can write every index; a longer list keeps its extra
  // entries.
  gun_list.resize(std::max<std::size_t>(gun_list.size(), gun_count));
  int found = 0;
  for (int i = 0; i < gun_count; ++i) {
    eng::GameObject* child = rack && std::size_t(i) < rack->child_count() ? rack->child(std::size_t(i)) : nullptr;
    GunController* g = child ? child->get<GunController>() : nullptr;
    gun_list[std::size_t(i)] = g;
    if (g) ++found;
  }
  if (found < gun_count)
    log().error("PlayerController: rack template \"" + rack_pref.path + "\" gives " + std::to_string(found) +
                " guns of " + std::to_string(gun_count) + "; the crew never moves to a missing one");
  std::vector<MuzzleFlash*> flashes;
  object().get_in_children(flashes, true);
  if (!flashes.empty()) muzzle_flash_ = flashes.front();
  // Needs gun_list filled above. stickman_start below relies on it too, both to find the largest
  // capacity and to move the crew up.
  get_current_fire_point();
  timer = time_between_shoot;
  stickman_start();
  if (GameManager::instance) distance_ray = GameManager::instance->get_range();
}

void PlayerController::on_update() {
  if (const auto* input = services().get<eng::Input>()) {
    // One stickman per press, also for two presses within one frame.
    for (int n = input->key_presses(eng::Key::W); n > 0; --n) increase_stickman_gun();
    for (int n = input->key_presses(eng::Key::C); n > 0; --n) decrease_stickman_gun();
  }
  if (!game_run) return;
  // The runner counts as one, so at a count of 1 there is no stickman on a gun to fire it.
  if (count_stickman > 1) shoot();
  move();
}

// ---------------------------------------------------------------- the run

void PlayerController::shoot() {
  eng::GameObject* muzzle = actual_fire_point.get();
  const auto* physics = services().get<eng::Physics>();
  if (!muzzle || !physics) return;
  const glm::vec3 origin = muzzle->transform.position();
  const auto hit = physics->raycast(origin, transform().forward(), float(distance_ray),
                                    static_cast<std::uint32_t>(breakable_layer));
  if (!hit) {
    // Losing the target refills the timer, so the next one to come into range is shot at without a
    // wait.
    timer = time_between_shoot;
    return;
  }
  // With 0.1 s between shots and 0.04 s frames, the timer reads 0.04, 0.08 and 0.12 after the
  // three frames that follow a shot, and the fourth frame fires.
  if (timer < time_between_shoot) {
    timer += time().delta;
    return;
  }
  Bullets_Controller* pool = current_bullet_index >= 0 && std::size_t(current_bullet_index) < list_bullets_type.size()
                                 ? list_bullets_type[std::size_t(current_bullet_index)].get()
                                 : nullptr;
  if (Bullet* bullet = pool ? pool->get_bullet() : nullptr) {
    // Written at every shot, before the launch, so the bullet carries the damage of the gun that
    // is current now.
    if (GunController* g = current_gun()) bullet->damage = g->damage;
    bullet->shoot_bullet(origin);
    play_sound("shot");
    if (MuzzleFlash* flash = muzzle_flash_.get()) flash->flash_at(origin);
  }
  // Reset even when no bullet came out, so a missing or empty pool costs a full interval instead
  // of a retry on the next frame.
  timer = 0.0f;
}

void PlayerController::move() {
  eng::Transform& t = transform();
  t.set_position(t.position() + t.rotation() * (glm::vec3(0.0f, 0.0f, 1.0f) * speed_player * time().delta));
  const auto* input = services().get<eng::Input>();
  if (!input) return;
  // A hold first seen here without its press is anchored at the present pointer; measuring from an
  // old presspos would make the player jump sideways.
  if (input->pointer_went_down() || (input->pointer_held() && !steering_)) presspos = input->pointer_position();
  steering_ = input->pointer_held();
  if (steering_) {
    actualpos = input->pointer_position();
    const glm::vec3 p = t.position();
    const auto* device = services().get<eng::Device>();
    const float width = device ? float(device->screen.x) : reference_width;
    // Game time standing still stands the steering still too.
    const float dx = time().delta > 0.0f ? drag_to_world(actualpos.x - presspos.x, width) : 0.0f;
    // Clamping the position while presspos still moves on drops the travel beyond the bounds, so a
    // reversed drag moves the player back at once. presspos also advances while time stands still,
    // so a drag made then is not applied afterwards.
    t.set_position({std::clamp(p.x + dx, min_x, max_x), p.y, p.z});
    presspos = actualpos;
  }
  if (input->pointer_went_up()) presspos = actualpos = glm::vec2(0.0f);
}

// With a gain of 1.3, a 108-pixel drag on a 1080-pixel screen gives 108 / 60 x 1.3 = 2.34 units;
// 54 pixels on a 540-pixel screen scale to 108 first and give the same. The real frame time stays
// out of it, because the drag passed in is already one frame's travel.
float PlayerController::drag_to_world(float dx_px, float screen_width) const {
  const float w = screen_width > 0.0f ? screen_width : reference_width;
  // In this order, at the reference width the result is the pixels x frame time x gain of 60 fps.
  return ((dx_px * (reference_width / w)) * reference_frame) * horizontal_speed;
}

// ---------------------------------------------------------------- the crew

GunController* PlayerController::gun(int k) const {
  if (k < 0 || std::size_t(k) >= gun_list.size()) return nullptr;
  return gun_list[std::size_t(k)].get();
}

float PlayerController::get_percent_from_gun(float per) const {
  const GunController* g = current_gun();
  return g ? float(g->count_active_stickman) * per / 100.0f : 0.0f;
}

void PlayerController::get_current_fire_point() {
  // With no gun at the current index, the previous fire point stays.
  if (GunController* g = current_gun()) actual_fire_point = g->fire_point;
}

void PlayerController::stickman_start() {
  vibrate_and_play("stickman");
  int n = GameManager::instance ? GameManager::instance->get_count_stickman() : 1;
  if (n < 2) return;
  // Once the crew outnumbers the biggest gun, more stickmen change nothing that shows, only the
  // count: the stored crew is clamped there (not rewritten), so a damaged value cannot stall the
  // level's start.
  int most = 0;
  for (int k = 0; k < gun_count; ++k)
    if (const GunController* g = gun(k)) most = std::max(most, g->capacity());
  // If the rack gave no guns, `most` is 0 and the loop adds nobody.
  n = std::min(n, most);
  for (int i = 0; i < n; ++i) increase_stickman_gun();
}

void PlayerController::increase_stickman_gun() {
  count_stickman = eng::sat_add(count_stickman, 1);
  const int c = count_stickman;
  const int k = current_gun_index;
  // The last gun has no next gun to move up to: its crew keeps counting while it stays full.
  GunController* next = k + 1 < gun_count ? gun(k + 1) : nullptr;
  GunController* here = gun(k);
  // The test is equality, and a growing count passes each value once: if skin k + 1 is not owned
  // when the crew reaches that capacity, the crew stays on this gun until it has shrunk below that
  // number and grown back.
  if (here && next && c == next->capacity() && GameManager::instance && GameManager::instance->getskin(k + 1) == 1) {
    move_crew(*here, k + 1);
    // Must follow the move, or the call at the end would act on the gun just hidden.
    here = next;
  }
  if (!here) return;
  // The first stickman on an empty gun takes the place of the lone runner, whose character is
  // hidden.
  if (here->count_active_stickman == 0)
    if (eng::GameObject* skin = character_skin.get()) skin->set_active(false);
  here->active_stickman();
}

// The pool index and the fire point must follow the gun index, or shots would leave the old muzzle
// or come from the old gun's pool. Callers check first that gun k exists; otherwise the old crew
// would be hidden with nothing shown in its place.
void PlayerController::move_crew(GunController& from, int k) {
  from.innactivate_all_stickman();
  current_gun_index = k;
  current_bullet_index = current_gun_index;
  get_current_fire_point();
  if (GunController* to = gun(k)) to->activate_all_stickman();
}

void PlayerController::decrease_stickman_gun() {
  const int c = count_stickman;
  count_stickman = eng::sat_sub(c, 1);
  const int k = current_gun_index;
  GunController* here = gun(k);
  GunController* prev = k > 0 ? gun(k - 1) : nullptr;
  // `c` is the count before the removal, so the crew moves down when it exactly fills the smaller
  // gun. With capacities 3 and 6, a growing crew moves up at 6, but a shrinking one keeps the
  // bigger gun at 5 and 4 and moves down on reaching 3, so single gains and losses in between do
  // not switch guns back and forth.
  if (here && prev && c == eng::sat_add(prev->capacity(), 1)) {
    move_crew(*here, k - 1);
    return;
  }
  if (here) here->inactive_stickman();
}

// ---------------------------------------------------------------- the runner and debug controls

void PlayerController::change_animation(std::string anim_name) {
  // A repeated request never reaches the animator. As current_anim starts as "idle", a first
  // request for "idle" does nothing either.
  if (anim_name == current_anim) return;
  current_anim = std::move(anim_name);
  eng::GameObject* skin = character_skin.get();
  if (auto* animator = skin ? skin->get<eng::Animator>() : nullptr) animator->play(current_anim);
}

void PlayerController::final_lose() {
  if (GunController* g = current_gun()) g->lose_all_stickman();
  if (eng::GameObject* skin = character_skin.get()) {
    // Growing the crew hid the character, so it has to be shown again before it dances.
    skin->set_active(true);
    skin->transform.set_local_euler({0.0f, 180.0f, 0.0f});
  }
  change_animation("dance");
}

void PlayerController::increase_speed_horizontal() {
  // The raised gain belongs to this object alone: on_create of the next one sets 1.3 again.
  horizontal_speed += 0.1f;
  if (eng::Label* label = txt.get()) {
    label->set_text(eng::NumberText(horizontal_speed).view());
  }
}

void PlayerController::retrygame() {
  (void)world().scenes().reload_active();  // the game always runs in a scene; a miss is logged
}

}  // namespace crewgun
