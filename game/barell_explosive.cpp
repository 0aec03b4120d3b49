/*
 * Runs a barrel from its first label to its blast. A hit arrives through bullet_hit() in
 * decrease_count(), which lowers total_count and calls explode() when it is at 0 or below. The
 * blast goes through BreakableObstacle::decrease_count(), so blocks break by their own rules and
 * spill as usual.
 */
#include "game/barell_explosive.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/saturate.h"
#include "engine/core/services.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_effect.h"
#include "game/breakable_obstacle.h"
#include "game/game_manager.h"
#include "game/hit_feedback.h"
#include "ui/feedback.h"

#include <string>

namespace crewgun {

void BarellExplosive::reflect(eng::Registry& registry) {
  registry.component<BarellExplosive>("BarellExplosive")
      .field("breakable_layer", &BarellExplosive::breakable_layer, eng::LayerField::mask)
      .field("radius", &BarellExplosive::radius)
      .field("txt_count", &BarellExplosive::txt_count)
      .field("total_count", &BarellExplosive::total_count)
      .field("effect_explosion", &BarellExplosive::effect_explosion);
}

void BarellExplosive::on_start() {
  found_.reserve(64);  // the explosion then finds its blocks without allocating
  if (auto* label = txt_count.get()) label->set_number(total_count);
}

void BarellExplosive::set_healt_barell(int nbr) {
  // With nbr 10 the health is 10 to 19. The saturating product keeps a huge nbr from wrapping the
  // upper bound to a negative number.
  total_count = random().range(nbr, eng::sat_mul(nbr, 2));
  if (auto* label = txt_count.get()) label->set_number(total_count);
}

void BarellExplosive::decrease_count(int nbr_dec) {
  vibrate_and_play("breakable");
  const int stored = GameManager::instance ? GameManager::instance->get_damage() : 0;
  const int dealt = eng::sat_add(nbr_dec, stored);
  total_count = eng::sat_sub(total_count, dealt);
  // Runs before explode(), which switches off the label and model handed over here.
  show_hit_feedback(*this, object().child(0), txt_count.get(), dealt);
  if (total_count <= 0) explode();
  if (auto* label = txt_count.get()) label->set_number(total_count);
}

// Each block is handed its own total_count as the hit, and its decrease_count() adds the stored
// damage: 30 health with 5 stored ends at -5, broken.
void BarellExplosive::explode() {
  // Without a Physics service the list then stays empty instead of keeping colliders from an
  // earlier search.
  found_.clear();
  if (auto* physics = services().get<eng::Physics>())
    physics->overlap_sphere(transform().position(), radius, found_, std::uint32_t(breakable_layer));
  log().info(std::to_string(found_.size()));
  // Breaking a block takes its collider out of the physics world, not out of this list.
  for (eng::Collider* c : found_)
    if (auto* block = c->object().get<BreakableObstacle>()) block->decrease_count(block->total_count);
  if (auto* fx = effect_explosion.get()) fx->play();
  play_sound("crunch");
  if (auto* hit_volume = object().get<eng::CapsuleCollider>()) hit_volume->set_enabled(false);
  if (auto* label = txt_count.get()) label->set_enabled(false);
  if (eng::GameObject* model = object().child(0)) model->set_active(false);
}

}  // namespace crewgun
