/*
 * Passes each request to the UiManager and SoundManager instances if they exist; a missing one
 * skips its half only.
 */
#include "ui/feedback.h"

#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

#include <utility>

namespace crewgun {

void vibrate_and_play(std::string sound) {
  if (auto* ui = UiManager::instance) ui->_vibrate();
  play_sound(std::move(sound));
}

void play_sound(std::string sound) {
  if (auto* player = SoundManager::instance) player->Play(std::move(sound));
}

}  // namespace crewgun
