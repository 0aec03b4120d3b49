/*
 * Flies pooled bullets and turns their contacts into hits. The pool offers a bullet,
 * shoot_bullet() takes it off the free list, and either the timer in on_update() or a contact in
 * on_trigger_enter() leads to reset_bullet(), which puts it back. The active flag guards both
 * endings, so one shot ends once.
 */
#include "game/bullet.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "game/bullets_controller.h"
#include "game/effects_controller.h"
#include "game/free_list.h"
#include "game/tags.h"


namespace crewgun {

void Bullet::reflect(eng::Registry& registry) {
  registry.component<Bullet>("Bullet")
      .field("damage", &Bullet::damage)
      .field("rb", &Bullet::rb)
      .field("active", &Bullet::active)
      .field("bullet_controller_script", &Bullet::bullet_controller_script)
      .field("rb_force", &Bullet::rb_force)
      .field("time_max", &Bullet::time_max)
      .field("timer", &Bullet::timer);
}

// Replaces any lifetime set through the reflected field.
void Bullet::on_start() { time_max = 0.4f; }

void Bullet::shoot_bullet(const glm::vec3& position) {
  // Placed before it is shown, because the tracer's on_enable() takes this position as the start
  // of its streak.
  transform().set_position(position);
  active = true;
  object().set_active(true);
  if (auto* body = rb.get()) body->velocity = glm::vec3(0.0f, 0.0f, 1.0f) * rb_force;
  if (auto* pool = bullet_controller_script.get()) take_from_free_list(pool->list_bullets, *this);
}

void Bullet::reset_bullet() {
  // Cleared here for the next shot, since shoot_bullet() does not touch the timer.
  timer = 0.0f;
  active = false;
  if (auto* body = rb.get()) body->velocity = glm::vec3(0.0f);
  object().set_active(false);
  if (auto* pool = bullet_controller_script.get()) return_to_free_list(pool->list_bullets, *this);
}

void Bullet::on_update() {
  if (!active) return;
  // The test comes before the addition: with a delta of 0.25 s the timer goes to 0.25, then 0.5,
  // and the third update ends the shot.
  if (timer < time_max)
    timer += time().delta;
  else
    reset_bullet();
}

namespace {

enum class HitEffect { none, breakable, blood };

struct TagRule {
  eng::Tag tag;
  bool damages;
  HitEffect effect;
};

// The contact tests, in the order they are made.
constexpr TagRule tag_rules[] = {
    {tags::obstacle, false, HitEffect::none},
    {tags::breakable_obstacle, true, HitEffect::breakable},
    {tags::barell, true, HitEffect::none},
    {tags::giant, true, HitEffect::blood},
    {tags::safe_level, true, HitEffect::breakable},
};

}  // namespace

void Bullet::on_trigger_enter(eng::Component& other) {
  // A bullet that meets two targets in one frame hits only the first, since reset_bullet() clears
  // active.
  if (!active) return;
  eng::GameObject& target = other.object();
  const TagRule* rule = nullptr;
  for (const TagRule& r : tag_rules)
    if (target.tag == r.tag) {
      rule = &r;
      break;
    }
  if (!rule) return;  // a collectable, a gate, ...: the bullet flies on
  if (rule->damages) {
    if (auto* hit = target.get<BulletTarget>()) {
      hit->bullet_hit(damage);
      eng::GameObject* point = hit->bullet_effect_point();
      if (auto* fx = EffectsController::instance; fx && point) {
        if (rule->effect == HitEffect::breakable) fx->show_breakable_effect(point->transform.position());
        if (rule->effect == HitEffect::blood) fx->show_blood_effect(point->transform.position());
      }
    }
  }
  reset_bullet();
}

}  // namespace crewgun
