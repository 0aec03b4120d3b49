/*
 * Fills a list of ready bullets at the start and offers the front one on request, while each
 * Bullet removes and returns itself through the back reference set here.
 */
#include "game/bullets_controller.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/physics/rigid_body.h"
#include "game/bullet.h"
#include "game/free_list.h"

#include <string>

namespace crewgun {

void Bullets_Controller::reflect(eng::Registry& registry) {
  registry.component<Bullets_Controller>("Bullets_Controller")
      .field("total_bullets", &Bullets_Controller::total_bullets, eng::IntRange{0, max_pool_size})
      .field("bullet_pref", &Bullets_Controller::bullet_pref)
      .field("list_bullets", &Bullets_Controller::list_bullets);
}

void Bullets_Controller::on_start() {
  auto* content = services().get<eng::Content>();
  if (!content) return;
  // A negative count is taken as 0, since the cast would turn it into a huge size.
  list_bullets.reserve(list_bullets.size() + std::size_t(total_bullets > 0 ? total_bullets : 0));
  for (int i = 0; i < total_bullets; ++i) {
    eng::GameObject* o = content->instantiate(bullet_pref, world(), &object());
    Bullet* b = o ? o->get<Bullet>() : nullptr;
    if (!b) {
      log().error("Bullets_Controller: bullet template \"" + bullet_pref.path + "\" " +
                  (o ? "gives no Bullet" : "was not instantiated") + "; pool \"" + object().path() + "\" stops at " +
                  std::to_string(i));
      // An object made without a Bullet is removed; bullets already in the list stay available.
      if (o) world().destroy(*o);
      return;
    }
    b->bullet_controller_script = this;
    b->rb = o->get<eng::RigidBody>();
    list_bullets.emplace_back(b);
  }
}

// Asking twice without firing gives the same bullet, because shoot_bullet() does the removal.
Bullet* Bullets_Controller::get_bullet() { return list_bullets.empty() ? nullptr : list_bullets.front().get(); }

}  // namespace crewgun
