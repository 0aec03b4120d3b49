#include "game/muzzle_flash.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

#include <algorithm>

namespace crewgun {

namespace {

constexpr float end_scale = 0.45f;  // of the full size, at the end of a flash
constexpr float turn_step = 22.5f;  // degrees about the line of fire from shot to shot

}  // namespace

void MuzzleFlash::reflect(eng::Registry& registry) {
  registry.component<MuzzleFlash>("MuzzleFlash").field("time_max", &MuzzleFlash::time_max);
}

void MuzzleFlash::flash_at(const glm::vec3& position) {
  transform().set_position(position);
  age_ = 0.0f;
  shots_ = (shots_ + 1) % 16;
  transform().set_local_euler({0.0f, 0.0f, turn_step * float(shots_)});
  if (eng::GameObject* look = object().child(0)) look->set_active(true);
  pose();
}

void MuzzleFlash::on_update() {
  if (age_ < 0.0f) return;
  age_ += time().delta;
  if (age_ >= time_max) {
    age_ = -1.0f;
    if (eng::GameObject* look = object().child(0)) look->set_active(false);
    return;
  }
  pose();
}

void MuzzleFlash::pose() {
  const float u = time_max > 0.0f ? std::clamp(age_ / time_max, 0.0f, 1.0f) : 1.0f;
  transform().local_scale = glm::vec3(1.0f + (end_scale - 1.0f) * u);
}

}  // namespace crewgun
