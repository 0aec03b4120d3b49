// The player's feedback for a game event: one haptic pulse and one named sound, each only while
// its stored setting is on (UiManager::_vibrate, SoundManager::Play). Nothing without them.
#pragma once

#include <string>

namespace crewgun {

void vibrate_and_play(std::string sound);

}  // namespace crewgun
