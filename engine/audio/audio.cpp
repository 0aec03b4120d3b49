/*
 * Plays clips on numbered voices: the voice id leads to a slot, the clip's path to a cached
 * header, and both go as one PlayEvent to the backend and then to the observer. open_voice has to
 * come before play, and close_voice frees the id for reuse. Whether a voice still sounds is worked
 * out from its start time and the clip's length, without asking the backend. The recording backend
 * keeps a history of plays beside a list of the clip each voice holds now.
 */
#include "engine/audio/audio.h"

#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <algorithm>
#include <utility>

namespace eng {

// ---------------------------------------------------------------- recording backend

void RecordingAudioBackend::play(const PlayEvent& e) {
  plays_.push_back({e.clip ? e.clip->name : std::string(), std::string(e.source), e.voice, e.volume, e.loop,
                    clock_ ? clock_->frame : 0});
  // A voice has at most one entry here, so playing on it again replaces the clip name, while
  // plays_ gains a new record each time.
  const auto it = std::find_if(voice_clip_.begin(), voice_clip_.end(), [&](const auto& v) { return v.first == e.voice; });
  std::string& clip = it != voice_clip_.end() ? it->second : voice_clip_.emplace_back(e.voice, std::string()).second;
  if (e.clip)
    clip.assign(e.clip->name);
  else
    clip.clear();
}

void RecordingAudioBackend::stop(VoiceId voice) {
  const auto it = std::find_if(voice_clip_.begin(), voice_clip_.end(), [&](const auto& v) { return v.first == voice; });
  // Stopping a voice that has no entry is not counted in stops_.
  if (it == voice_clip_.end()) return;
  *it = std::move(voice_clip_.back());
  voice_clip_.pop_back();
  ++stops_;
}

std::size_t RecordingAudioBackend::count(std::string_view clip) const {
  return std::size_t(std::count_if(plays_.begin(), plays_.end(), [&](const Played& p) { return p.clip == clip; }));
}

std::size_t RecordingAudioBackend::voices_on(std::string_view clip) const {
  return std::size_t(std::count_if(voice_clip_.begin(), voice_clip_.end(), [&](auto& v) { return v.second == clip; }));
}

// ---------------------------------------------------------------- service

Audio::Audio(const Content& content, Log& log, const Time& clock, std::unique_ptr<AudioBackend> backend)
    : content_(content), log_(log), clock_(clock), backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
  voices_.reserve(32);
}

Audio::~Audio() {
  if (const std::size_t n = open_voices()) log_.warn("audio: " + std::to_string(n) + " voice(s) still open at shutdown");
}

const ClipInfo* Audio::clip(const AudioClip& clip) {
  if (!clip) return nullptr;
  if (auto it = clips_.find(clip.path); it != clips_.end()) return it->second.ok ? &it->second.info : nullptr;
  // The entry exists, with ok false, before the read, so a failed path is remembered as bad. Map
  // nodes stay put, which lets voices keep pointers to the info.
  ClipEntry& e = clips_[clip.path];
  auto info = read_clip(content_.source(), clip.path);
  if (info) {
    e.ok = true;
    e.info = std::move(*info);
    return &e.info;
  }
  log_.error("audio: clip \"" + clip.path + "\" cannot play: " + info.error());
  return nullptr;
}

Audio::Voice* Audio::voice(VoiceId id) { return const_cast<Voice*>(std::as_const(*this).voice(id)); }

const Audio::Voice* Audio::voice(VoiceId id) const {
  // Ids start at 1: with two slots, ids 1 and 2 can be valid and 3 gives nullptr, as does a closed
  // slot.
  if (id == 0 || id > voices_.size() || !voices_[id - 1].open) return nullptr;
  return &voices_[id - 1];
}

VoiceId Audio::open_voice() {
  VoiceId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    voices_.push_back({});
    id = VoiceId(voices_.size());
  }
  voices_[id - 1] = Voice{.open = true};
  return id;
}

void Audio::close_voice(VoiceId id) {
  Voice* v = voice(id);
  if (!v) return;
  if (v->clip) backend_->stop(id);
  *v = Voice{};
  free_.push_back(id);
}

bool Audio::play(VoiceId id, const AudioClip& c, float volume, std::string_view source, bool loop) {
  Voice* v = voice(id);
  if (!v) return false;
  const ClipInfo* info = clip(c);
  if (!info) {
    stop(id);
    return false;
  }
  v->clip = info;
  v->started = clock_.unscaled_time;
  v->loop = loop;
  const PlayEvent e{id, info, source, std::clamp(volume, 0.0f, 1.0f), loop};
  backend_->play(e);
  if (on_play) on_play(e);
  return true;
}

void Audio::stop(VoiceId id) {
  Voice* v = voice(id);
  if (!v || !v->clip) return;
  v->clip = nullptr;
  backend_->stop(id);
}

bool Audio::is_playing(VoiceId id) const {
  const Voice* v = voice(id);
  // A 2-second clip started at 10.0 counts as playing at 11.9 but not at 12.0; a looping one
  // counts until stop clears its clip.
  return v && v->clip && (v->loop || clock_.unscaled_time - v->started < v->clip->seconds);
}

}  // namespace eng
