// RenderList: a World's live mesh renderers, particle effects and cameras. Each joins when it is
// enabled (and its object active in the hierarchy) and leaves when it stops being so, a destroy
// included, so that drawing and Camera::main look at no object that has nothing to show.
// Drawables stay in hierarchy order (the order a walk of the active tree meets them; components
// of one object in their order): the renderer's batches and instances follow it.
// Depends on: World (roots, children, order_version), Services::own.
// Traps: entries are plain pointers, sound because a component leaves before its object goes.
// A reparenting reorders the tree: the next drawables() rebuilds the list with one walk.
#pragma once

#include "engine/core/tags.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Camera;
class Component;
class GameObject;
class MeshRenderer;
class ParticleEffect;
class World;

class RenderList {
 public:
  struct Drawable {
    MeshRenderer* mesh = nullptr;      ///< one of the two is set
    ParticleEffect* effect = nullptr;
  };

  /// The world's list, made on first use.
  static RenderList& of(World& world);
  /// The world's list, or nullptr when nothing ever joined one.
  static const RenderList* find(const World& world);

  void join(MeshRenderer& mesh);
  void join(ParticleEffect& effect);
  void join(Camera& camera);
  void leave(const Component& c);

  /// The live drawables in hierarchy order.
  const std::vector<Drawable>& drawables(const World& world);
  /// The first live camera, in hierarchy order, whose object is tagged `tag`; or nullptr.
  Camera* first_camera_tagged(Tag tag) const;

 private:
  void join(Drawable d, const GameObject& object);
  void rebuild(const World& world);

  std::vector<Drawable> drawables_;       // hierarchy order, unless order_seen_ is stale
  std::vector<Drawable> rebuilt_;         // scratch of rebuild()
  std::vector<Camera*> cameras_;          // join order
  std::uint64_t order_seen_ = 0;          // the world's order_version the list was ordered at
  bool stale_ = true;
  // Scratch ancestor chains (root first) for comparing two objects' places.
  mutable std::vector<const GameObject*> chain_a_, chain_b_;
  [[nodiscard]] bool before(const Component& a, const Component& b) const;
};

}  // namespace eng
