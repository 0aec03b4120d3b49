#include "ui/coin_burst.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/gui/gui_tweens.h"
#include "engine/tween/tweens.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

namespace crewgun {

namespace {

/// The pivot of `r` on the canvas, or nullopt without a canvas above it.
std::optional<glm::vec2> canvas_pivot(const eng::Rect& r) {
  const auto box = r.canvas_box();
  if (!box) return std::nullopt;
  return box->min + box->size() * r.pivot;
}

/// Canvas units per unit of `r`'s parent frame (the parents' scales), 1 when unknown.
float parent_scale(const eng::Rect& r) {
  const eng::GameObject* parent = r.object().parent();
  const eng::Rect* pr = parent ? parent->get<eng::Rect>() : nullptr;
  if (!pr) return 1.0f;
  const auto box = pr->canvas_box();
  const glm::vec2 size = pr->size();
  if (!box || size.x <= 0.0f) return 1.0f;
  const float s = box->size().x / size.x;
  return s > 1e-4f ? s : 1.0f;
}

/// The anchored position, in `coin`'s frame, that puts its pivot on `target`'s pivot.
glm::vec2 landing(const eng::Rect& coin, const eng::Rect& target) {
  if (coin.object().parent() == target.object().parent()) return target.anchored_position;
  const auto from = canvas_pivot(coin);
  const auto to = canvas_pivot(target);
  if (!from || !to) return target.anchored_position;
  return coin.anchored_position + (*to - *from) / parent_scale(coin);
}

/// The landing shake of the target's group, unless it is still busy with one.
void shake_group(eng::World& world, eng::ObjectId group_id) {
  eng::Tweens* tweens = eng::Tweens::of(world);
  eng::GameObject* group = world.resolve(group_id);
  if (!tweens || !group || tweens->is_tweening(group_id)) return;
  const eng::ShakeDef def{.duration = 0.3f, .strength = glm::vec3(0.1f), .vibrato = 5, .randomness = 90.0f,
                          .snapping = false, .fade_out = true, .planar = true};
  tweens->shake_scale(*group, def);
  tweens->shake_position(*group, def);
}

}  // namespace

void coin_burst(eng::World& world, std::span<const eng::Ref<eng::Rect>> coins, const eng::Ref<eng::Rect>& target) {
  eng::Tweens* tweens = eng::Tweens::of(world);
  if (!tweens || coins.empty()) return;
  eng::Random& random = world.random();
  const std::size_t n = coins.size();
  for (std::size_t i = 0; i < n; ++i) {
    eng::Rect* coin = coins[i].get();
    if (!coin) continue;
    const eng::ObjectId coin_id = coin->object().id();
    tweens->kill(coin_id);  // an earlier flight of this coin stops where it is

    const float angle = static_cast<float>(i) / static_cast<float>(n) * 2.0f * std::numbers::pi_v<float>;
    const float radius = random.range(50.0f, 300.0f);
    const glm::vec2 rest = coin->anchored_position;
    coin->object().set_active(true);

    const float out_time = random.range(1.0f, 2.0f);
    const float in_time = random.range(0.5f, 1.0f);
    eng::Sequence seq = tweens->sequence();
    seq.append(eng::gui_tween::anchor_move(*coin, rest + glm::vec2(std::cos(angle), std::sin(angle)) * radius, out_time)
                   .ease(eng::Ease::out_back));
    const eng::Rect* goal = target.get();
    if (!goal) continue;
    seq.append(eng::gui_tween::anchor_move(*coin, landing(*coin, *goal), in_time).ease(eng::Ease::out_back));
    const eng::GameObject* group = goal->object().parent();
    if (!group) continue;
    seq.append_callback([&world, group_id = group->id()] { shake_group(world, group_id); });
  }
}

}  // namespace crewgun
