/*
 * Hits drive nearly everything here. decrease_count starts the run, lowers the health, rescales
 * the model and ends by handing over to throw_collectable_stickman, which takes from the front of
 * the list that on_start filled. The per-frame update only probes the track and moves the object
 * while is_escaping is set, so that flag is the link between being hit and moving. set_healt_giant
 * belongs before the first hit, because the shrink is measured against the health_max it stores.
 */
#include "game/giant_escaping.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/core/saturate.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "game/collectable_stickman.h"
#include "game/count_text.h"
#include "game/free_list.h"
#include "game/hit_feedback.h"
#include "game/tags.h"
#include "ui/feedback.h"

namespace crewgun {

void GiantEscaping::reflect(eng::Registry& registry) {
  registry.component<GiantEscaping>("GiantEscaping")
      .field("total_stickman", &GiantEscaping::total_stickman, eng::IntRange{0, max_pool_size})
      .field("stickman_parent", &GiantEscaping::stickman_parent)
      .field("stickman_pref", &GiantEscaping::stickman_pref)
      .field("giant", &GiantEscaping::giant)
      .field("giant_mat_died", &GiantEscaping::giant_mat_died)
      .field("giant_skin", &GiantEscaping::giant_skin)
      .field("stickman_list", &GiantEscaping::stickman_list)
      .field("healt_text", &GiantEscaping::healt_text)
      .field("healt", &GiantEscaping::healt)
      .field("health_max", &GiantEscaping::health_max)
      .field("cnt_percent", &GiantEscaping::cnt_percent)
      .field("speed", &GiantEscaping::speed)
      .field("distance", &GiantEscaping::distance)
      .field("anim", &GiantEscaping::anim)
      .field("current_animation", &GiantEscaping::current_animation)
      .field("effect_point", &GiantEscaping::effect_point)
      .field("is_escaping", &GiantEscaping::is_escaping)
      .field("is_dead", &GiantEscaping::is_dead)
      .handler("decrease_count", &GiantEscaping::decrease_count)
      .handler("set_healt_giant", &GiantEscaping::set_healt_giant)
      .handler("start_escaping", &GiantEscaping::start_escaping)
      .handler("change_animation", &GiantEscaping::change_animation)
      .handler("throw_collectable_stickman", &GiantEscaping::throw_collectable_stickman);
}

void GiantEscaping::on_create() { speed = 10.0f; }

void GiantEscaping::on_start() {
  // Only the record is set and nothing is played; "run" later differs from it and so gets through
  // change_animation.
  current_animation = "idle";
  instantiate_stickman();
}

void GiantEscaping::instantiate_stickman() {
  auto* content = services().get<eng::Content>();
  eng::GameObject* parent = stickman_parent.get();
  // Without the service, the parent or a template the list stays as it was, and the giant can
  // still run and die.
  if (!content || !parent || !stickman_pref) return;
  for (int i = 0; i < total_stickman; ++i) {
    eng::GameObject* o = content->instantiate(stickman_pref, world(), parent);
    if (!o) return;  // a bad template is logged once by the loader; no use trying again
    // An object lacking the component stays under the parent unlisted, so the list can end up
    // shorter than total_stickman.
    if (auto* s = o->get<CollectableStickman>()) stickman_list.emplace_back(s);
  }
}

void GiantEscaping::on_update() {
  const glm::vec3 at = transform().position();
  if (auto* physics = services().get<eng::Physics>()) {
    // The ray starts at world height 1 whatever the giant's own height, and follows the root's
    // forward. Turning the model in start_escaping therefore does not turn the ray.
    const auto hit = physics->raycast({at.x, 1.0f, at.z}, transform().forward(), 3.0f);
    if (hit) {
      const eng::Tag tag = hit->collider->object().tag;
      if (tag == tags::obstacle || tag == tags::breakable_obstacle) {
        is_escaping = false;
        world().destroy(object());
        return;
      }
    }
  }
  // The object's own rotation turns +Z into its heading within the parent. At speed 10 and a 0.02
  // s frame the step is 0.2 units.
  if (is_escaping) transform().local_position += transform().local_rotation * glm::vec3(0, 0, 1) * speed * time().delta;
}

void GiantEscaping::set_healt_giant(int nbr) {
  // The upper bound is exclusive: nbr 5 gives 5 to 9. The saturating product keeps a huge nbr from
  // wrapping to a negative bound.
  healt = random().range(nbr, eng::sat_mul(nbr, 2));
  health_max = healt;
  show_count_text(healt_text.get(), healt);
}

void GiantEscaping::start_escaping() {
  // Only the model is turned; the root keeps its heading, which on_update uses for both the
  // movement and the ray.
  if (eng::GameObject* model = giant.get()) model->transform.set_euler({0.0f, 180.0f, 0.0f});
  change_animation("run");
}

void GiantEscaping::change_animation(std::string nm) {
  // A repeated name returns early, so asking for the running state again does not restart its
  // clip.
  if (nm == current_animation || is_dead) return;
  current_animation = std::move(nm);
  if (eng::Animator* a = anim.get()) a->play(current_animation);
}

void GiantEscaping::decrease_count(int nbr_dec) {
  vibrate_and_play("breakable");
  // Later hits of a running giant find the flag set and skip the turn and the animation.
  if (!is_escaping) {
    start_escaping();
    is_escaping = true;
  }
  healt = eng::sat_sub(healt, nbr_dec);
  cnt_percent = eng::sat_add(cnt_percent, 1);
  show_hit_feedback(*this, giant.get(), healt_text.get(), nbr_dec);
  if (eng::GameObject* model = giant.get()) {
    // cnt_percent counts hits, not damage: with health_max 8, the second hit gives 1 - 0.5 * 2 / 8
    // = 0.875. Hits of 1 damage bring it to 0.5 at death, while stronger hits kill it at a larger
    // size. The result replaces the model's scale on all axes, and a health_max of 0 goes straight
    // to 0.5 instead of dividing by zero.
    const float s = health_max > 0 ? 1.0f - 0.5f * float(cnt_percent) / float(health_max) : 0.5f;
    model->transform.local_scale = glm::vec3(s);
  }
  if (healt <= 0) {
    is_escaping = false;
    change_animation("die");
    if (eng::MeshRenderer* skin = giant_skin.get()) skin->set_material(giant_mat_died);
    if (eng::TextMesh* label = healt_text.get()) label->object().set_active(false);
    if (auto* hit_volume = object().get<eng::CapsuleCollider>()) hit_volume->set_enabled(false);
  }
  // This stands outside the death branch, so the killing hit throws a stickman too.
  throw_collectable_stickman();
  if (eng::TextMesh* label = healt_text.get()) label->set_number(healt);
}

void GiantEscaping::throw_collectable_stickman() {
  // One call throws at most one stickman, in list order. Empty references are dropped on the way:
  // from {gone, B, C} it throws B and leaves {C}.
  while (!stickman_list.empty()) {
    CollectableStickman* s = stickman_list.front().get();
    stickman_list.erase(stickman_list.begin());
    if (!s) continue;  // already gone: the next one is thrown instead
    // The position is set before the throw begins; without an effect point the stickman leaves
    // from where it already stands.
    if (eng::GameObject* from = effect_point.get()) s->transform().set_position(from->transform.position());
    s->instantiate_from_giant();
    return;
  }
}

}  // namespace crewgun
