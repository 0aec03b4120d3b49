/*
 * Makes the render types known to the content registry in one call, mostly by passing it to each
 * type's own reflect().
 */
#include "engine/render/render_types.h"

#include "engine/content/registry.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/procedural_pose.h"

namespace eng {

void register_render_types(Registry& registry) {
  Material::reflect(registry);
  Animator::reflect(registry);
  ParticleEffect::reflect(registry);
  MeshRenderer::reflect(registry);
  SkinnedMeshRenderer::reflect(registry);
  ProceduralPose::reflect(registry);
  // Camera's fields are listed here rather than in a reflect() call, so a new content field for it
  // needs a line below.
  registry.component<Camera>("Camera")
      .field("field_of_view", &Camera::field_of_view)
      .field("near_clip", &Camera::near_clip)
      .field("far_clip", &Camera::far_clip)
      .field("background", &Camera::background);
}

}  // namespace eng
