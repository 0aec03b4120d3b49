// The shake a hit gives a target's model: a position, a rotation and a scale shake at once, each
// of `duration` seconds and `strength`, vibrato 10, randomness 90, fading out, positions not
// snapped. Each shake ends where its value stood when it began.
#pragma once

namespace eng {
class GameObject;
}

namespace crewgun {

void shake_hit_model(eng::GameObject& model, float duration, float strength);

}  // namespace crewgun
