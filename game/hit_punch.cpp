#include "game/hit_punch.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace crewgun {

namespace {

// Tint x colour the flash aims at: above 1, so that faces turned from the light (lit by the
// ambient alone, a little over half) still reach white.
constexpr float flash_white = 1.8f;
// A colour channel darker than this counts as this dark, so the flash tint stays finite.
constexpr float darkest_channel = 0.04f;

}  // namespace

void HitPunch::reflect(eng::Registry& registry) {
  registry.component<HitPunch>("HitPunch")
      .field("flash_time", &HitPunch::flash_time)
      .field("flash_strength", &HitPunch::flash_strength)
      .field("squash_time", &HitPunch::squash_time)
      .field("squash", &HitPunch::squash);
}

void HitPunch::on_create() {
  std::vector<eng::MeshRenderer*> found;
  object().get_in_children(found, true);
  meshes_.reserve(found.size());
  for (eng::MeshRenderer* r : found) {
    const glm::vec3 material = r->material() ? glm::vec3(r->material()->colour) : glm::vec3(1.0f);
    meshes_.push_back({r, glm::vec3(r->colour), flash_white / glm::max(material, glm::vec3(darkest_channel))});
  }
  parts_.reserve(object().child_count());
  for (std::size_t i = 0; i < object().child_count(); ++i)
    if (const eng::GameObject* c = object().child(i))
      parts_.push_back({c->id(), c->transform.local_position, c->transform.local_scale});
}

void HitPunch::punch() {
  age_ = 0.0f;
  apply(flash_strength, 0.0f);
}

void HitPunch::on_update() {
  if (age_ < 0.0f) return;
  age_ += time().delta;
  const float flash_u = flash_time > 0.0f ? age_ / flash_time : 1.0f;
  const float squash_u = squash_time > 0.0f ? age_ / squash_time : 1.0f;
  if (flash_u >= 1.0f && squash_u >= 1.0f) {
    apply(0.0f, 0.0f);
    age_ = -1.0f;
    return;
  }
  const float f = flash_u < 1.0f ? flash_strength * (1.0f - flash_u) * (1.0f - flash_u) : 0.0f;
  // Down at once, deepest a quarter in, then a stretch of a quarter of that, dying out.
  const float s = squash_u < 1.0f ? squash * std::sin(glm::two_pi<float>() * squash_u) * (1.0f - squash_u) : 0.0f;
  apply(f, s);
}

void HitPunch::on_disable() {
  if (age_ < 0.0f) return;
  apply(0.0f, 0.0f);
  age_ = -1.0f;
}

void HitPunch::apply(float flash, float squash_amount) {
  for (const Mesh& m : meshes_)
    if (eng::MeshRenderer* r = m.renderer.get()) {
      const glm::vec3 tint = glm::mix(m.rest, m.white, std::clamp(flash, 0.0f, 1.0f));
      r->colour = glm::vec4(tint, r->colour.a);
    }
  if (squash == 0.0f) return;  // a model that is not squashed is not moved either
  const glm::vec3 k(1.0f + 0.5f * squash_amount, 1.0f - squash_amount, 1.0f + 0.5f * squash_amount);
  for (const Part& p : parts_) {
    eng::GameObject* c = world().resolve(p.id);
    if (!c || c->parent() != &object()) continue;
    c->transform.local_position = p.position * k;
    c->transform.local_scale = p.scale * k;
  }
}

}  // namespace crewgun
