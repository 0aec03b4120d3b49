// SoundManager: the sound player. Plays the game's short sounds by name, only while the stored
// sound setting is 1. The first one created publishes itself as `instance` and survives scene
// loads, so a sound started just before a load plays on; a copy met in a later scene removes
// its own object at creation.
// Each entry of `sounds` gets its own AudioSource on this object at creation, so a named sound
// never layers over itself: playing it again while it sounds restarts it. An entry may also
// carry `takes` (the same sound a little higher or lower, each on its own source): every play
// picks one of the clip and its takes at random, from a fork of the World's seeded Random, so a
// run stays reproducible and these draws never shift the game's own. An entry's `min_interval`
// drops plays that come sooner than that after its last one (in unscaled time): full fire
// sounds as a beat, not a wall of noise.
// Names played in the game: "breakable" (a bullet's hit), "crunch" (a block or barrel breaks),
// "shot", "gate_gain", "gate_loss", "stickman" (stickmen join), "stickman_lost" (a hazard knocks
// them off), "coin", "upgrade", "deploy", "win", "lose", "click", "button", "openskin".
// Depends on: GameManager::instance for the setting (none: silent), the engine's AudioSource.
// Traps: callers pass short literals (at most 15 characters, kept inline by std::string), so a
// play in the middle of a run allocates nothing.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/world.h"

#include <limits>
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
  std::vector<eng::AudioClip> takes{};  ///< other takes; a play picks one of `clip` and these
  float volume = 1.0f;        ///< 0-1
  float min_interval = 0.0f;  ///< seconds; a play sooner than this after the last one is dropped
  eng::Ref<eng::AudioSource> audio{};  ///< made at creation; not authored
  std::vector<eng::Ref<eng::AudioSource>> take_audio{};  ///< one per take, made at creation
  double last_play = -std::numeric_limits<double>::infinity();  ///< unscaled seconds; run-time
};

class SoundManager : public eng::Component {
 public:
  static SoundManager* instance;
  static void reflect(eng::Registry& registry);

  std::vector<Sounds> sounds;

  /// Plays the first entry named `name` from its start, if sound is on (one of its takes, unless
  /// its minimum interval has not passed); an unknown name plays nothing and reports nothing.
  void Play(std::string name);

 protected:
  void on_create() override;
  void on_destroy() override;

 private:
  eng::AudioSource& add_source(const eng::AudioClip& clip, float volume);
  eng::Random takes_random_;
};

}  // namespace crewgun
