/*
 * Passes one registry to the static reflect() of each render content type in turn, Material first,
 * so every type keeps its own field descriptions.
 */
#include "engine/render/render_types.h"

#include "engine/render/animator.h"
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
}

}  // namespace eng
