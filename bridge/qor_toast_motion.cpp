/*
 * Plays a toast's hold, fade and rise, then sends its object the end message. on_start chooses
 * between tweens and a plain timed routine, and both paths finish in end().
 */
#include "bridge/qor_toast_motion.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/gui/gui_tweens.h"
#include "engine/gui/image.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/tween/tweens.h"

#include <algorithm>
#include <vector>

namespace crewgun {

void QorToastMotion::reflect(eng::Registry& registry) {
  registry.component<QorToastMotion>("QorToastMotion")
      .field("hold", &QorToastMotion::hold)
      .field("fade", &QorToastMotion::fade)
      .field("rise", &QorToastMotion::rise)
      .field("end_message", &QorToastMotion::end_message);
}

void QorToastMotion::on_start() {
  // Negative times count as 0. With the defaults the message goes out after 1.2 + 0.6 = 1.8
  // seconds.
  const float hold_s = std::max(hold, 0.0f), fade_s = std::max(fade, 0.0f);
  std::vector<eng::Text*> labels;
  std::vector<eng::Image*> images;
  object().get_in_children(labels, true);
  object().get_in_children(images, true);
  eng::Tweens* tweens = eng::Tweens::of(world());
  // With nothing to fade there would be no tween to carry the completion callback, so a routine
  // waits instead.
  if (!tweens || (labels.empty() && images.empty())) {
    start_routine(end_later(hold_s + fade_s));
    return;
  }
  const eng::ObjectId self = object().id();
  // Every fade has the same timing; the last one started ends the toast.
  auto fade_out = [&](auto& graphic) {
    return eng::gui_tween::fade(graphic, 0.0f, fade_s).delay(hold_s).real_time().link(self);
  };
  eng::Tween last;
  // Images come second, so `last` is a label's fade only when there are no images.
  for (eng::Text* l : labels) last = fade_out(*l);
  for (eng::Image* i : images) last = fade_out(*i);
  last.on_complete([this] { end(); });
  if (auto* rect = object().get<eng::Rect>(); rect && rise != 0.0f)
    eng::gui_tween::anchor_move_y(*rect, rect->anchored_position.y + rise, fade_s).delay(hold_s).real_time().link(self);
}

eng::Routine QorToastMotion::end_later(float seconds) {
  co_await eng::wait_realtime(seconds);
  end();
}

void QorToastMotion::end() {
  if (ended_) return;
  // Set before sending, so end() sends the message at most once.
  ended_ = true;
  world().send_message(object(), end_message);
}

}  // namespace crewgun
