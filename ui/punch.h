// Punch: a short scale pop on a UI object (an upgrade card when it is bought, a coin counter when
// its count changes): the scale swells by up to `strength`, swings back through its rest a
// little and settles exactly where it was, over `duration` seconds of game time.
//   punch_scale(card);
// A punch started while another still runs on the object first completes the one running (and
// any other tween of the object), so pops in quick succession never ratchet its scale up.
// Depends on: the World's Tweens service (none: nothing moves). Pooled: a punch allocates
// nothing.
// Traps: meant for objects no other tween drives; their rest scale is read when the pop begins.
#pragma once

namespace eng {
class GameObject;
}

namespace crewgun {

inline constexpr float punch_strength = 0.18f;  ///< largest swell, a fraction of the rest scale
inline constexpr float punch_duration = 0.3f;   ///< seconds

void punch_scale(eng::GameObject& obj, float strength = punch_strength, float duration = punch_duration);

}  // namespace crewgun
