// Coin burst: a ring of coin images bursts out from where they rest, then each flies on to a
// target (the coin counter's icon), whose group gives a small shake as each coin lands. Used by
// the bonus spin's payout (which adds the haptic pulse) and by the shop's purchases.
//   coin_burst(world(), coins, coin_ingame);
// Per coin i of N: shown at once; out along the angle 360°·i/N by a radius drawn in [50, 300]
// canvas units over [1, 2] s (out-back easing), then to the target over [0.5, 1] s (out-back),
// then a scale and a position shake of the target's parent (0.3 s, strength 0.1, vibrato 5).
// The radius and both durations are drawn from the World's seeded Random, in that order per coin.
// Depends on: the World's Tweens service (none: nothing moves), Rect.
// Traps:
//   - The target's place is read when the burst starts, as an anchored position in each coin's
//     own frame: when coin and target share a parent it is the target's anchored position; in
//     different frames the coin still lands on the target's spot on screen.
//   - The coins are not hidden afterwards: they stay on the icon until their owner hides them.
//   - A coin still flying from an earlier burst stops there and bursts again from that spot, so
//     two flights never fight over one image.
//   - A landing shake is skipped while the target's parent is still shaking (or tweening): shakes
//     started on top of each other would leave the group displaced when they end.
//   - No target: the coins burst out and stay there.
#pragma once

#include "engine/core/world.h"
#include "engine/gui/rect.h"

#include <span>

namespace crewgun {

/// Starts the burst; returns at once (the tweens run in game time).
void coin_burst(eng::World& world, std::span<const eng::Ref<eng::Rect>> coins, const eng::Ref<eng::Rect>& target);

}  // namespace crewgun
