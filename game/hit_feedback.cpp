#include "game/hit_feedback.h"

#include "engine/core/game_object.h"
#include "engine/gui/label.h"
#include "game/damage_numbers.h"
#include "game/hit_punch.h"

namespace crewgun {

namespace {

// From the middle of the count label to where its number starts: clear above the label (a count
// is about 1.3 units high, and the camera looks down on it) and a little towards the camera.
constexpr glm::vec3 above_count{0.0f, 1.45f, -0.2f};

}  // namespace

void show_hit_feedback(const eng::Component& target, eng::GameObject* model, const eng::Label* count, int dealt) {
  if (model)
    if (auto* punch = model->get<HitPunch>()) punch->punch();
  if (auto* numbers = DamageNumbers::instance) {
    const glm::vec3 from = count ? count->transform().position() : target.transform().position();
    numbers->show(target.object().id(), from + above_count, dealt);
  }
}

}  // namespace crewgun
