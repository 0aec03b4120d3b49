/*
 * Animates the crew slots and keeps the count that decides which slot moves next. The public
 * operations choose slot indices and pass them to animate_stickman_activate or
 * animate_stickman_innactive, which both finish the slot's running tween before starting a new
 * one. A departure ends in reset_innactive_stickman, which relies on the home placement that
 * on_create stored in the slot's Stickman. When no tween service exists, the same end states are
 * set at once.
 */
#include "game/gun_controller.h"

#include "engine/content/registry.h"
#include "engine/core/saturate.h"
#include "engine/tween/tweens.h"
#include "game/player_controller.h"
#include "game/stickman.h"
#include "ui/ui_manager.h"

#include <algorithm>

namespace crewgun {

void GunController::reflect(eng::Registry& registry) {
  registry.component<GunController>("GunController")
      .field("stickman_list", &GunController::stickman_list)
      .field("count_active_stickman", &GunController::count_active_stickman)
      .field("fire_point", &GunController::fire_point)
      .field("is_full", &GunController::is_full)
      .field("damage", &GunController::damage)
      .handler("active_stickman", &GunController::active_stickman)
      .handler("inactive_stickman", &GunController::inactive_stickman)
      .handler("activate_all_stickman", &GunController::activate_all_stickman)
      .handler("innactivate_all_stickman", &GunController::innactivate_all_stickman)
      .handler("lose_all_stickman", &GunController::lose_all_stickman)
      .handler("lose_stickman_in_game", &GunController::lose_stickman_in_game);
}

// Callers use the count as an index, and it can be negative or past the row, so the range is
// checked before the cast to an unsigned type. Null means no such slot or an empty reference.
eng::GameObject* GunController::slot(int i) const {
  if (i < 0 || i >= capacity()) return nullptr;
  return stickman_list[std::size_t(i)].get();
}

// The placement has to be read before an animation moves the slot, since reset_innactive_stickman
// later restores exactly these values. Slots without a Stickman have nowhere to store it and are
// skipped.
void GunController::on_create() {
  for (int i = 0; i < capacity(); ++i) {
    eng::GameObject* s = slot(i);
    Stickman* home = s ? s->get<Stickman>() : nullptr;
    if (!home) continue;
    home->pos = s->transform.local_position;
    home->rot = s->transform.local_euler();
  }
}

void GunController::on_start() {
  if (auto* tweens = eng::Tweens::of(world()))
    tweens->init({.recycle = true,
                  .safe_mode = true,
                  .log_level = eng::TweenLogLevel::verbose,
                  .tween_capacity = 500,
                  .sequence_capacity = 500});
}

// ---------------------------------------------------------------- one at a time

void GunController::active_stickman() {
  if (is_full) return;
  // The count is also the index of the next free slot. With 4 slots, three calls take it from 0 to
  // 2, 3 and 4: slots 0 and 1 arrive together, then 2, then 3, and the last call sets is_full.
  if (count_active_stickman == 0) {
    animate_stickman_activate(0, arrive_seconds);
    animate_stickman_activate(1, arrive_seconds);
    count_active_stickman = 2;
  } else if (count_active_stickman < capacity()) {
    // The slot is animated before the count rises; the other way round, the index would be one too
    // high.
    animate_stickman_activate(count_active_stickman, arrive_seconds);
    count_active_stickman = eng::sat_add(count_active_stickman, 1);
    if (count_active_stickman == capacity()) is_full = true;
  }
}

void GunController::inactive_stickman() {
  // The last shown slot leaves first, keeping the row filled from the front. At 3, slot 2 leaves
  // and the count becomes 2; the next call then takes the losing path below.
  if (count_active_stickman >= 3) {
    animate_stickman_innactive(count_active_stickman - 1, leave_seconds);
    is_full = false;
    count_active_stickman -= 1;
    return;
  }
  PlayerController* player = PlayerController::instance;
  // Outside a run a gun at two or fewer is left as it is. Clearing game_run at the end also makes
  // this guard stop a second call from showing the lose screen again.
  if (!player || !player->game_run) return;
  log().info("lose");
  if (UiManager::instance) UiManager::instance->show_lose();
  // With crew left, the slots are thrown off; with a count of exactly 0, the player's character is
  // hidden instead.
  if (count_active_stickman != 0)
    lose_all_stickman();
  else if (eng::GameObject* skin = player->character_skin.get())
    skin->set_active(false);
  player->game_run = false;
  player->is_finish = true;
}

// ---------------------------------------------------------------- the whole gun

void GunController::activate_all_stickman() {
  // The count is added to, not set: with 4 slots, a count of 0 becomes 4, while a count of 2
  // becomes 6.
  for (int i = 0; i < capacity(); ++i) {
    animate_stickman_activate(i, arrive_seconds);
    count_active_stickman = eng::sat_add(count_active_stickman, 1);
  }
}

void GunController::innactivate_all_stickman() {
  for (int i = 0; i < capacity(); ++i) {
    if (eng::GameObject* s = slot(i)) s->set_active(false);
    count_active_stickman = eng::sat_sub(count_active_stickman, 1);
  }
}

void GunController::lose_all_stickman() {
  for (int i = 0; i < capacity(); ++i) animate_stickman_innactive(i, throw_off_seconds);
}

void GunController::lose_stickman_in_game() {
  // The count may exceed the row, so it is capped at the capacity; a count of 0 or less throws
  // nobody.
  const int n = std::min(count_active_stickman, capacity());
  for (int i = 0; i < n; ++i) animate_stickman_innactive(i, throw_off_seconds);
}

// ---------------------------------------------------------------- single slots

void GunController::animate_stickman_activate(int i, float duration) {
  eng::GameObject* s = slot(i);
  if (!s) return;
  auto* tweens = eng::Tweens::of(world());
  // A slot still leaving settles home (hidden) first, so it arrives at its own place and its
  // departure cannot hide it again after it has joined.
  if (tweens) tweens->kill(s->id(), true);
  // Read only after the kill above: a placement taken in mid-flight would become the slot's
  // resting place.
  const glm::vec3 end_pos = s->transform.local_position;
  const glm::vec3 end_rot = s->transform.local_euler();
  const float rx = random().range(-2.0f, 2.0f);
  const float r1 = random().range(0.0f, 360.0f);
  const float r2 = random().range(0.0f, 360.0f);
  const float r3 = random().range(0.0f, 360.0f);
  // The leap starts up to 2 units to either side at local z 4, at the slot's own height and with a
  // random rotation.
  s->transform.local_position = {rx, end_pos.y, 4.0f};
  s->transform.set_local_euler({r1, r2, r3});
  s->set_active(true);
  if (!tweens) {
    s->transform.local_position = end_pos;
    s->transform.set_local_euler(end_rot);
    return;
  }
  // The jump and the turn run side by side for the same duration, so the stickman is upright in
  // its slot as it lands.
  tweens->sequence()
      .append(tweens->local_jump(*s, end_pos, 4.0f, 1, duration, false).ease(eng::Ease::linear))
      .join(tweens->local_rotate(*s, end_rot, duration, eng::RotateMode::fast_beyond_360))
      .link(object().id());
}

void GunController::animate_stickman_innactive(int i, float duration) {
  eng::GameObject* s = slot(i);
  if (!s) return;
  auto* tweens = eng::Tweens::of(world());
  // An arrival still running lands first; the departure then starts from the slot.
  if (tweens) tweens->kill(s->id(), true);
  const float y = s->transform.local_position.y;
  const float rx = random().range(-2.0f, 2.0f);
  const float r1 = random().range(0.0f, 360.0f);
  const float r2 = random().range(0.0f, 360.0f);
  const float r3 = random().range(0.0f, 360.0f);
  // lose_all_stickman also passes hidden slots, which must be shown for their flight to be seen.
  s->set_active(true);
  if (!tweens) {
    reset_innactive_stickman(i);
    return;
  }
  // The slot is hidden and sent home only on completion, so it stays visible for the whole leap.
  // The callback holds a plain pointer to this gun, which is why the sequence is linked to the
  // gun's object.
  tweens->sequence()
      .append(tweens->local_jump(*s, {rx, y, 5.0f}, 5.0f, 1, duration, false).ease(eng::Ease::linear))
      .join(tweens->local_rotate(*s, {r1, r2, r3}, duration, eng::RotateMode::fast_beyond_360))
      .link(object().id())
      .on_complete([this, i] { reset_innactive_stickman(i); });
}

// Hiding comes first, so the jump back home is not seen. A slot without a Stickman is hidden but
// keeps its last placement.
void GunController::reset_innactive_stickman(int i) {
  eng::GameObject* s = slot(i);
  if (!s) return;
  s->set_active(false);
  if (const Stickman* home = s->get<Stickman>()) {
    s->transform.local_position = home->pos;
    s->transform.set_local_euler(home->rot);
  }
}

}  // namespace crewgun
