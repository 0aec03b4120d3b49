#include "ui/sound_manager.h"

#include "engine/audio/audio.h"
#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "game/game_manager.h"

namespace crewgun {

SoundManager* SoundManager::instance = nullptr;

namespace {
constexpr std::uint32_t takes_salt = 0x534e4453u;  // the takes' own stream of the World's seed
}

void SoundManager::reflect(eng::Registry& registry) {
  // `audio`, `take_audio` and `last_play` are made at run time, so they are not content fields.
  registry.record<Sounds>("Sounds")
      .field("name", &Sounds::name)
      .field("clip", &Sounds::clip)
      .field("takes", &Sounds::takes)
      .field("volume", &Sounds::volume)  // clamped to 0-1 at play
      .field("min_interval", &Sounds::min_interval);
  registry.component<SoundManager>("SoundManager")
      .field("sounds", &SoundManager::sounds)
      .handler("Play", &SoundManager::Play);
}

eng::AudioSource& SoundManager::add_source(const eng::AudioClip& clip, float volume) {
  auto& source = object().add<eng::AudioSource>();
  source.clip = clip;
  source.volume = volume;
  source.play_on_awake = false;
  // The clip's file is read now, at start-up, not at its first play in the middle of a run.
  if (auto* audio = services().get<eng::Audio>()) audio->clip(clip);
  return source;
}

void SoundManager::on_create() {
  if (instance) {
    world().destroy(object());
    return;
  }
  instance = this;
  world().keep_across_loads(object());
  takes_random_ = random().fork(takes_salt);
  for (Sounds& s : sounds) {
    s.audio = &add_source(s.clip, s.volume);
    s.take_audio.clear();
    for (const eng::AudioClip& take : s.takes) s.take_audio.emplace_back(&add_source(take, s.volume));
  }
}

void SoundManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void SoundManager::Play(std::string name) {
  if (!GameManager::instance || GameManager::instance->get_sound() != 1) return;
  for (Sounds& s : sounds) {
    if (s.name != name) continue;
    const double now = time().unscaled_time;
    if (now - s.last_play < double(s.min_interval)) return;
    s.last_play = now;
    const int pick = s.take_audio.empty() ? 0 : takes_random_.range(0, int(s.take_audio.size()) + 1);
    const eng::Ref<eng::AudioSource>& chosen = pick == 0 ? s.audio : s.take_audio[std::size_t(pick - 1)];
    if (eng::AudioSource* source = chosen.get()) source->play();
    return;
  }
}

}  // namespace crewgun
