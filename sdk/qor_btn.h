// QorBtn: turns a UI element or a 3D object into a publisher button. A press opens the age-rating
// or the privacy panel (messages to the object named "QorTools"), requests an ad placement, or
// makes the SDK's more-games call; an accompanying button requests its placement each time it is
// enabled (each time the screen it sits on is shown) and does nothing when pressed.
//   SCREEN     a UI element: a UI Button on the object is used, or added, before the first frame
//   COLLISION  a 3D object with a collider: a pointer press whose ray from the main camera first
//              meets the object's own collider is a press
// Channel limit: a button whose `channel` is not NONE works only on that channel. On any other
// channel it is shown or hidden, before its first frame, as `isActive` says, and a SCREEN button
// is not wired (a COLLISION button still reacts to presses while shown).
// Follow-up: `callBack`, when not empty, is the placement requested once the ad manager runs the
// success action of `key`'s request.
// Depends on: the facade (sdk/qor_global.h), gui (Button), physics (ray casts), Input, Camera.
// Traps: the follow-up may run after the button is gone (an ad closes in a later scene): it holds
// only the world and the key, never the button.
#pragma once

#include "ads/qor_type.h"
#include "engine/core/component.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class QorBtn : public eng::Component {
 public:
  enum class BtnType : std::int32_t { AGE = 0, PRIVACY = 1, AD_CLICK_EVENT = 2, ACCOMPANYING = 3, MORE_GAME = 4 };
  enum class UseType : std::int32_t { SCREEN = 0, COLLISION = 1 };

  static void reflect(eng::Registry& registry);
  static const std::vector<std::pair<std::string, BtnType>>& BtnTypeNames();
  static const std::vector<std::pair<std::string, UseType>>& UseTypeNames();

  QorType::Channel channel = QorType::Channel::NONE;  ///< the only channel it works on; NONE: every one
  bool isActive = true;                               ///< on another channel: shown (true) or hidden (false)
  BtnType btnType = BtnType::AGE;                     ///< what a press does
  UseType useType = UseType::SCREEN;                  ///< how a press is detected
  std::string key;                                    ///< placement of AD_CLICK_EVENT and ACCOMPANYING
  std::string callBack;                               ///< follow-up placement; empty for none

  /// What a press does, by btnType.
  void OnPress();

 protected:
  void on_start() override;
  void on_enable() override;
  void on_update() override;

 private:
  [[nodiscard]] bool OnItsChannel();
  void Request();
};

}  // namespace crewgun
