// MeshRenderer: draws a built-in mesh with its materials. Model side only: the renderer reads
// it when drawing comes. SkinnedMeshRenderer is the same for an animated character's mesh.
// Materials are values: set_material() replaces the first one on this renderer alone.
// `fade` is for drawing alone (not a content field): it fades the mesh out without touching its
// colours, which game code and tweens may be changing at the same time.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

#include <glm/vec4.hpp>

#include <vector>

namespace eng {

class Registry;

enum class MeshKind { box, sphere, cylinder, capsule, plane };

class MeshRenderer : public Component {
 public:
  static void reflect(Registry& registry);

  MeshKind mesh = MeshKind::box;
  std::vector<Material> materials;  ///< one per sub-mesh; the first is the main one
  glm::vec4 colour{1.0f};           ///< RGBA tint over the materials; RGB above 1 brightens (a glow, a hit flash; the frame clamps), alpha 0-1
  float fade = 1.0f;                ///< 0-1, multiplies the drawn alpha; 0 draws nothing

  /// The first material, or nullptr when there is none.
  const Material* material() const { return materials.empty() ? nullptr : &materials.front(); }
  /// Replaces the first material (adds it when there is none).
  void set_material(const Material& m);

  ~MeshRenderer() override;

 protected:
  // Join and leave the world's RenderList; a type that overrides them calls these.
  void on_enable() override;
  void on_disable() override;

 private:
  bool listed_ = false;
};

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  static void reflect(Registry& registry);
};

}  // namespace eng
