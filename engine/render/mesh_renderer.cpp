/*
 * Registers both mesh renderer types and keeps each renderer in its world's RenderList while it is
 * enabled. The material setters end in find_texture(), which keeps the picture pointer in step
 * with the materials.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/content/registry.h"
#include "engine/core/services.h"
#include "engine/gui/picture.h"
#include "engine/render/render_list.h"

namespace eng {

namespace {

const std::vector<std::pair<std::string, MeshKind>> mesh_names = {
    {"box", MeshKind::box},         {"sphere", MeshKind::sphere}, {"cylinder", MeshKind::cylinder},
    {"capsule", MeshKind::capsule}, {"plane", MeshKind::plane},
};

// Materials are registered with their setter, so a write through it also finds the texture again;
// mesh and colour are plain members.
template <class T>
void reflect_renderer(Registry& registry, std::string name) {
  registry.component<T>(std::move(name))
      // Members of the base as members of T, for the derived renderers.
      .field("mesh", static_cast<MeshKind T::*>(&T::mesh), mesh_names)
      .field("materials", &T::materials, &T::set_materials)
      .field("colour", static_cast<glm::vec4 T::*>(&T::colour));
}

}  // namespace

void MeshRenderer::reflect(Registry& registry) { reflect_renderer<MeshRenderer>(registry, "MeshRenderer"); }
void SkinnedMeshRenderer::reflect(Registry& registry) {
  reflect_renderer<SkinnedMeshRenderer>(registry, "SkinnedMeshRenderer");
}

MeshRenderer::~MeshRenderer() {
  // A destroy hook may have enabled it again after its last on_disable.
  if (listed_) RenderList::of(world()).leave(*this);
}

void MeshRenderer::on_enable() {
  RenderList::of(world()).join(*this);
  listed_ = true;
}

void MeshRenderer::on_disable() {
  RenderList::of(world()).leave(*this);
  listed_ = false;
}

void MeshRenderer::set_materials(std::vector<Material> materials) {
  materials_ = std::move(materials);
  find_texture();
}

// Replaces the first material only, adding it when the list is empty; later entries stay.
void MeshRenderer::set_material(const Material& m) {
  if (materials_.empty()) materials_.push_back(m);
  else materials_.front() = m;
  find_texture();
}

void MeshRenderer::find_texture() {
  // Cleared first, so a missing material, texture or Pictures service leaves nullptr and not the
  // previous picture. The lookup is not repeated until the materials are next set.
  texture_ = nullptr;
  const Material* m = material();
  if (!m || !m->texture) return;
  if (Pictures* pictures = services().get<Pictures>()) texture_ = &pictures->get(m->texture.path);
}

}  // namespace eng
