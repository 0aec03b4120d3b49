/*
 * Holds a background scene load until both a minimum time and the load itself are done, then
 * starts the ads and releases the scene. The load's own activation flag records that the hand-over
 * has happened.
 */
#include "ui/load.h"

#include "engine/content/registry.h"
#include "sdk/qor_global.h"

#include <algorithm>
#include <cmath>

namespace crewgun {

void Load::reflect(eng::Registry& registry) {
  registry.component<Load>("Load")
      .field("time", &Load::time)
      .field("bar_fill", &Load::bar_fill)
      .field("bar_label", &Load::bar_label);
}

// The smaller of two limits wins: 2.5 s gives 0.5 by time; 6 s at progress 0.4 gives 0.9; 6 s at
// progress 0.9 gives 1.
float Load::BarFill(float seconds, float progress) {
  const float by_time = std::clamp(seconds / min_seconds, 0.0f, 1.0f);
  const float by_load = progress >= 0.9f ? 1.0f : 0.9f;
  return std::min(by_time, by_load);
}

void Load::on_start() {
  load = world().scenes().load_async("levels");
  // Must directly follow the start of the load, or the scene could take over before the minimum
  // time.
  load.set_allow_activation(false);
  ShowBar();
}

void Load::on_update() {
  time += this->eng::Component::time().delta;
  ShowBar();
  // HandOver() sets allow_activation, so this test also stops a second hand-over.
  if (time < min_seconds || load.allow_activation() || load.progress() < 0.9f) return;
  HandOver();
}

void Load::HandOver() {
  QorGlobal::StartAds(world()).CallRefreshBanner("b", true);
  eng::World& w = world();
  QorGlobal::Schedule(
      w, "sf", [&w] { QorGlobal::StartAds(w).CallAds("sf"); }, 15.0f, 0.0f);
  load.set_allow_activation(true);
}

void Load::ShowBar() {
  const float fill = BarFill(time, load.progress());
  if (eng::Rect* rect = bar_fill.get()) rect->anchor_max.x = fill;
  // The small bias keeps 2.5 s of summed float frame times (2.4999998) from showing 49 %.
  const int percent = int(std::floor(fill * 100.0f + 0.01f));
  // The text is rebuilt only when the whole percentage changes; starting from -1 makes the first 0
  // % count as a change.
  if (eng::Text* label = bar_label.get(); label && percent != shown_percent_) {
    shown_percent_ = percent;
    label->set_number(percent);
    label->text += '%';
  }
}

}  // namespace crewgun
