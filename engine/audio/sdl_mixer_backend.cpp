/*
 * Plays clips on mixer channels, opening the device and decoding each file when a play first needs
 * them. A play opens the device, maps the voice to a channel, adds channels if there are too few,
 * finds or decodes the chunk, then sets the volume and starts it. Stops and queries never open the
 * device; until a play has done so they do nothing or report silence.
 */
#include "engine/audio/sdl_mixer_backend.h"

#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace eng {

SdlMixerBackend::SdlMixerBackend(const SdlMixerDef& def, Log* log) : def_(def), log_(log) {
  def_.max_channels = std::clamp(def_.max_channels, 1, 4096);
}

SdlMixerBackend::~SdlMixerBackend() {
  if (state_ == State::open) {
    // Channels are halted before their chunks are freed, and the chunks are freed while the mixer
    // is still open.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::write(bool error, const std::string& text) const {
  if (log_) {
    log_->write(error ? LogLevel::error : LogLevel::warn, text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

bool SdlMixerBackend::open() {
  if (state_ != State::closed) return state_ == State::open;
  // Set before the attempt, so each early return below leaves the state failed and later calls
  // return false without trying or logging again.
  state_ = State::failed;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    write(false, std::string("audio: no sound device (") + SDL_GetError() + "), sounds stay silent");
    return false;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(def_.frequency, MIX_DEFAULT_FORMAT, 2, def_.chunk_size) != 0) {
    write(false, std::string("audio: no sound device (") + Mix_GetError() + "), sounds stay silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  channels_ = Mix_AllocateChannels(std::min(16, def_.max_channels));
  state_ = State::open;
  return true;
}

int SdlMixerBackend::channel_of(VoiceId voice) const {
  // The test comes before the subtraction, since voice is unsigned and 0 - 1 would wrap. With
  // max_channels 64, voice 64 gives channel 63 and voice 65 gives -1.
  if (voice == 0 || voice > VoiceId(def_.max_channels)) return -1;
  return int(voice - 1);
}

void SdlMixerBackend::play(const PlayEvent& e) {
  if (!e.clip || !open()) return;
  const int ch = channel_of(e.voice);
  if (ch < 0) {
    if (!warned_channels_) {
      write(false, "audio: more than " + std::to_string(def_.max_channels) + " voices, the rest stay silent");
      warned_channels_ = true;
    }
    return;
  }
  // Grows by doubling, or further if the voice needs it: with 16 channels, voice 17 asks for 32
  // and voice 40 asks for 40, neither beyond max_channels.
  if (ch >= channels_) channels_ = Mix_AllocateChannels(std::min(def_.max_channels, std::max(ch + 1, channels_ * 2)));
  if (ch >= channels_) return;

  const std::string& file = e.clip->path;
  auto it = chunks_.find(file);
  if (it == chunks_.end()) {
    // Decoded from the clip's bytes (read through the content source), which the chunk copies.
    Mix_Chunk* chunk = nullptr;
    const ContentBytes* bytes = e.clip->bytes.get();
    // SDL takes the size as an int, so larger files are not handed over. The 1 makes the mixer
    // close rw, also when loading fails.
    if (bytes && bytes->size() <= std::size_t(INT_MAX))
      if (SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()))) chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) write(true, "audio: cannot load \"" + file + "\": " + (bytes ? Mix_GetError() : "no bytes read"));
    // A null chunk is stored too, which keeps a failed file from being decoded and logged at each
    // play.
    it = chunks_.emplace(file, chunk).first;
  }
  if (!it->second) {
    // Without this the voice would go on sounding its previous clip.
    Mix_HaltChannel(ch);
    return;
  }
  // Adding 0.5 rounds to the nearest step: 0.7 * 128 = 89.6 becomes 90, where plain truncation
  // would give 89.
  Mix_Volume(ch, int(std::clamp(e.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  // A channel that is playing is cut off and restarted with the new chunk; -1 loops for ever.
  if (Mix_PlayChannel(ch, it->second, e.loop ? -1 : 0) < 0) write(true, std::string("audio: cannot play \"") + file + "\": " + Mix_GetError());
}

void SdlMixerBackend::stop(VoiceId voice) {
  const int ch = channel_of(voice);
  if (state_ == State::open && ch >= 0 && ch < channels_) Mix_HaltChannel(ch);
}

bool SdlMixerBackend::is_playing(VoiceId voice) const {
  const int ch = channel_of(voice);
  return state_ == State::open && ch >= 0 && ch < channels_ && Mix_Playing(ch) != 0;
}

int SdlMixerBackend::playing_channels() const { return state_ == State::open ? Mix_Playing(-1) : 0; }

std::size_t SdlMixerBackend::cached_clips() const {
  return std::size_t(std::count_if(chunks_.begin(), chunks_.end(), [](auto& c) { return c.second != nullptr; }));
}

AudioBackendFactory sdl_mixer_backend_factory(const SdlMixerDef& def) {
  // def is captured by value, so the caller's copy may go before the factory runs. No log is
  // passed here; set_sdl_mixer_log adds it later.
  return [def](const Time&) -> std::unique_ptr<AudioBackend> { return std::make_unique<SdlMixerBackend>(def); };
}

void set_sdl_mixer_log(AudioBackend& backend, Log& log) {
  if (auto* b = dynamic_cast<SdlMixerBackend*>(&backend)) b->set_log(&log);
}

}  // namespace eng
