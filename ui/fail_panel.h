// FailPanel: the lose panel animating in. The first time the panel is shown (its first frame)
// six tweens start at once, each from what the panel's content gives: the backdrop fades to
// 0.4, the header and the coin total slide down to their places, the retry button grows to half
// size, the failure caption to full size, and the title types itself in ("挑战失败!").
// Depends on: the World's Tweens (none: nothing animates), the GUI's typewriter.
// Traps: content must start the backdrop transparent and the retry button and caption small.
// The coin total shows the stored coins (the game screen's counter is hidden on a loss).
// A missing reference skips its tween only. The retry button itself targets UiManager.btn_retry.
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

class FailPanel : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::Ref<eng::Rect> header;         ///< title bar; slides to anchored Y -151
  eng::Ref<eng::Rect> retry;          ///< retry button; grows to scale 0.5
  eng::Ref<eng::Rect> fail_txt;       ///< failure caption; grows to scale 1
  eng::Ref<eng::Image> panel_fade;    ///< dark backdrop; fades to alpha 0.4
  eng::Ref<eng::Label> level_failed;  ///< title text, typed in
  eng::Ref<eng::Rect> coins_total;    ///< coin total display; slides to anchored Y -315
  eng::Ref<eng::Label> coins_txt;     ///< the coin total's number: the stored coins, written on showing

 protected:
  void on_start() override;
};

}  // namespace crewgun
