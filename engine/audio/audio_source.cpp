/*
 * Ties a component's life to one voice of the Audio service: stopping or disabling keeps the voice
 * for the next play, and destruction gives it back.
 */
#include "engine/audio/audio_source.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"

namespace eng {

void AudioSource::reflect(Registry& registry) {
  registry.component<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .handler("play", &AudioSource::play)
      .handler("stop", &AudioSource::stop);
}

Audio* AudioSource::audio() const { return services().get<Audio>(); }

void AudioSource::play() {
  Audio* a = audio();
  if (!a || !clip) return;
  // Opened at the first play that has a clip, so a source that never plays holds no voice.
  if (voice_ == 0) voice_ = a->open_voice();
  (void)a->play(voice_, clip, volume, object().name, loop);  // a clip that cannot play is logged by Audio
}

void AudioSource::stop() {
  if (Audio* a = audio(); a && voice_) a->stop(voice_);
}

bool AudioSource::is_playing() const {
  const Audio* a = audio();
  return a && voice_ && a->is_playing(voice_);
}

void AudioSource::on_enable() {
  if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() {
  if (Audio* a = audio(); a && voice_) a->close_voice(voice_);
  // Back to 0, so that stop and is_playing no longer reach an id that another source may hold by
  // now.
  voice_ = 0;
}

}  // namespace eng
