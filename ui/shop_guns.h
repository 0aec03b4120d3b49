// ShopGuns: one gun model on the shop's turntable. It turns about its own up axis while shown,
// and drops into place each time it is shown: from its resting place in the template it falls
// 2 units (0.6 s, out-back easing); hidden, it is put back at that resting place for the next drop.
// Depends on: the World's Tweens service (none: the model is shown where it rests, 2 units high).
// Traps: the resting place is read at the model's first activation, before its first drop moves
// it, so a model shown and hidden again within one frame still goes back to the right place.
#pragma once

#include "engine/core/component.h"

#include <glm/vec3.hpp>

namespace eng {
class Registry;
}

namespace crewgun {

class ShopGuns : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float speed_rotate = 45.0f;        ///< degrees per second about the model's own up axis
  glm::vec3 origin_pos{0.0f};        ///< local position the model rests at in the template

  static constexpr float drop_height = 2.0f;     ///< world units the model falls when shown
  static constexpr float drop_seconds = 0.6f;

 protected:
  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_update() override;
};

}  // namespace crewgun
