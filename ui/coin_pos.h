// CoinPos: one coin image of the main screen's pool, flown from where it rests to the coin
// counter's icon when a coin is picked up on the track (UiManager::animate_coin_game).
// At creation it keeps its own Rect and its anchored position (its resting place); whenever it
// is disabled it goes back there. animate(): one sequence — to the icon over [0.5, 1] s (a draw
// from the World's seeded Random), in-out-back; then a scale and a position shake of the icon's
// parent (the counter group: 0.5 s, strength 0.1, vibrato 5, fading out); then the image hides.
// Depends on: the World's Tweens service (none: the image hides at once), Rect.
// Traps:
//   - The icon's place is read when the flight starts, as an anchored position in this image's
//     own frame: with image and icon in frames of the same geometry that is the icon's own
//     anchored position; in other frames the image still lands on the icon's spot on screen.
//   - Animating an image still in flight ends that flight where it is and starts a new one from
//     there; hiding the image (a disable) ends its flight too, so a resting image never drifts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/gui/rect.h"
#include "engine/tween/tween.h"

#include <glm/vec2.hpp>

namespace eng {
class Registry;
}

namespace crewgun {

class CoinPos : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  glm::vec2 pos{0.0f};                ///< resting anchored position, canvas units (kept at creation)
  eng::Ref<eng::Rect> rect;           ///< this image's own rectangle (kept at creation)
  eng::Ref<eng::Rect> coin_ingame;    ///< the counter's coin icon: where the flight ends

  /// Starts one flight from wherever the image is now.
  void animate();

  /// The anchored position, in this image's frame, that puts its pivot on `target`'s pivot
  /// (the target's own anchored position when both frames agree).
  static glm::vec2 target_in_frame(const eng::Rect& self, const eng::Rect& target);

 protected:
  void on_create() override;
  void on_disable() override;

 private:
  eng::Sequence flight_;
};

}  // namespace crewgun
