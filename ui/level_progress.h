// LevelProgress: the thin bar under the level badge that fills with the player's way along the
// track, from where it stands when the scene starts to the finish line. `bar` stays hidden until
// the run starts and is shown from then on; `fill`'s right anchor is the share covered, 0 to 1:
// (player z - start z) / (finish line z - start z), and 1 from the moment the line is crossed
// (FinishLevel::active), however far the line's trigger reaches.
// Depends on: PlayerController::instance (its z and game_run), the scene's FinishLevel (found
// once, when the run starts: the level is built by then), Rect.
// Traps: without a player or a finish line the bar stays hidden. The bar reads the player's
// progress only; it moves nothing and no rule reads it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/gui/rect.h"

namespace eng {
class Registry;
}

namespace crewgun {

class FinishLevel;

class LevelProgress : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::ObjectRef bar;         ///< what is drawn: hidden until the run starts
  eng::Ref<eng::Rect> fill;   ///< the filled part; its anchor_max.x is the progress

  /// The share of the way covered, 0 to 1 (0 before the finish line is known).
  float progress() const { return progress_; }

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void set_progress(float p);
  eng::Ref<FinishLevel> line_;
  float start_z_ = 0.0f;
  bool start_known_ = false;
  bool running_ = false;  // the run has started in this scene
  float progress_ = 0.0f;
};

}  // namespace crewgun
