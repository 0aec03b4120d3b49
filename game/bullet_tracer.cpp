/*
 * Draws a streak from a bullet back towards the point where its shot began, which on_enable()
 * records and stretch() measures from on each update.
 */
#include "game/bullet_tracer.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace crewgun {

void BulletTracer::reflect(eng::Registry& registry) {
  registry.component<BulletTracer>("BulletTracer").field("max_length", &BulletTracer::max_length);
}

void BulletTracer::on_enable() {
  if (const eng::GameObject* bullet = object().parent()) origin_ = bullet->transform.position();
  stretch();
}

void BulletTracer::on_update() { stretch(); }

void BulletTracer::stretch() {
  const eng::GameObject* bullet = object().parent();
  if (!bullet) return;
  const glm::vec3 head = bullet->transform.position();
  const glm::vec3 back = origin_ - head;
  const float flown = glm::length(back);
  length_ = std::min(flown, std::max(max_length, 0.0f));
  eng::Transform& t = transform();
  const float bullet_scale = bullet->transform.lossy_scale().y;
  // Guards the two divisions below, by flown and by bullet_scale.
  if (length_ <= 1e-4f || bullet_scale <= 0.0f) {
    length_ = 0.0f;
    t.local_position = glm::vec3(0.0f);
    t.local_scale.y = 0.0f;
    return;
  }
  const glm::vec3 dir = back / flown;
  // After 4 units with max_length 2.5 the centre lies 1.25 behind the bullet; at a bullet scale of
  // 0.5 the local Y scale becomes 2.5.
  t.set_position(head + dir * (0.5f * length_));
  t.set_rotation(glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), dir));
  t.local_scale.y = 0.5f * length_ / bullet_scale;  // the capsule is 2 long along its Y
}

}  // namespace crewgun
