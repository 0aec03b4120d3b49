/*
 * Flies one pooled coin image to the counter's icon and brings it back to rest. Creation records
 * the resting place, animate() builds a single sequence held in flight_, and the sequence's last
 * act is to deactivate the object. That deactivation leads into on_disable(), which does the
 * actual return, so an image hidden early and one that landed are reset by the same code.
 */
#include "ui/coin_pos.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/gui/gui_tweens.h"
#include "engine/tween/tweens.h"

namespace crewgun {

namespace {

// Used for both shakes and for the interval after them, so the image hides as the shakes end.
constexpr float kLandShakeSeconds = 0.5f;

// The pivot is a fraction of the box: min (100, 200), size (80, 40) and pivot (0.5, 0.5) give
// (140, 220). A rectangle without a canvas box counts as the origin.
glm::vec2 pivot_on_canvas(const eng::Rect& r) {
  const std::optional<eng::Box> box = r.canvas_box();
  if (!box) return glm::vec2(0.0f);
  return box->min + box->size() * r.pivot;
}

}  // namespace

void CoinPos::reflect(eng::Registry& registry) {
  registry.component<CoinPos>("CoinPos")
      .field("pos", &CoinPos::pos)
      .field("rect", &CoinPos::rect)
      .field("coin_ingame", &CoinPos::coin_ingame)
      .handler("animate", &CoinPos::animate);
}

void CoinPos::on_create() {
  eng::Rect* own = object().get<eng::Rect>();
  rect = own;
  if (own) pos = own->anchored_position;
}

void CoinPos::on_disable() {
  // The flight is ended first, so that no later step of it can move the image off the resting
  // place written below.
  flight_.kill();
  if (eng::Rect* own = rect.get()) {
    own->anchored_position = pos;
    object().transform.local_scale = glm::vec3(1.0f);
  }
}

glm::vec2 CoinPos::target_in_frame(const eng::Rect& self, const eng::Rect& target) {
  // Adds the canvas distance between the pivots to the current anchored position: from (10, 20),
  // with pivots at (100, 100) and (400, 700), the result is (310, 620).
  return self.anchored_position + (pivot_on_canvas(target) - pivot_on_canvas(self));
}

void CoinPos::animate() {
  eng::Rect* own = rect.get();
  eng::Tweens* tweens = eng::Tweens::of(world());
  eng::Rect* icon = coin_ingame.get();
  if (!own || !tweens || !icon) {
    object().set_active(false);
    return;
  }
  // Drawn only after the checks above, so a call that cannot fly takes nothing from the seeded
  // sequence.
  const float duration = random().range(0.5f, 1.0f);
  const glm::vec2 end = target_in_frame(*own, *icon);
  // The callbacks run up to a second or more later, so they keep ids and resolve them then; an
  // object that is gone is skipped.
  const eng::ObjectId self = object().id();
  const eng::ObjectId group = icon->object().parent() ? icon->object().parent()->id() : eng::ObjectId{};
  eng::World* w = &world();
  flight_.kill();
  flight_ = tweens->sequence();
  flight_
      .append(eng::gui_tween::anchor_move(*own, end, duration).ease(eng::Ease::in_out_back))
      .append_callback([w, tweens, group] {
        // Shakes started over a running one would leave the group displaced when they end.
        eng::GameObject* g = w->resolve(group);
        if (!g || tweens->is_tweening(group)) return;
        tweens->shake_scale(*g, eng::ShakeDef{.duration = kLandShakeSeconds, .strength = glm::vec3(0.1f),
                                              .vibrato = 5, .randomness = 90.0f, .fade_out = true, .planar = true});
        // The is_tweening test is made once, before both shakes, so the scale shake just started
        // does not block this one.
        tweens->shake_position(*g, eng::ShakeDef{.duration = kLandShakeSeconds, .strength = glm::vec3(0.1f),
                                                 .vibrato = 5, .randomness = 90.0f, .snapping = false,
                                                 .fade_out = true, .planar = true});
      })
      .append_interval(kLandShakeSeconds)
      .on_complete([w, self] {
        if (eng::GameObject* o = w->resolve(self)) o->set_active(false);
      })
      .link(self);
}

}  // namespace crewgun
