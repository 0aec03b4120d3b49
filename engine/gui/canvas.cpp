/*
 * Works out how many pixels make a canvas unit and which canvases are roots. Canvas takes the
 * screen size from the Device service and passes it to the CanvasScaler beside it, and size()
 * divides by the result. live_canvases() walks the tree afresh at each call, so its pointers
 * should not be kept past changes to the tree.
 */
#include "engine/gui/canvas.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/device/device.h"

#include <algorithm>
#include <cmath>

namespace eng {

float canvas_scale(glm::vec2 screen, glm::vec2 reference, float match) {
  // Phrased as a negated test so that a NaN size fails it too and gives 1.
  if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1.0f;
  const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
  // A 2160x1920 screen against a 1080x1920 reference has lw = 1 and lh = 0, so match 0.5 gives
  // 2^0.5, about 1.41.
  const float lw = std::log2(screen.x / reference.x);
  const float lh = std::log2(screen.y / reference.y);
  return std::exp2(lw + (lh - lw) * m);
}

float CanvasScaler::factor(glm::vec2 screen) const {
  if (mode == ScaleMode::constant_pixel_size)
    return std::isfinite(scale_factor) && scale_factor > 0 ? scale_factor : 1.0f;
  return canvas_scale(screen, reference_resolution, match);
}

glm::vec2 Canvas::screen() const {
  const Device* d = services().get<Device>();
  const glm::ivec2 px = d ? d->screen : Device{}.screen;
  // At least one pixel each way, so canvas_scale() gets a positive screen size even from a
  // zero-sized device.
  return {float(std::max(px.x, 1)), float(std::max(px.y, 1))};
}

float Canvas::scale_factor() const {
  const CanvasScaler* s = object().get<CanvasScaler>();
  return s ? s->factor(screen()) : 1.0f;
}

glm::vec2 Canvas::size() const { return screen() / scale_factor(); }

bool Canvas::is_root() const {
  for (const GameObject* p = object().parent(); p; p = p->parent())
    if (p->get<Canvas>()) return false;
  return true;
}

Canvas* Canvas::root_of(const GameObject& o) {
  Canvas* root = nullptr;
  // The walk goes on past the first canvas found; each one higher up replaces it, so the outermost
  // is left.
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* c = p->get<Canvas>()) root = c;
  return root;
}

void Canvas::reflect(Registry& r) { r.component<Canvas>("Canvas").field("sort_order", &Canvas::sort_order); }

void CanvasScaler::reflect(Registry& r) {
  r.component<CanvasScaler>("CanvasScaler")
      .field("mode", &CanvasScaler::mode,
             {{"constant_pixel_size", ScaleMode::constant_pixel_size},
              {"scale_with_screen_size", ScaleMode::scale_with_screen_size}})
      .field("reference_resolution", &CanvasScaler::reference_resolution)
      .field("match", &CanvasScaler::match)
      .field("scale_factor", &CanvasScaler::scale_factor);
}

namespace {

void collect(GameObject& o, std::vector<Canvas*>& out) {
  if (!o.active_self()) return;
  if (Canvas* c = o.get<Canvas>()) {
    if (c->is_live()) {
      // Stable insertion by sort order: equal orders keep hierarchy order.
      std::size_t at = out.size();
      out.push_back(c);
      // Orders 0, 5, 0 come out as first 0, second 0, 5, because the strict comparison stops at an
      // equal order.
      while (at > 0 && out[at - 1]->sort_order > c->sort_order) {
        out[at] = out[at - 1];
        --at;
      }
      out[at] = c;
    }
    // Stops even at a disabled canvas, so canvases nested below it are not listed as roots in its
    // place.
    return;
  }
  for (std::size_t i = 0; i < o.child_count(); ++i)
    if (GameObject* ch = o.child(i)) collect(*ch, out);
}

}  // namespace

void live_canvases(const World& world, std::vector<Canvas*>& out) {
  out.clear();
  for (ObjectId r : world.roots())
    if (GameObject* o = world.resolve(r)) collect(*o, out);
}

}  // namespace eng
