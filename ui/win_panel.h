// WinPanel: the first win panel animating in. The first time the panel is shown (its first
// frame) six tweens start at once, each from what the panel's content gives: the backdrop fades
// to half, the header and the coin total slide down to their places, the claim button and the
// spin bar grow to full size and the title types itself in ("恭喜过关!"). While the panel is up
// the glow behind the spin turns about its own forward axis at `speed` degrees per second.
// Depends on: the World's Tweens (none: nothing animates), the GUI's typewriter.
// Traps: content must start the backdrop transparent and the claim button and spin bar small
// (the tweens only grow and fade in). A missing reference skips its tween only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace eng {
class Image;
class Label;
class Rect;
class Registry;
}  // namespace eng

namespace crewgun {

class WinPanel : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::Ref<eng::Rect> header;            ///< title bar; slides to anchored Y -126
  eng::Ref<eng::Rect> claim_btn;         ///< claim button of the spin; grows to scale 1
  eng::Ref<eng::Rect> spin;              ///< the spin bar; grows to scale 1
  eng::Ref<eng::Rect> spin_glow_rotate;  ///< glow behind the spin; turns continuously
  eng::Ref<eng::Image> panel_fade;       ///< dark backdrop; fades to alpha 0.5
  float speed = 0.0f;                    ///< glow's turning speed, degrees per second
  eng::Ref<eng::Label> level_completed;  ///< title text, typed in
  eng::Ref<eng::Rect> coins_total;       ///< coin total display; slides to anchored Y -315

 protected:
  void on_start() override;
  void on_update() override;
};

}  // namespace crewgun
