// HighScore: the marker on the track captioned "最高分数". Before its first frame it gives the
// text label of its child 1 the main screen's font and the caption; at the end of a won run it
// glides along the track (its local z) to where the player stopped, in 1 s. Its position is not
// stored: each scene load puts it back.
// Depends on: UiManager::instance (font), the Tweens service.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class HighScore : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  /// Glides the marker's local z to `z_poz` over 1 s, linear.
  void set_high_score(float z_poz);

 protected:
  void on_start() override;
};

}  // namespace crewgun
