// Load: the loader scene's hand-over. Before its first frame it starts loading the game scene
// "levels" in the background with activation held back (the load then waits at progress 0.9).
// Each frame it sums the frame time; once at least 5 s have passed and the game scene is read, it
// switches the banner "b" on, schedules the placement "sf" every 15 s (no delay) and lets the
// game scene in — once. The banner and the schedule live in the ad layer, which survives scene
// loads, so they go on for as long as the game runs; a later visit to the loader schedules
// nothing new (the tools keep one entry per key).
// The loading bar, if the scene gives one, fills with the 5 s rule up to 90 % and shows the last
// 10 % only once the game scene is read: a slow load is seen waiting near the end.
// Depends on: the facade (sdk/qor_global.h), the scene manager, gui (Rect, Text).
// Traps: no time-out — a game scene that never reads keeps the loader up (the hosts end a run
// whose scene load failed). The "sf" action holds the world only: the loader is gone by the
// time it first runs.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"

namespace eng {
class Registry;
}

namespace crewgun {

class Load : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  eng::AsyncLoad load;            ///< the running load of the game scene
  float time = 0.0f;              ///< seconds since the loader started, summed from frame times
  eng::Ref<eng::Rect> bar_fill;   ///< the bar's fill, stretched from the left by its anchor_max.x
  eng::Ref<eng::Text> bar_label;  ///< the percentage shown on the bar

  static constexpr float min_seconds = 5.0f;

  /// The bar's fill, 0..1, after `seconds` with the load at `progress` (0..0.9 read, 1 active).
  static float BarFill(float seconds, float progress);

 protected:
  void on_start() override;
  void on_update() override;

 private:
  void HandOver();
  void ShowBar();
  int shown_percent_ = -1;
};

}  // namespace crewgun
