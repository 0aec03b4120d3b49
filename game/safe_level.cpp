/*
 * Turns bullet damage into lost health and, the first time health reaches zero or less, into one
 * tweened opening sequence. on_start sets the layer and tag and writes the first count; each hit
 * then runs decrease_health, which lets open() through once, guarded by opened_. The money's last
 * tween calls increase_money_finish, so hiding the money waits for its landing. Inside open() a
 * null part skips only the steps that use it.
 */
#include "game/safe_level.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/tween/tweens.h"
#include "game/count_text.h"
#include "game/game_manager.h"
#include "game/hit_feedback.h"
#include "game/hit_shake.h"
#include "game/player_controller.h"
#include "game/tags.h"
#include "ui/feedback.h"

namespace crewgun {

void SafeLevel::reflect(eng::Registry& registry) {
  registry.component<SafeLevel>("SafeLevel")
      .field("valve_rotate", &SafeLevel::valve_rotate)
      .field("pivot_rotate", &SafeLevel::pivot_rotate)
      .field("money", &SafeLevel::money)
      .field("health_text", &SafeLevel::health_text)
      .field("health", &SafeLevel::health)
      .field("effect_point", &SafeLevel::effect_point)
      .field("model", &SafeLevel::model)
      .handler("decrease_health", &SafeLevel::decrease_health)
      .handler("increase_money_finish", &SafeLevel::increase_money_finish);
}

void SafeLevel::on_start() {
  const int layer = world().layers().index("breakable_obstacle");
  if (layer >= 0) object().layer = layer;
  object().tag = tags::safe_level;
  show_count_text(health_text.get(), health);
}

void SafeLevel::decrease_health(int nbr_dec) {
  vibrate_and_play("breakable");
  // Without a manager the stored part counts as 0. With nbr_dec 1 and 2 stored, a hit deals 3 and
  // health 10 becomes 7. The sums clamp at the limits of int, so an extreme damage cannot wrap
  // health round to a positive value.
  const int stored = GameManager::instance ? GameManager::instance->get_damage() : 0;
  const int dealt = eng::sat_add(nbr_dec, stored);
  health = eng::sat_sub(health, dealt);
  eng::Tweens* tweens = eng::Tweens::of(world());
  if (eng::GameObject* dial = valve_rotate.get(); dial && tweens)
    tweens->local_rotate(*dial, dial->transform.local_euler() + glm::vec3(0, 0, 30), 0.3f).ease(eng::Ease::linear);
  if (eng::GameObject* body = model.get()) shake_hit_model(*body, 0.1f, 0.1f);
  show_hit_feedback(*this, model.get(), health_text.get(), dealt);
  if (health <= 0 && !opened_) open();
  show_count_text(health_text.get(), health);
}

void SafeLevel::open() {
  opened_ = true;
  eng::Tweens* tweens = eng::Tweens::of(world());
  if (eng::TextMesh* label = health_text.get()) label->object().set_active(false);
  if (auto* hit_volume = object().get<eng::BoxCollider>()) hit_volume->set_enabled(false);
  // The label and the hit volume are dealt with above this return, so without a tween service the
  // safe still counts as open and only the animation, with its completion call, is skipped.
  if (!tweens) return;
  seq = tweens->sequence();
  const glm::vec3 p = transform().local_position;
  PlayerController* player = PlayerController::instance;
  eng::GameObject* cash = money.get();
  // Parenting comes before the flight because local_jump takes a target in the parent's space: as
  // the player's child the money follows a runner who keeps moving.
  if (cash && player) cash->set_parent(&player->object(), true);
  if (eng::GameObject* hinge = pivot_rotate.get())
    seq.append(tweens->rotate(*hinge, {0, -90, 0}, 0.5f).ease(eng::Ease::linear));
  if (cash) {
    eng::GameObject* skin = player ? player->character_skin.get() : nullptr;
    const glm::vec3 to = skin ? skin->transform.local_position : glm::vec3(0.0f);
    seq.append(tweens->local_jump(*cash, to, 5.0f, 1, 0.5f).ease(eng::Ease::out_back));
    // Joined to the jump and equally long at 0.5 s, so its completion marks the landing. The
    // callback holds a bare this, which is why the tween is linked to the safe's own object.
    seq.join(tweens->scale(*cash, 0.3f, 0.5f).ease(eng::Ease::linear).link(object().id()).on_complete([this] {
      increase_money_finish();
    }));
  }
  if (eng::GameObject* body = model.get()) {
    // The leap lasts 2 s but the joined spin and shrink last 1 s, so the body is already at scale
    // zero halfway along.
    seq.append(tweens->local_jump(*body, {p.x, p.y, p.z + 50.0f}, 10.0f, 1, 2.0f).ease(eng::Ease::linear));
    seq.join(tweens->rotate(*body, {0, 0, 360}, 1.0f, eng::RotateMode::fast_beyond_360).ease(eng::Ease::linear));
    seq.join(tweens->scale(*body, 0.0f, 1.0f).ease(eng::Ease::linear));
  }
  seq.link(object().id());
}

void SafeLevel::increase_money_finish() {
  if (eng::GameObject* cash = money.get()) cash->set_active(false);
  log().info("collect");
}

}  // namespace crewgun
