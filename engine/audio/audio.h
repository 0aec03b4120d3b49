// Audio: the sound service. Components play clips on voices (one voice plays one clip at a time,
// so playing again on a voice restarts it instead of layering it); the service reads each
// clip's header lazily, tells the backend, and keeps when each voice started so it can say
// whether it still sounds (by the clip's length, in unscaled time: sounds run on while the game
// time is paused). A looping play starts again at its end and sounds until it is stopped.
// Backends: RecordingAudioBackend (tests, headless: keeps every play with its clip, source and
// frame), NullAudioBackend (silence). The device backend (SDL_mixer) plugs into the same
// contract; only it may include SDL headers.
// Depends on: Content (clip files read through its source), Log, the World's Time.
// Traps: a bad clip is logged once per path and never retried; open voices must be closed
// (AudioSource does it when destroyed) and any left at shutdown are reported.
#pragma once

#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class Content;
class Log;
struct Time;

using VoiceId = std::uint32_t;  ///< 0 = no voice

/// One play as the backend and the observers see it.
struct PlayEvent {
  VoiceId voice = 0;
  const ClipInfo* clip = nullptr;
  std::string_view source{};  ///< name of the object that plays it
  float volume = 1.0f;      ///< 0-1
  bool loop = false;        ///< starts again at its end, until stopped
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts the clip on the voice from its first sample, cutting off what the voice played.
  virtual void play(const PlayEvent& e) = 0;
  virtual void stop(VoiceId voice) = 0;
};

/// Makes a host's sound backend once the World's clock exists (RuntimeOptions::audio_backend).
using AudioBackendFactory = std::function<std::unique_ptr<AudioBackend>(const Time& clock)>;

class NullAudioBackend final : public AudioBackend {
 public:
  void play(const PlayEvent&) override {}
  void stop(VoiceId) override {}
};

/// Keeps what was played, for tests and the headless host. Also tracks which clip each voice
/// sounds, so "how many voices sound this clip" shows restarts versus layering.
class RecordingAudioBackend final : public AudioBackend {
 public:
  struct Played {
    std::string clip{};    ///< clip name, "coin"
    std::string source{};  ///< object name
    VoiceId voice = 0;
    float volume = 1.0f;
    bool loop = false;
    std::uint64_t frame = 0;
  };
  /// `clock` stamps each record with its frame (none: frame 0).
  explicit RecordingAudioBackend(const Time* clock = nullptr) : clock_(clock) {
    plays_.reserve(1024);
    voice_clip_.reserve(64);
  }

  void play(const PlayEvent& e) override;
  void stop(VoiceId voice) override;

  const std::vector<Played>& plays() const { return plays_; }
  std::size_t stops() const { return stops_; }
  /// Plays of the named clip so far.
  std::size_t count(std::string_view clip) const;
  /// Voices whose last play was this clip and that were not stopped since (length not counted).
  std::size_t voices_on(std::string_view clip) const;
  void clear() { plays_.clear(); stops_ = 0; }

 private:
  const Time* clock_;
  std::vector<Played> plays_;
  std::size_t stops_ = 0;
  /// The sounding voices and their clips; a flat list, since voices are few and reused, so a
  /// play in a steady run allocates nothing.
  std::vector<std::pair<VoiceId, std::string>> voice_clip_;
};

class Audio {
 public:
  Audio(const Content& content, Log& log, const Time& clock, std::unique_ptr<AudioBackend> backend);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// The clip's header, read at its first use; nullptr when the path is empty, or when the file
  /// is missing or unsupported (logged once, naming the file and the fault).
  const ClipInfo* clip(const AudioClip& clip);

  VoiceId open_voice();
  /// Stops the voice and frees it; an unknown or 0 id is ignored.
  void close_voice(VoiceId voice);
  /// Plays the clip on the voice from the start, once or `loop`ing. false (nothing plays, the
  /// voice is stopped) when the clip cannot play or the voice is not open.
  [[nodiscard]] bool play(VoiceId voice, const AudioClip& clip, float volume, std::string_view source, bool loop = false);
  void stop(VoiceId voice);
  /// Started and not stopped, and looping or less than the clip's length has passed since.
  [[nodiscard]] bool is_playing(VoiceId voice) const;
  std::size_t open_voices() const { return voices_.size() - free_.size(); }

  AudioBackend& backend() { return *backend_; }
  /// Observes every play that reaches the backend (the headless trace).
  std::function<void(const PlayEvent&)> on_play;

 private:
  struct Voice {
    bool open = false;
    const ClipInfo* clip = nullptr;  ///< what it plays; nullptr when stopped
    double started = 0.0;            ///< unscaled seconds
    bool loop = false;
  };
  struct ClipEntry {
    bool ok = false;
    ClipInfo info{};
  };
  Voice* voice(VoiceId id);
  const Voice* voice(VoiceId id) const;

  const Content& content_;
  Log& log_;
  const Time& clock_;
  std::unique_ptr<AudioBackend> backend_;
  std::unordered_map<std::string, ClipEntry> clips_;  // by path; nodes are stable
  std::vector<Voice> voices_;                         // id = index + 1
  std::vector<VoiceId> free_;  // closed voices; every other one is open
};

}  // namespace eng
