/*
 * Wears a numbered block down and releases what it holds. Damage from bullets and barrels alike
 * enters through decrease_count(); the hit that takes total_count from above zero to zero or below
 * picks one outcome: finish flight, coins or stickmen. The flight starts in collect_money_finish()
 * and ends in increase_money_finish(). Coins and stickmen read the same total_count through
 * inside_whole_block() to know whether they can be picked up.
 */
#include "game/breakable_obstacle.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/saturate.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tweens.h"
#include "game/count_text.h"
#include "game/game_manager.h"
#include "game/hit_feedback.h"
#include "game/hit_shake.h"
#include "game/player_controller.h"
#include "ui/feedback.h"
#include "ui/ui_manager.h"

#include <charconv>
#include <string>

namespace crewgun {

void BreakableObstacle::reflect(eng::Registry& registry) {
  registry.component<BreakableObstacle>("BreakableObstacle")
      .field("has_money", &BreakableObstacle::has_money)
      .field("has_stickman", &BreakableObstacle::has_stickman)
      .field("in_end", &BreakableObstacle::in_end)
      .field("txt_count", &BreakableObstacle::txt_count)
      .field("total_count", &BreakableObstacle::total_count)
      .field("money_count", &BreakableObstacle::money_count)
      .field("effect_pos", &BreakableObstacle::effect_pos)
      .field("force", &BreakableObstacle::force)
      .field("rb_stickman", &BreakableObstacle::rb_stickman)
      .field("rb_money", &BreakableObstacle::rb_money)
      .field("money_finish", &BreakableObstacle::money_finish)
      .field("total_money", &BreakableObstacle::total_money)
      .field("ease", &BreakableObstacle::ease, eng::ease_names());
}

void BreakableObstacle::on_start() {
  if (GameManager::instance && GameManager::instance->getlevel() == 0) {
    total_count = random().range(1, 5);
    if (auto* label = txt_count.get()) label->set_number(total_count);
  }
}

void BreakableObstacle::set_healt_breakable(int nbr) {
  // The upper bound is not drawn: nbr 8 gives 8 to 15. A doubled value too large for an int is
  // capped instead of overflowing.
  total_count = random().range(nbr, eng::sat_mul(nbr, 2));
  show_count_text(txt_count.get(), total_count);
}

void BreakableObstacle::set_total_count_from_generate_finish(int nbr) {
  total_count = nbr;
  show_count_text(txt_count.get(), total_count);
}

void BreakableObstacle::decrease_count(int nbr_dec) {
  vibrate_and_play("breakable");
  // Built on the stack: the 9 characters of prefix leave 23 of the 32 bytes, and an int needs at
  // most 11. The number logged leaves out the stored upgrade.
  char line[32] = "damage = ";
  const std::size_t head = std::char_traits<char>::length(line);
  log().info({line, std::size_t(std::to_chars(line + head, line + sizeof line, nbr_dec).ptr - line)});
  const int stored = GameManager::instance ? GameManager::instance->get_damage() : 0;
  // Read before the subtraction, so only the hit that crosses zero breaks the block. From 8 health
  // at 5 per hit: 3, then -2 and the break, then -7 with was_whole false.
  const bool was_whole = total_count > 0;
  const int dealt = eng::sat_add(stored, nbr_dec);
  total_count = eng::sat_sub(total_count, dealt);
  eng::GameObject* model = object().child(0);
  if (model) shake_hit_model(*model, 0.08f, 0.15f);
  show_hit_feedback(*this, model, txt_count.get(), dealt);
  // Bullets that reach the block in the frame it breaks still land: the break (and a finish
  // block's payout) happens once.
  if (total_count <= 0 && was_whole) {
    play_sound("crunch");
    // The first match wins: a finish block ignores has_money and has_stickman.
    if (in_end) {
      if (auto* player = PlayerController::instance)
        collect_money_finish(player->object(), player->character_skin.get());
    } else if (has_money) {
      spill(rb_money, 0.2f);
    } else if (has_stickman) {
      spill(rb_stickman, 0.3f);
    }
    // Only the parts are switched off here, because a finish block's object is still needed for
    // its coin flight.
    if (auto* hit_volume = object().get<eng::CapsuleCollider>()) hit_volume->set_enabled(false);
    if (auto* label = txt_count.get()) label->set_enabled(false);
    if (model) model->set_active(false);
  }
  show_count_text(txt_count.get(), total_count);
}

// With force 5 and spread 0.2 the impulse is -1 to 1 sideways, 6 up and 5 forward.
void BreakableObstacle::spill(std::vector<eng::Ref<eng::RigidBody>>& bodies, float spread) {
  for (const auto& ref : bodies) {
    eng::RigidBody* body = ref.get();
    if (!body) continue;
    // Detached before the block is destroyed, or the body would go with its parent.
    body->object().set_parent(nullptr, true);
    world().destroy(object());
    // Must precede the impulse, which a kinematic body ignores.
    body->is_kinematic = false;
    const float r = random().range(-spread, spread);
    body->add_impulse({r * force, 1.2f * force, force});
  }
}

void BreakableObstacle::collect_money_finish(eng::GameObject& tr, eng::GameObject* character_skin) {
  eng::Tweens* tweens = eng::Tweens::of(world());
  eng::GameObject* stack = money_finish.get();
  if (!tweens || !stack) {
    log().warn("BreakableObstacle \"" + object().name + "\": no coin stack to fly");
    return;
  }
  sequence = tweens->sequence();
  // Reparented first, because the jump's target is a position local to the player.
  stack->set_parent(&tr, true);
  const glm::vec3 to = character_skin ? character_skin->transform.local_position : glm::vec3(0.0f);
  // The shrink is joined so that it runs alongside the jump. The callback captures this, so the
  // sequence is linked to the block's object.
  sequence.append(tweens->local_jump(*stack, to, 7.0f, 1, 0.5f, false).ease(ease))
      .join(tweens->scale(*stack, 0.6f, 0.5f).ease(ease))
      .link(object().id())
      .on_complete([this] { increase_money_finish(); });
}

void BreakableObstacle::increase_money_finish() {
  if (auto* ui = UiManager::instance) ui->increase_money(total_money);
  if (auto* stack = money_finish.get()) stack->set_active(false);
  log().info("collect_finish");
}

}  // namespace crewgun
