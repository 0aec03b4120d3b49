// AudioSource: a component that plays one clip on its own voice of the Audio service.
// play() starts the clip from the beginning; playing again while it sounds restarts it (one
// source never layers its clip over itself). With play_on_awake the clip starts each time the
// source becomes enabled; disabling or destroying the source stops it. A looping source sounds
// until it is stopped.
// Can be added at run time (obj.add<AudioSource>()), then given its clip.
// Depends on: the Audio service from world().services(); without one it plays nothing.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/component.h"

namespace eng {

class Registry;

class AudioSource : public Component {
 public:
  static void reflect(Registry& registry);

  AudioClip clip;
  bool play_on_awake = true;  ///< play when enabled
  float volume = 1.0f;        ///< 0-1; values outside are clamped at play
  bool loop = false;          ///< start again at the clip's end, until stopped

  void play();
  void stop();
  [[nodiscard]] bool is_playing() const;

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  Audio* audio() const;
  VoiceId voice_ = 0;
};

}  // namespace eng
