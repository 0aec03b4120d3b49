/*
 * Sends the pulse, then the sound; each manager is checked separately, so a missing one does not
 * silence the other.
 */
#include "ui/feedback.h"

#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

#include <utility>

namespace crewgun {

void vibrate_and_play(std::string sound) {
  if (auto* ui = UiManager::instance) ui->_vibrate();
  if (auto* player = SoundManager::instance) player->Play(std::move(sound));
}

}  // namespace crewgun
