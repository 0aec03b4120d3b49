// The player's feedback for a game event: one haptic pulse and one named sound, each only while
// its stored setting is on (UiManager::_vibrate, SoundManager::Play). Nothing without them.
// play_sound is the sound alone, for events too frequent to pulse (a shot, a block breaking).
#pragma once

#include <string>

namespace crewgun {

void vibrate_and_play(std::string sound);
void play_sound(std::string sound);

}  // namespace crewgun
