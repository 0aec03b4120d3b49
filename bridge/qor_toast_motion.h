// QorToastMotion: how a toast shows and ends. From its first frame it holds the toast for `hold`
// seconds, fades its labels and images out over `fade` seconds while it rises `rise` units, and
// then sends the named message `end_message` ("DestroySelf" in the toast template) to its own
// object, which QorToast answers by destroying the toast.
// Depends on: the World's Tweens service and the gui tweens (fade, anchored move); without
// Tweens it waits the same time and sends the message all the same.
// Traps: the clock is real (unscaled) time, so a toast shown while an ad pause holds the time
// scale at 0 still goes away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <string>

namespace eng {
class Registry;
}

namespace crewgun {

class QorToastMotion : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float hold = 1.2f;                        ///< seconds the toast stays fully shown
  float fade = 0.6f;                        ///< seconds of the fade-out
  float rise = 60.0f;                       ///< canvas units the toast moves up while it fades
  std::string end_message = "DestroySelf";  ///< named message sent to its object at the end

 protected:
  void on_start() override;

 private:
  eng::Routine end_later(float seconds);
  void end();
  bool ended_ = false;
};

}  // namespace crewgun
