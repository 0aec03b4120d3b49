// MeshRenderer: draws a built-in mesh with its materials. Model side only: the renderer reads
// it when drawing comes. SkinnedMeshRenderer is the same for an animated character's mesh.
// Materials are values: set_material() replaces the first one on this renderer alone. They are
// set through set_materials() / set_material() (the loader's "materials" field too), which find
// the main material's picture once, so the renderer looks nothing up per frame.
// `fade` is for drawing alone (not a content field): it fades the mesh out without touching its
// colours, which game code and tweens may be changing at the same time.
// Depends on: the World's Pictures service (the Gui's) for textures, RenderList.
// Traps: a texture is found only where the world has a Pictures service when the material is set
// (the runtime's always has); without one the mesh draws in plain colour. texture() points into
// that service's cache, so it is good while the service lives.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

#include <glm/vec4.hpp>

#include <vector>

namespace eng {

class Picture;
class Registry;

enum class MeshKind { box, sphere, cylinder, capsule, plane };

class MeshRenderer : public Component {
 public:
  static void reflect(Registry& registry);

  MeshKind mesh = MeshKind::box;
  glm::vec4 colour{1.0f};           ///< RGBA tint over the materials; RGB above 1 brightens (a glow, a hit flash; the frame clamps), alpha 0-1
  float fade = 1.0f;                ///< 0-1, multiplies the drawn alpha; 0 draws nothing

  /// One per sub-mesh; the first is the main one.
  const std::vector<Material>& materials() const { return materials_; }
  void set_materials(std::vector<Material> materials);
  /// The first material, or nullptr when there is none.
  const Material* material() const { return materials_.empty() ? nullptr : &materials_.front(); }
  /// Replaces the first material (adds it when there is none).
  void set_material(const Material& m);
  /// The main material's picture, found when it was set; nullptr without a texture or a
  /// Pictures service. The picture may still turn out bad (!ok()) when it is decoded.
  const Picture* texture() const { return texture_; }

  ~MeshRenderer() override;

 protected:
  // Join and leave the world's RenderList; a type that overrides them calls these.
  void on_enable() override;
  void on_disable() override;

 private:
  void find_texture();

  std::vector<Material> materials_;
  const Picture* texture_ = nullptr;
  bool listed_ = false;
};

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  static void reflect(Registry& registry);
};

}  // namespace eng
