// What every bullet target (block, barrel, safe, giant) shows of a hit beside its own response:
// the flash and squash of its model, when the model carries a HitPunch, and the damage dealt
// rising from just above its count label (DamageNumbers::instance, when there is one).
// Visual only: nothing here changes the hit.
#pragma once

namespace eng {
class Component;
class GameObject;
class Label;
}  // namespace eng

namespace crewgun {

/// `target` is the component taking the hit, `model` its visible model (may be nullptr),
/// `count` the label showing its health (may be nullptr: the number then rises from the target's
/// own position), `dealt` what the hit took off its health.
void show_hit_feedback(const eng::Component& target, eng::GameObject* model, const eng::Label* count, int dealt);

}  // namespace crewgun
