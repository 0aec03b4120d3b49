/*
 * Builds two pools of effects at start and answers each hit with the front entry of the matching
 * free list. Both kinds share the same two templates, build_pool() and show_first(), which differ
 * only in the effect type and the list they are given. Every effect made here gets a link back to
 * this controller, which owns the lists.
 */
#include "game/effects_controller.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/render/particle_effect.h"
#include "game/blood_effect.h"
#include "game/breakable_effect.h"
#include "game/free_list.h"

#include <string>

namespace crewgun {

EffectsController* EffectsController::instance = nullptr;

void EffectsController::reflect(eng::Registry& registry) {
  registry.component<EffectsController>("EffectsController")
      .field("total_breakable_effects", &EffectsController::total_breakable_effects,
             eng::IntRange{0, max_pool_size})
      .field("breakable_effect_pref", &EffectsController::breakable_effect_pref)
      .field("list_breakable_effects", &EffectsController::list_breakable_effects)
      .field("total_blood_effects", &EffectsController::total_blood_effects, eng::IntRange{0, max_pool_size})
      .field("blood_effect_pref", &EffectsController::blood_effect_pref)
      .field("list_blood_effects", &EffectsController::list_blood_effects);
}

void EffectsController::on_create() { instance = this; }

void EffectsController::on_destroy() {
  // A controller that has already been replaced as `instance` must not clear its successor's
  // pointer.
  if (instance == this) instance = nullptr;
}

namespace {

// Makes `total` effects of type E from `pref` under the controller and lists them as free.
template <class E>
void build_pool(EffectsController& owner, int total, const eng::TemplateRef& pref, std::vector<eng::Ref<E>>& list,
                const char* kind) {
  // Without the Content service the list stays as it was; if it is empty, later hits of that kind
  // show nothing.
  auto* content = owner.services().get<eng::Content>();
  if (!content) return;
  // Guards against a negative total, which would become a huge size_t; the loop then makes nothing
  // either.
  list.reserve(list.size() + std::size_t(total > 0 ? total : 0));
  for (int i = 0; i < total; ++i) {
    eng::GameObject* o = content->instantiate(pref, owner.world(), &owner.object());
    E* e = o ? o->get<E>() : nullptr;
    // Effects made before the failure remain in use, and an object lacking the expected component
    // is removed instead of staying as a stray child.
    if (!e) {
      owner.log().error(std::string("EffectsController: ") + kind + " effect template \"" + pref.path +
                        "\" gives no effect; the pool stops at " + std::to_string(i));
      if (o) owner.world().destroy(*o);
      return;
    }
    // Both links are filled in before the effect is listed, so anything taken from the list is
    // already connected.
    e->effect = o->get<eng::ParticleEffect>();
    e->effectController_script = &owner;
    list.emplace_back(e);
  }
}

template <class E>
void show_first(EffectsController& owner, std::vector<eng::Ref<E>>& list, const glm::vec3& pos) {
  // The effects are children of this object, so it is switched on before one of them is shown.
  // This happens even when the list is empty.
  owner.object().set_active(true);
  if (list.empty()) return;
  // Only the front entry is tried: if its reference is empty, the hit shows nothing and the next
  // entry is not used.
  if (E* e = list.front().get()) e->show_effect(pos);
}

}  // namespace

// The pools are built independently, so a faulty debris template does not keep the blood pool from
// being filled.
void EffectsController::on_start() {
  build_pool(*this, total_breakable_effects, breakable_effect_pref, list_breakable_effects, "debris");
  build_pool(*this, total_blood_effects, blood_effect_pref, list_blood_effects, "blood");
}

void EffectsController::show_breakable_effect(const glm::vec3& pos) { show_first(*this, list_breakable_effects, pos); }

void EffectsController::show_blood_effect(const glm::vec3& pos) { show_first(*this, list_blood_effects, pos); }

}  // namespace crewgun
