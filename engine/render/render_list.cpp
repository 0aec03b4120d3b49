/*
 * Keeps drawables in hierarchy order while doing as little sorting as it can. A join into an
 * ordered list inserts at the right place; once the tree's order has changed, joins just append
 * and the next drawables() call rebuilds everything in one walk. Cameras stay in join order and
 * are compared only when one is looked up by tag.
 */
#include "engine/render/render_list.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"

#include <algorithm>

namespace eng {

namespace {

const Component& component_of(const RenderList::Drawable& d) {
  return d.mesh ? static_cast<const Component&>(*d.mesh) : static_cast<const Component&>(*d.effect);
}

// Root first, so that two chains can be compared from the top down.
void chain_of(const GameObject& o, std::vector<const GameObject*>& out) {
  out.clear();
  for (const GameObject* at = &o; at; at = at->parent()) out.push_back(at);
  std::reverse(out.begin(), out.end());
}

// Whether `a` comes before `b` among the ids of one parent's children (or the roots).
bool earlier_among(const std::vector<ObjectId>& ids, ObjectId a, ObjectId b) {
  for (ObjectId id : ids) {
    if (id == a) return true;
    if (id == b) return false;
  }
  return false;
}

}  // namespace

RenderList& RenderList::of(World& world) { return world.services().own<RenderList>(); }

const RenderList* RenderList::find(const World& world) { return world.services().get<RenderList>(); }

// Finds where the two ancestor chains part and asks which branch the shared parent lists first.
// For R > A > x and R > B > y the chains part at index 1, so R's children decide.
bool RenderList::before(const Component& a, const Component& b) const {
  const GameObject& oa = a.object();
  const GameObject& ob = b.object();
  if (&oa == &ob) {
    for (const auto& c : oa.components()) {
      if (c.get() == &a) return true;
      if (c.get() == &b) return false;
    }
    return false;
  }
  chain_of(oa, chain_a_);
  chain_of(ob, chain_b_);
  std::size_t i = 0;
  while (i < chain_a_.size() && i < chain_b_.size() && chain_a_[i] == chain_b_[i]) ++i;
  // The objects differ, so at most one chain can run out here.
  if (i == chain_a_.size()) return true;   // a's object is an ancestor of b's: met first
  if (i == chain_b_.size()) return false;
  // Parting at index 0 means two separate roots, which have no parent to list them.
  const std::vector<ObjectId>& siblings = i == 0 ? oa.world().roots() : chain_a_[i - 1]->children();
  return earlier_among(siblings, chain_a_[i]->id(), chain_b_[i]->id());
}

void RenderList::join(Drawable d, const GameObject& object) {
  // A binary search needs a list sorted by the current tree, so a stale one is only appended to.
  // Setting stale_ makes later joins append too, until the rebuild.
  if (stale_ || object.world().order_version() != order_seen_) {
    stale_ = true;
    drawables_.push_back(d);
    return;
  }
  const Component& c = component_of(d);
  const auto at = std::upper_bound(drawables_.begin(), drawables_.end(), &c,
                                   [this](const Component* x, const Drawable& e) { return before(*x, component_of(e)); });
  drawables_.insert(at, d);
}

void RenderList::join(MeshRenderer& mesh) { join(Drawable{.mesh = &mesh}, mesh.object()); }
void RenderList::join(ParticleEffect& effect) { join(Drawable{.effect = &effect}, effect.object()); }
void RenderList::join(Camera& camera) { cameras_.push_back(&camera); }

// A component that is not listed is ignored, so leaving twice does no harm.
void RenderList::leave(const Component& c) {
  // Removing keeps the order of the rest.
  if (auto it = std::find_if(drawables_.begin(), drawables_.end(), [&](const Drawable& d) { return &component_of(d) == &c; });
      it != drawables_.end()) {
    drawables_.erase(it);
    return;
  }
  std::erase(cameras_, &c);
}

void RenderList::rebuild(const World& world) {
  rebuilt_.clear();
  // One walk of the active tree: the live ones it meets are exactly those listed.
  world.walk_active([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (!c->is_live()) continue;
      // The cast also matches types derived from MeshRenderer, such as SkinnedMeshRenderer.
      if (auto* mesh = dynamic_cast<MeshRenderer*>(c.get()))
        rebuilt_.push_back({.mesh = mesh});
      else if (auto* effect = dynamic_cast<ParticleEffect*>(c.get()))
        rebuilt_.push_back({.effect = effect});
    }
    return true;
  });
  // Swapping keeps the old buffer as scratch for the next rebuild.
  drawables_.swap(rebuilt_);
  order_seen_ = world.order_version();
  stale_ = false;
}

// The reference is to the live list: a join or leave during iteration can invalidate its
// iterators.
const std::vector<RenderList::Drawable>& RenderList::drawables(const World& world) {
  if (stale_ || world.order_version() != order_seen_) rebuild(world);
  return drawables_;
}

// Though const, before() writes the shared scratch chains, so two threads must not call this on
// one list at once.
Camera* RenderList::first_camera_tagged(Tag tag) const {
  Camera* found = nullptr;
  for (Camera* cam : cameras_)
    if (cam->object().tag == tag && (!found || before(*cam, *found))) found = cam;
  return found;
}

}  // namespace eng
