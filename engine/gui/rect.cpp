/*
 * Finds a rect's place by climbing to the nearest root canvas, then composing one Frame per level
 * on the way back down. Queries on the live tree recompute this at each call and cache nothing, so
 * changed anchors or transforms count from the next query. local() and pivot_in_parent() hold the
 * anchor arithmetic, shared by in_parent() and the walk.
 */
#include "engine/gui/rect.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/gui/canvas.h"

#include <algorithm>

namespace eng {
namespace {

// How a laid-out object maps its own space to canvas units: canvas = origin + scale * local.
struct Frame {
  glm::vec2 origin{0.0f};
  glm::vec2 scale{1.0f};
  Box local;  // its rectangle in its own space
};

const Canvas* root_canvas_on(const GameObject& o) {
  const Canvas* c = o.get<Canvas>();
  return c && c->is_root() ? c : nullptr;
}

// The nearest ancestor that lays out its children: a rect or a root canvas.
const GameObject* layout_parent(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->get<Rect>() || root_canvas_on(*p)) return p;
  return nullptr;
}

std::optional<Frame> frame_of(const GameObject& o) {
  // A root canvas ends the recursion, even when its object also has a Rect, whose fields are then
  // not consulted.
  if (const Canvas* c = root_canvas_on(o)) return Frame{{0.0f, 0.0f}, {1.0f, 1.0f}, Box{{0.0f, 0.0f}, c->size()}};
  const GameObject* p = layout_parent(o);
  if (!p) return std::nullopt;
  std::optional<Frame> pf = frame_of(*p);
  const Rect* r = o.get<Rect>();
  if (!pf || !r) return pf;
  // The pivot becomes the child's origin. With a parent origin of (100, 50), a parent scale of 2
  // and a pivot at (10, 20), it lands at (120, 90); scales multiply down the chain.
  const glm::vec2 pivot = r->pivot_in_parent(pf->local) + glm::vec2(o.transform.local_position);
  return Frame{pf->origin + pf->scale * pivot, pf->scale * glm::vec2(o.transform.local_scale),
               r->local(pf->local.size())};
}

// A negative scale swaps corners, so min and max are picked again for each axis.
Box ordered(glm::vec2 a, glm::vec2 b) { return {glm::min(a, b), glm::max(a, b)}; }

}  // namespace

void Rect::set_offset_min(glm::vec2 v) {
  const glm::vec2 d = v - offset_min();
  size_delta -= d;
  // Keeps the upper-right corner still. With size 100, pivot 0.5 and position 0, moving offset_min
  // from -50 to -30 gives size 80 and position 10, and offset_max stays 50.
  anchored_position += d * (glm::vec2(1.0f) - pivot);
}

void Rect::set_offset_max(glm::vec2 v) {
  const glm::vec2 d = v - offset_max();
  size_delta += d;
  anchored_position += d * pivot;
}

Box Rect::local(glm::vec2 parent_size) const {
  // Stretched anchors 0 to 1 in a parent 800 wide with a size_delta of -40 give a width of 760.
  const glm::vec2 size = parent_size * (anchor_max - anchor_min) + size_delta;
  return {-pivot * size, (glm::vec2(1.0f) - pivot) * size};
}

glm::vec2 Rect::pivot_in_parent(const Box& parent) const {
  const glm::vec2 anchor = anchor_min + (anchor_max - anchor_min) * pivot;
  return parent.min + parent.size() * anchor + anchored_position;
}

Box Rect::in_parent(const Box& parent) const {
  const Box l = local(parent.size());
  const glm::vec2 at = pivot_in_parent(parent);
  return {at + l.min, at + l.max};
}

std::optional<Box> Rect::parent_box() const {
  const GameObject* p = layout_parent(object());
  if (!p) return std::nullopt;
  std::optional<Frame> f = frame_of(*p);
  if (!f) return std::nullopt;
  return f->local;
}

std::optional<Box> Rect::local_box() const {
  std::optional<Frame> f = frame_of(object());
  if (!f) return std::nullopt;
  return f->local;
}

glm::vec2 Rect::size() const {
  std::optional<Box> b = local_box();
  return b ? b->size() : glm::vec2(0.0f);
}

void Rect::set_size(glm::vec2 s) {
  std::optional<Box> p = parent_box();
  // Without a parent box the anchors' span counts as zero, so size_delta takes the whole size.
  size_delta = s - (p ? p->size() : glm::vec2(0.0f)) * (anchor_max - anchor_min);
}

std::optional<Box> Rect::canvas_box() const {
  std::optional<Frame> f = frame_of(object());
  if (!f) return std::nullopt;
  return ordered(f->origin + f->scale * f->local.min, f->origin + f->scale * f->local.max);
}

std::optional<Box> Rect::screen_box() const {
  std::optional<Box> b = canvas_box();
  const Canvas* c = canvas();
  if (!b || !c) return std::nullopt;
  const float s = c->scale_factor();
  const float h = c->screen().y;
  // Flipping y swaps the edges: at scale 2 on a screen 1000 pixels high, canvas y 100 to 150
  // becomes 700 to 800.
  return Box{{b->min.x * s, h - b->max.y * s}, {b->max.x * s, h - b->min.y * s}};
}

Canvas* Rect::canvas() const { return Canvas::root_of(object()); }

void Rect::reflect(Registry& r) {
  r.component<Rect>("Rect")
      .field("anchor_min", &Rect::anchor_min)
      .field("anchor_max", &Rect::anchor_max)
      .field("pivot", &Rect::pivot)
      .field("anchored_position", &Rect::anchored_position)
      .field("size_delta", &Rect::size_delta);
}

}  // namespace eng
