// SoundManager: the sound player. Plays the game's short sounds by name, only while the stored
// sound setting is 1. The first one created publishes itself as `instance` and survives scene
// loads, so a sound started just before a load plays on; a copy met in a later scene removes
// its own object at creation.
// Each entry of `sounds` gets its own AudioSource on this object at creation, so a named sound
// never layers over itself: playing it again while it sounds restarts it.
// Names played in the game: "breakable", "stickman", "coin", "upgrade", "deploy", "win", "lose",
// "click", "button", "openskin".
// Depends on: GameManager::instance for the setting (none: silent), the engine's AudioSource.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <string>
#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

/// One named sound of the sound player.
struct Sounds {
  std::string name{};   ///< what callers play it by, case-sensitive
  eng::AudioClip clip{};
  eng::Ref<eng::AudioSource> audio{};  ///< made at creation; not authored
};

class SoundManager : public eng::Component {
 public:
  static SoundManager* instance;
  static void reflect(eng::Registry& registry);

  std::vector<Sounds> sounds;

  /// Plays the first entry named `name` from its start, if sound is on; an unknown name plays
  /// nothing and reports nothing.
  void Play(std::string name);

 protected:
  void on_create() override;
  void on_destroy() override;
};

}  // namespace crewgun
