// SdlMixerBackend: the device sound backend, on SDL_mixer. Each voice of the Audio service owns
// one mixer channel (voice n plays on channel n - 1), so playing on a voice again restarts its
// channel instead of layering a second copy. Each WAV file is decoded once (Mix_LoadWAV_RW from
// the clip's bytes, read through the content source) and kept until the backend goes; a file
// that fails is logged once and then plays nothing.
// The device opens lazily, at the first play. When no audio device can be opened (CI, a headless
// box, SDL_AUDIODRIVER naming nothing usable) it logs one line and then behaves as the null
// backend: every play and stop does nothing.
// Depends on: SDL2 and SDL2_mixer, seen by the .cpp only; the Log, attached after the Runtime is
// built (set_sdl_mixer_log), lines before that go to stderr.
// Traps: the backend owns its SDL audio subsystem reference and the mixer; destroy it before
// SDL_Quit (the Runtime does, as it owns the Audio service). Main thread only.
//
// For the desktop host: put the factory in RuntimeOptions and attach the log once the Runtime
// exists; nothing else is needed (the host keeps calling SDL_Init for video and events only):
//   options.audio_backend = eng::sdl_mixer_backend_factory();
//   eng::Runtime rt(options, hooks);
//   eng::set_sdl_mixer_log(rt.audio().backend(), rt.log());
// The headless host and the tests leave audio_backend empty and keep the recording backend.
#pragma once

#include "engine/audio/audio.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace eng {

class Log;

/// How the mixer device is opened.
struct SdlMixerDef {
  int frequency = 44100;     ///< output samples per second
  int chunk_size = 1024;     ///< samples per mixing buffer; smaller = lower latency
  int max_channels = 64;     ///< voices beyond this play nothing (logged once)
};

class SdlMixerBackend final : public AudioBackend {
 public:
  explicit SdlMixerBackend(const SdlMixerDef& def = {}, Log* log = nullptr);
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  void play(const PlayEvent& e) override;
  void stop(VoiceId voice) override;

  void set_log(Log* log) { log_ = log; }

  /// Opens the device now (play() does it when needed). false when no device could be opened,
  /// now or at an earlier try; the backend then stays silent.
  [[nodiscard]] bool open();
  bool is_open() const { return state_ == State::open; }
  bool failed() const { return state_ == State::failed; }
  /// The mixer channel of a voice (voice - 1), or -1 for voice 0 or one beyond max_channels.
  int channel_of(VoiceId voice) const;
  /// The voice's channel is sounding now.
  [[nodiscard]] bool is_playing(VoiceId voice) const;
  /// Channels sounding now, across all voices.
  int playing_channels() const;
  /// Files loaded and kept (failed files not counted).
  std::size_t cached_clips() const;

 private:
  enum class State { closed, open, failed };
  void write(bool error, const std::string& text) const;

  SdlMixerDef def_;
  Log* log_;
  State state_ = State::closed;
  bool subsystem_ = false;       // holds a reference on SDL's audio subsystem
  int channels_ = 0;             // allocated mixer channels
  bool warned_channels_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by clip path; nullptr = failed to load
};

/// For RuntimeOptions::audio_backend.
AudioBackendFactory sdl_mixer_backend_factory(const SdlMixerDef& def = {});
/// Points an SdlMixerBackend at the log; any other backend is left alone.
void set_sdl_mixer_log(AudioBackend& backend, Log& log);

}  // namespace eng
