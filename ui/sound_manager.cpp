#include "ui/sound_manager.h"

#include "engine/audio/audio.h"
#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "game/game_manager.h"

namespace crewgun {

SoundManager* SoundManager::instance = nullptr;

void SoundManager::reflect(eng::Registry& registry) {
  // `audio` is made at creation, so it is not a content field.
  registry.record<Sounds>("Sounds").field("name", &Sounds::name).field("clip", &Sounds::clip);
  registry.component<SoundManager>("SoundManager")
      .field("sounds", &SoundManager::sounds)
      .handler("Play", &SoundManager::Play);
}

void SoundManager::on_create() {
  if (instance) {
    world().destroy(object());
    return;
  }
  instance = this;
  world().keep_across_loads(object());
  auto* audio = services().get<eng::Audio>();
  for (Sounds& s : sounds) {
    auto& source = object().add<eng::AudioSource>();
    source.clip = s.clip;
    source.play_on_awake = false;
    s.audio = &source;
    // The clip's file is read now, at start-up, not at its first play in the middle of a run.
    if (audio) audio->clip(s.clip);
  }
}

void SoundManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void SoundManager::Play(std::string name) {
  if (!GameManager::instance || GameManager::instance->get_sound() != 1) return;
  for (Sounds& s : sounds) {
    if (s.name != name) continue;
    if (eng::AudioSource* source = s.audio.get()) source->play();
    return;
  }
}

}  // namespace crewgun
