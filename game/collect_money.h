// CollectMoney: a coin on the track (placed, or spilled by a money block). When the player's
// collider (tag "Player") touches it, it pays two coins, flies a coin icon to the counter,
// vibrates, plays "coin" and is destroyed at the end of the frame. It pays once, also when the
// player's collider meets it twice in one frame.
// Depends on: UiManager::instance (increase_money, animate_coin_game, _vibrate),
// SoundManager::instance (Play).
// Traps: a coin still inside a whole numbered block is not picked up.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Registry;
}

namespace crewgun {

class CollectMoney : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

 protected:
  void on_trigger_enter(eng::Component& other) override;

 private:
  bool taken_ = false;
};

}  // namespace crewgun
